// SPDX-License-Identifier: MIT

// The library's messages through an application's QTranslator, in the one
// context "textdes", and the template that lupdate writes of them.

#include <textdes/status.h>
#include <textdes/textdes.h>
#include <textdes/textdes_c.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <cstring>

namespace {

using textdes::Status;

// What a .qm of two messages gives, and every context it was asked for.
class TwoMessages : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        contexts.insert(QString::fromUtf8(context));
        // The source text is the lookup key, compared by content, so a message reworded in the
        // library by even one character falls through to the null string below.
        if (std::strcmp(sourceText, "the IV is not 8 bytes long") == 0)
            return QStringLiteral("le vecteur d'initialisation n'a pas 8 octets");
        // The arguments the other way round, as another language may put them.
        if (std::strcmp(sourceText, "cannot read %1: %2") == 0)
            return QStringLiteral("%2 : impossible de lire %1");
        // A null string tells Qt that this translator has no entry, so the caller gets the source
        // text back; the BadPadding check below relies on it.
        return QString();
    }
    // The base class reports itself empty until a .qm is loaded, and installTranslator returns
    // false for an empty translator, which would stop the test at its ASSERT_TRUE.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const yet has to record each context.
    mutable QSet<QString> contexts;
};

TEST(Translation, ErrorStringsComeFromTheApplicationsTranslatorInOneContext)
{
    // QCoreApplication keeps references to argc and argv, so they are declared first and outlive
    // it.
    int argc = 1;
    char name[] = "translation_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    const QString out = folder.filePath(QStringLiteral("out.des"));
    // The key has its full 8 bytes and the IV only 7, so the IV length is what fails.
    const textdes::Key shortIv = textdes::Key::fromBytes(QByteArray(8, 'k'), QByteArray(7, 'i'));
    const textdes::Key key = textdes::Key::fromText(QStringLiteral("8bytekey"), QStringLiteral("initvect"));

    // Both English messages are taken before the translator is installed, and serve again as the
    // expected texts once it is removed.
    const QString englishIv = textdes::encryptText(shortIv, QStringLiteral("Hello")).errorString;
    const QString englishRead = textdes::encryptFile(key, missing, out).errorString;
    ASSERT_EQ(englishIv, QStringLiteral("the IV is not 8 bytes long"));
    const QString readPrefix = QStringLiteral("cannot read %1: ").arg(missing);
    ASSERT_TRUE(englishRead.startsWith(readPrefix)) << englishRead.toStdString();
    // What follows the prefix is the reason for the failed read; cutting it out of the actual
    // message avoids fixing its wording in the test.
    const QString reason = englishRead.mid(readPrefix.size());

    TwoMessages translator;
    ASSERT_TRUE(application.installTranslator(&translator));
    EXPECT_EQ(textdes::encryptText(shortIv, QStringLiteral("Hello")).errorString,
              QStringLiteral("le vecteur d'initialisation n'a pas 8 octets"));
    EXPECT_EQ(textdes::statusText(Status::IvLength),
              QStringLiteral("le vecteur d'initialisation n'a pas 8 octets"));
    // In the translator's pattern %1 is the path and %2 the reason; here the numbers are swapped
    // and so are the arguments, giving "reason : impossible de lire path". The two-argument arg()
    // replaces both in one pass, so a percent sign in either value is left alone.
    EXPECT_EQ(textdes::encryptFile(key, missing, out).errorString,
              QStringLiteral("%1 : impossible de lire %2").arg(reason, missing));
    // Untranslated messages pass as they are.
    EXPECT_EQ(textdes::statusText(Status::BadPadding),
              QStringLiteral("bad decrypt: wrong key or IV, or damaged ciphertext"));
    // The C interface's texts are static C strings, the same in every program.
    EXPECT_STREQ(textdes_status_text(TEXTDES_IV_LENGTH), "the IV is not 8 bytes long");
    // Qt's own classes ask for theirs (QIODevice's messages under Qt 6).
    QSet<QString> ours;
    for (const QString& context : qAsConst(translator.contexts))
        if (!context.startsWith(QLatin1Char('Q')))
            ours.insert(context);
    // Equality also fails on an empty set, so the library must have asked at least once, and under
    // no second context.
    EXPECT_EQ(ours, QSet<QString>{QStringLiteral("textdes")});

    // The same calls must turn English again, which shows that the texts are looked up at each
    // call and not kept from the first.
    application.removeTranslator(&translator);
    EXPECT_EQ(textdes::encryptText(shortIv, QStringLiteral("Hello")).errorString, englishIv);
    EXPECT_EQ(textdes::encryptFile(key, missing, out).errorString, englishRead);
}

#ifdef TEXTDES_TRANSLATION_TEMPLATE
TEST(TranslationTemplate, HoldsEveryStatusTextAndTheDetailsInOneContext)
{
    // The macro has to expand to a string literal, since QStringLiteral and the stream output
    // below both use it as one.
    QFile file(QStringLiteral(TEXTDES_TRANSLATION_TEMPLATE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TEXTDES_TRANSLATION_TEMPLATE;
    QXmlStreamReader xml(&file);
    QSet<QString> contexts;
    QSet<QString> sources;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // readElementText() reads on to the matching end tag, so the loop resumes after the
        // element; a nested child element would raise a reader error.
        if (xml.name() == QLatin1String("name"))
            contexts.insert(xml.readElementText());
        else if (xml.name() == QLatin1String("source"))
            sources.insert(xml.readElementText());
    }
    // atEnd() is also true after a parse error, so without this check a malformed template would
    // look like one that merely lacks messages.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(contexts, QSet<QString>{QStringLiteral("textdes")});
    // The loop takes the values from 0 to NotUtf16 as contiguous; a status numbered after NotUtf16
    // is checked only once this bound is moved. No translator is installed here, so statusText()
    // gives the source text itself.
    for (int value = 0; value <= static_cast<int>(Status::NotUtf16); ++value) {
        const QString text = textdes::statusText(static_cast<Status>(value));
        EXPECT_TRUE(sources.contains(text)) << text.toStdString();
    }
    // A detail of each layer's steps and of the API's own messages.
    for (const char* detail : {
             "cannot read %1: %2",
             "no file name given for the output",
             "the key is not valid UTF-16: it holds a lone surrogate (U+%1) at character %2",
             "character %1 (\"%2\") is outside the %3 alphabet",
             "it has %1 names (hard links), which would go on holding what it holds now",
             "no key or passphrase to identify the ciphertext with",
             "unknown status %1",
         })
        EXPECT_TRUE(sources.contains(QString::fromUtf8(detail))) << detail;
}
#endif

} // namespace
