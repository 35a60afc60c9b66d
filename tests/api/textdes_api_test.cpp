// SPDX-License-Identifier: MIT
//
// The reporting API: each status from a small fixture, round trips against
// OpenSSL with raw and text keys, the empty text as OpenSSL has it, and the
// file operations.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include "support/folder_fixture.h"
#include "support/named_row.h"
#include "support/openssl_oracle.h"
#include "support/qt_messages.h"
#include "support/qt_printing.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using textdes::ByteVector;
using textdes::Key;
using textdes::Status;
using textdes::testing::OpenSslPadding;

const QString keyText = QStringLiteral("8bytekey");
const QString ivText = QStringLiteral("initvect");
const Key key = Key::fromText(keyText, ivText);

ByteVector vectorOf(const QByteArray& bytes)
{
    return ByteVector(bytes.cbegin(), bytes.cend());
}

QByteArray arrayOf(const ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray randomBytes(int size, std::mt19937& random)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// OpenSSL's Base64 ciphertext, on one line or in lines of 64.
QString opensslCiphertext(const QByteArray& keyBytes, const QByteArray& iv, const QByteArray& plaintext,
                          bool lines = false)
{
    const ByteVector ciphertext = textdes::testing::opensslCipher(
        true, true, OpenSslPadding::Pkcs5, vectorOf(keyBytes), vectorOf(iv), vectorOf(plaintext));
    const ByteVector text = lines ? textdes::testing::opensslBase64Lines(ciphertext)
                                  : textdes::testing::opensslBase64(ciphertext);
    return QString::fromLatin1(arrayOf(text));
}

using TextdesApiTest = textdes::testing::FolderFixture;

// One row per status: the call that gives it, and words its message holds.
struct StatusCase : textdes::testing::NamedRow<StatusCase> {
    std::function<textdes::FileResult(const TextdesApiTest&)> call;
    Status status;
    const char* message;
};

class StatusTest : public TextdesApiTest, public ::testing::WithParamInterface<StatusCase> {};

template <typename Result>
textdes::FileResult statusOf(const Result& result)
{
    // A failed result holds no value.
    if constexpr (std::is_same_v<Result, textdes::TextResult>) {
        EXPECT_TRUE(result.status == Status::Ok || result.text.isEmpty());
    }
    if constexpr (std::is_same_v<Result, textdes::BytesResult>) {
        EXPECT_TRUE(result.status == Status::Ok || result.bytes.isEmpty());
    }
    EXPECT_EQ(static_cast<bool>(result), result.status == Status::Ok);
    return {result.status, result.errorString};
}

TEST_P(StatusTest, SaysWhatWentWrong)
{
    const StatusCase& c = GetParam();
    write(QStringLiteral("plain"), "some plaintext");
    write(QStringLiteral("cipher"), opensslCiphertext("8bytekey", "initvect", "some plaintext").toLatin1());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = entries();

    const textdes::FileResult result = c.call(*this);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.errorString.contains(QString::fromUtf8(c.message)))
        << result.errorString.toStdString();
    EXPECT_EQ(result.errorString.isEmpty(), c.status == Status::Ok);
    if (result.status != Status::Ok) {
        EXPECT_EQ(entries(), before) << "a failure created or removed a file";
        EXPECT_EQ(read(QStringLiteral("cipher")),
                  opensslCiphertext("8bytekey", "initvect", "some plaintext").toLatin1());
    }
}

// "Hello" under 8bytekey / initvect.
const QString hello = QStringLiteral("8SoGNgjKSVI=");

// A row that decrypts `ciphertext` with that key.
std::function<textdes::FileResult(const TextdesApiTest&)> decrypting(const QString& ciphertext)
{
    return [ciphertext](const TextdesApiTest&) { return statusOf(textdes::decryptBytes(key, ciphertext)); };
}

// Text with one code unit of its own between two pieces, for lone surrogates.
QString withUnit(const char* before, char16_t unit, const char* after)
{
    return QString::fromUtf8(before) + QChar(unit) + QString::fromUtf8(after);
}

// A row that encrypts with a raw key of these bytes.
std::function<textdes::FileResult(const TextdesApiTest&)> encryptingWithRawKey(const QByteArray& keyBytes)
{
    return [keyBytes](const TextdesApiTest&) {
        return statusOf(textdes::encryptText(Key::fromBytes(keyBytes, "initvect"), QStringLiteral("x")));
    };
}

const StatusCase statusCases[] = {
    {"Decrypts", [](const TextdesApiTest&) { return statusOf(textdes::decryptText(key, hello)); }, Status::Ok,
     ""},
    {"WrongKey",
     [](const TextdesApiTest&) {
         return statusOf(textdes::decryptBytes(Key::fromText(QStringLiteral("8bytekez"), ivText), hello));
     },
     Status::BadPadding, "bad decrypt: wrong key or IV, or damaged ciphertext"},
    {"DamagedBlock", decrypting(QStringLiteral("9SoGNgjKSVI=")), Status::BadPadding, "bad decrypt"},
    {"StrayCharacter", decrypting(QStringLiteral("8SoGN*jKSVI=")), Status::NotBase64,
     "the ciphertext is not Base64: character 6 (\"*\") is outside the Base64 alphabet"},
    {"SpaceInside", decrypting(QStringLiteral("8SoGN gjKSVI=")), Status::NotBase64,
     "character 6 (\" \") is outside the Base64 alphabet"},
    {"ControlCharacterShownEscaped", decrypting(QStringLiteral("8SoG\u0001gjKSVI=")), Status::NotBase64,
     "character 5 (\"\\x01\") is outside the Base64 alphabet"},
    {"CharacterOutsideLatin1", decrypting(QStringLiteral("8SoG\u20ACgjKSVI=")), Status::NotBase64,
     "character 5 (\"\\xe2\") is outside"},
    {"PadInside", decrypting(QStringLiteral("8So=NgjKSVI=")), Status::NotBase64,
     "\"=\" at character 4 does not close the text"},
    {"LengthNoMultipleOfFour", decrypting(QStringLiteral("8SoGNgjKSVI")), Status::NotBase64,
     "it ends inside a group of four characters"},
    {"UnusedBitsSet", decrypting(QStringLiteral("8SoGNgjKSVj=")), Status::NotBase64,
     "character 11, the last before \"=\", has bits set past the data"},
    {"NotWholeBlocks", decrypting(QStringLiteral("8SoGNgjKSQ==")), Status::NotWholeBlocks,
     "no whole number of 8-byte blocks: it is 7 bytes long"},
    {"SaltedPassphraseFormat", decrypting(QStringLiteral("U2FsdGVkX1+AAAAAAAAAAA8SoGNgjKSVI=")),
     Status::PassphraseFormat, "Salted__"},
    {"PlaintextNotUtf8",
     [](const TextdesApiTest&) {
         return statusOf(textdes::decryptText(key, opensslCiphertext("8bytekey", "initvect", "caf\xE9")));
     },
     Status::NotUtf8, "the plaintext is not UTF-8 text"},
    {"RawKey7", encryptingWithRawKey("1234567"), Status::KeyLength, "the key is not 8, 16 or 24 bytes long"},
    {"RawKey8", encryptingWithRawKey("12345678"), Status::Ok, ""},
    {"RawKey16", encryptingWithRawKey(QByteArray(16, 'k')), Status::Ok, ""},
    {"RawKey24", encryptingWithRawKey(QByteArray(24, 'k')), Status::Ok, ""},
    {"RawKey25",
     [](const TextdesApiTest&) {
         return statusOf(textdes::decryptBytes(Key::fromBytes(QByteArray(25, 'k'), "initvect"), hello));
     },
     Status::KeyLength, "the key is not 8, 16 or 24 bytes long"},
    {"RawIv7",
     [](const TextdesApiTest&) {
         return statusOf(textdes::decryptBytes(Key::fromBytes("8bytekey", "initvec"), hello));
     },
     Status::IvLength, "the IV is not 8 bytes long"},
    {"LoneSurrogateInTheKey",
     [](const TextdesApiTest&) {
         return statusOf(textdes::encryptText(Key::fromText(withUnit("key", 0xD800, "5678"), ivText),
                                              QStringLiteral("x")));
     },
     Status::NotUtf16, "the key is not valid UTF-16: it holds a lone surrogate (U+D800) at character 4"},
    {"LoneSurrogateInTheIvOfAFile",
     [](const TextdesApiTest& t) {
         return textdes::decryptFile(Key::fromText(keyText, withUnit("init", 0xDC00, "ect")),
                                     t.path(QStringLiteral("cipher")), t.path(QStringLiteral("plain")));
     },
     Status::NotUtf16, "the IV is not valid UTF-16: it holds a lone surrogate (U+DC00) at character 5"},
    {"SurrogatePairsInTheKey",
     [](const TextdesApiTest&) {
         return statusOf(textdes::encryptText(
             Key::fromText(QStringLiteral("k\U0001F600\U0001F600xyz"), ivText), QStringLiteral("x")));
     },
     Status::Ok, ""},
    {"LoneSurrogateAfterPairsInThePlaintext",
     [](const TextdesApiTest&) {
         return statusOf(textdes::encryptText(key, withUnit("\U0001F600\U0001F600", 0xD83D, "\U0001F600")));
     },
     Status::NotUtf16,
     "the plaintext is not valid UTF-16: it holds a lone surrogate (U+D83D) at character 3"},
    {"LoneSurrogateEndingThePlaintext",
     [](const TextdesApiTest&) { return statusOf(textdes::encryptText(key, withUnit("a", 0xDBFF, ""))); },
     Status::NotUtf16, "(U+DBFF) at character 2"},
    {"LoneSurrogateInTheCiphertext",
     [](const TextdesApiTest&) {
         return statusOf(textdes::decryptText(key, withUnit("8SoG", 0xDC00, "gjKSVI=")));
     },
     Status::NotUtf16,
     "the ciphertext is not valid UTF-16: it holds a lone surrogate (U+DC00) at character 5"},
    {"MissingFile",
     [](const TextdesApiTest& t) {
         return textdes::encryptFile(key, t.path(QStringLiteral("missing")), t.path(QStringLiteral("out")));
     },
     Status::InputNotFound, "cannot read "},
    {"FolderAsInput",
     [](const TextdesApiTest& t) {
         return statusOf(textdes::decryptFile(key, t.path(QStringLiteral("folder"))));
     },
     Status::InputIsFolder, "folder: it is a folder"},
    {"OutputUnderAMissingFolder",
     [](const TextdesApiTest& t) {
         return textdes::encryptFile(key, t.path(QStringLiteral("plain")),
                                     t.path(QStringLiteral("nodir/sub/out")));
     },
     Status::OutputNotWritable, "nodir/sub/out: the folder "},
    {"OutputUnderAMissingFolderNamesIt",
     [](const TextdesApiTest& t) {
         return textdes::decryptFile(key, t.path(QStringLiteral("cipher")),
                                     t.path(QStringLiteral("nodir/out")));
     },
     Status::OutputNotWritable, "/nodir does not exist"},
    {"EmptyInputName",
     [](const TextdesApiTest& t) {
         return textdes::encryptFile(key, QString(), t.path(QStringLiteral("out")));
     },
     Status::InputNotFound, "no file name given for the input"},
    {"EmptyOutputName",
     [](const TextdesApiTest& t) {
         return textdes::decryptFile(key, t.path(QStringLiteral("cipher")), QString());
     },
     Status::OutputNotWritable, "no file name given for the output"},
    {"EmptyNameInPlace", [](const TextdesApiTest&) { return textdes::encryptFile(key, QString()); },
     Status::InputNotFound, "no file name given for the input"},
    {"EmptyNameToDecryptIntoMemory",
     [](const TextdesApiTest&) { return statusOf(textdes::decryptFile(key, QString())); },
     Status::InputNotFound, "no file name given for the input"},
    {"FolderAsOutput",
     [](const TextdesApiTest& t) {
         return textdes::decryptFile(key, t.path(QStringLiteral("cipher")), t.path(QStringLiteral("folder")));
     },
     Status::OutputNotWritable, "folder: it is a folder"},
    {"OneFileUnderTwoNames",
     [](const TextdesApiTest& t) {
         return textdes::encryptFile(key, t.path(QStringLiteral("plain")),
                                     t.path(QStringLiteral("folder/../plain")));
     },
     Status::OutputIsInput, "it is the input file"},
    {"EncryptOntoItselfWithTwoPaths",
     [](const TextdesApiTest& t) {
         return textdes::encryptFile(key, t.path(QStringLiteral("plain")), t.path(QStringLiteral("plain")));
     },
     Status::OutputIsInput, "it is the input file"},
    {"DecryptOntoItself",
     [](const TextdesApiTest& t) {
         return textdes::decryptFile(key, t.path(QStringLiteral("cipher")), t.path(QStringLiteral("cipher")));
     },
     Status::OutputIsInput, "it is the input file"},
    {"BadDecryptOfAFile",
     [](const TextdesApiTest& t) {
         return textdes::decryptFile(Key::fromText(QStringLiteral("8bytekez"), ivText),
                                     t.path(QStringLiteral("cipher")), t.path(QStringLiteral("plain")));
     },
     Status::BadPadding, "bad decrypt"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, StatusTest, ::testing::ValuesIn(statusCases), textdes::testing::caseName);

// An empty path is refused before Qt is asked, which would print "No file
// name specified" on the caller's standard error: a status and the file at
// fault, and not a word printed.
TEST_F(TextdesApiTest, EmptyPathsAreToldNotPrinted)
{
    write(QStringLiteral("plain"), "some plaintext");
    write(QStringLiteral("cipher"), opensslCiphertext("8bytekey", "initvect", "some plaintext").toLatin1());
    const QString plain = path(QStringLiteral("plain"));
    const QString cipher = path(QStringLiteral("cipher"));
    const QString none;
    const textdes::testing::QtMessages messages;

    struct Row {
        const char* name;
        textdes::FileResult result;
        Status status;
        textdes::Side side;
    };
    const Row rows[] = {
        {"EncryptFromNone", textdes::encryptFile(key, none, path(QStringLiteral("out"))),
         Status::InputNotFound, textdes::Side::Input},
        {"EncryptIntoNone", textdes::encryptFile(key, plain, none), Status::OutputNotWritable,
         textdes::Side::Output},
        {"EncryptNoneIntoNone", textdes::encryptFile(key, none, none), Status::InputNotFound,
         textdes::Side::Input},
        {"EncryptNoneInPlace", textdes::encryptFile(key, none), Status::InputNotFound, textdes::Side::Input},
        {"DecryptFromNone", textdes::decryptFile(key, none, path(QStringLiteral("out"))),
         Status::InputNotFound, textdes::Side::Input},
        {"DecryptIntoNone", textdes::decryptFile(key, cipher, none), Status::OutputNotWritable,
         textdes::Side::Output},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result.status, row.status);
        EXPECT_EQ(row.result.side, row.side);
        EXPECT_TRUE(row.result.errorString.startsWith(QStringLiteral("no file name given for the ")))
            << row.result.errorString.toStdString();
    }
    EXPECT_EQ(textdes::decryptFile(key, none).status, Status::InputNotFound);
    EXPECT_EQ(messages.taken(), QStringList());
    EXPECT_EQ(entries(), QStringList({QStringLiteral("cipher"), QStringLiteral("plain")}));
}

// Every status has words of its own.
TEST(StatusTextTest, NamesEveryStatus)
{
    QStringList texts;
    for (int status = 0; status <= static_cast<int>(Status::NotUtf16); ++status) {
        const QString text = textdes::statusText(static_cast<Status>(status));
        EXPECT_FALSE(text.startsWith(QStringLiteral("unknown"))) << status;
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        texts << text;
    }
}

// A plaintext whose Base64 text would pass 2 GiB is refused before anything
// is copied, where the class lets std::length_error out: the largest with
// PKCS#5 padding that fits is 1610612727 bytes (8 * 201326591 padded, whose
// Base64 text is 2147483640 characters), 16 less behind a passphrase's
// "Salted__" and salt. The plaintext is allocated and never touched, so no
// memory is used.
TEST(TextdesApiLimitTest, TooLargeForBase64)
{
    const QByteArray justPast(1610612728, Qt::Uninitialized);
    const textdes::TextResult plain = textdes::encryptBytes(key, justPast);
    EXPECT_EQ(plain.status, Status::InputTooLarge);
    EXPECT_EQ(plain.errorString, QStringLiteral("the input is too large"));

    const QByteArray pastWithSalt(1610612712, Qt::Uninitialized);
    EXPECT_EQ(textdes::encryptBytes(Key::fromPassphrase("secret"), pastWithSalt).status,
              Status::InputTooLarge);
}

// Raw keys of each length and text keys, against OpenSSL's ciphertexts on
// random plaintexts, both ways, with OpenSSL's Base64 on one line and in lines.
TEST(TextdesApiRoundTripTest, MatchesOpenSsl)
{
    std::mt19937 random(1981);
    for (const int keySize : {8, 16, 24}) {
        for (const int length : {0, 1, 7, 8, 9, 63, 64, 1000}) {
            const QByteArray keyBytes = randomBytes(keySize, random);
            const QByteArray iv = randomBytes(8, random);
            const QByteArray plaintext = randomBytes(length, random);
            SCOPED_TRACE(keyBytes.toHex().toStdString() + " " + iv.toHex().toStdString() + " "
                         + std::to_string(length));
            const Key raw = Key::fromBytes(keyBytes, iv);
            const QString theirs = opensslCiphertext(keyBytes, iv, plaintext);

            const textdes::TextResult ours = textdes::encryptBytes(raw, plaintext);
            ASSERT_TRUE(ours);
            EXPECT_EQ(ours.text, theirs);
            for (const bool lines : {false, true}) {
                const textdes::BytesResult back
                    = textdes::decryptBytes(raw, opensslCiphertext(keyBytes, iv, plaintext, lines));
                ASSERT_TRUE(back) << back.errorString.toStdString();
                EXPECT_EQ(back.bytes, plaintext);
            }
        }
    }
    // Text keys of 8, 16 and 24 characters are DES, two- and three-key Triple-DES.
    for (const QString& text : {QStringLiteral("8bytekey"), QStringLiteral("sixteen-byte-key"),
                                QStringLiteral("twenty-four-byte-key-abc")}) {
        const QString plaintext = QStringLiteral("Gr\u00FC\u00DFe, \u4E16\u754C");
        const QString theirs = opensslCiphertext(text.toLatin1(), "initvect", plaintext.toUtf8());
        EXPECT_EQ(textdes::encryptText(Key::fromText(text, ivText), plaintext).text, theirs);
        EXPECT_EQ(textdes::decryptText(Key::fromText(text, ivText), theirs).text, plaintext);
    }
}

// The API and the class give one ciphertext for any text but the empty one,
// the class's keys included: short ones, and ones cut to their first 24 bytes.
TEST(TextdesApiRoundTripTest, SpeaksTheClassFormat)
{
    DES des;
    const QString text = QStringLiteral("\uFEFFa text ending in small characters\u0001\u0002");
    for (const QString& keyOf : {QStringLiteral("short"), QStringLiteral("8bytekey"),
                                 QStringLiteral("twenty-four-byte-key-abc and more")}) {
        const QString ivOf = QStringLiteral("iv");
        const Key apiKey = Key::fromText(keyOf, ivOf);
        const QString ciphertext = des.DESEncrypt(keyOf, ivOf, false, text);
        EXPECT_EQ(textdes::encryptText(apiKey, text).text, ciphertext) << keyOf.toStdString();
        EXPECT_EQ(textdes::decryptText(apiKey, ciphertext).text, text) << keyOf.toStdString();
    }
}

// What OpenSSL and Java make of no bytes, both ways. No ciphertext at all
// (a truncated file) is no encryption's under a padding that adds bytes,
// and the empty plaintext without padding.
TEST(TextdesApiRoundTripTest, TheEmptyTextAsOpenSslHasIt)
{
    const QString theirs = opensslCiphertext("8bytekey", "initvect", QByteArray());
    ASSERT_EQ(theirs, QStringLiteral("8A28BqM1fAc="));
    EXPECT_EQ(textdes::encryptText(key, QString()).text, theirs);
    EXPECT_EQ(textdes::encryptBytes(key, QByteArray()).text, theirs);
    const textdes::TextResult back = textdes::decryptText(key, theirs);
    EXPECT_TRUE(back);
    EXPECT_EQ(back.text, QString());
    for (const QString& ciphertext : {QString(), QStringLiteral(" \r\n")}) {
        for (const textdes::Padding padding : {textdes::Padding::PKCS5, textdes::Padding::Bit,
                                               textdes::Padding::X923, textdes::Padding::ISO10126})
            EXPECT_EQ(textdes::decryptText(key, ciphertext, {textdes::Mode::CBC, padding}).status,
                      Status::EmptyCiphertext)
                << ciphertext.toStdString();
        // Neither adds bytes to whole blocks, no bytes among them.
        for (const textdes::Padding padding : {textdes::Padding::None, textdes::Padding::Zero}) {
            const textdes::TextResult unpadded
                = textdes::decryptText(key, ciphertext, {textdes::Mode::CBC, padding});
            EXPECT_TRUE(unpadded);
            EXPECT_EQ(unpadded.text, QString());
        }
    }
}

TEST_F(TextdesApiTest, FilesRoundTripAgainstOpenSsl)
{
    std::mt19937 random(14);
    for (const int length : {0, 5, 8, 3000}) {
        const QByteArray plaintext = randomBytes(length, random);
        write(QStringLiteral("plain"), plaintext);
        write(QStringLiteral("cipher"), QByteArray("an older and longer ciphertext file").repeated(100));
        ASSERT_TRUE(textdes::encryptFile(key, path(QStringLiteral("plain")), path(QStringLiteral("cipher"))));
        EXPECT_EQ(read(QStringLiteral("cipher")),
                  opensslCiphertext("8bytekey", "initvect", plaintext).toLatin1());

        ASSERT_TRUE(textdes::decryptFile(key, path(QStringLiteral("cipher")), path(QStringLiteral("back"))));
        EXPECT_EQ(read(QStringLiteral("back")), plaintext);
        EXPECT_EQ(textdes::decryptFile(key, path(QStringLiteral("cipher"))).bytes, plaintext);

        // In place, and back from OpenSSL's lines with a byte-order mark and
        // a final line break, as an editor saves them.
        ASSERT_TRUE(textdes::encryptFile(key, path(QStringLiteral("plain"))));
        EXPECT_EQ(read(QStringLiteral("plain")), read(QStringLiteral("cipher")));
        write(QStringLiteral("lines"),
              "\xEF\xBB\xBF" + opensslCiphertext("8bytekey", "initvect", plaintext, true).toLatin1()
                  + "\r\n");
        EXPECT_EQ(textdes::decryptFile(key, path(QStringLiteral("lines"))).bytes, plaintext);
    }
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("back"), QStringLiteral("cipher"), QStringLiteral("lines"),
                           QStringLiteral("plain")}));
}

// Into a file, a ciphertext is read in pieces of 2 MiB of text; it reads as
// the whole file reads (decryptFile without an output): the same plaintext,
// or the same status and words with an existing output left as it was. The
// cases put what matters on and past the pieces' borders.
TEST_F(TextdesApiTest, DecryptingIntoAFileReadsAsTheWholeFile)
{
    constexpr int piece = 2 << 20;
    std::mt19937 random(15);
    const QByteArray plaintext = randomBytes(3 << 20, random);
    const QByteArray oneLine = opensslCiphertext("8bytekey", "initvect", plaintext).toLatin1();
    const auto changed = [&oneLine](int at, const QByteArray& by, int replacing = 0) {
        return QByteArray(oneLine).replace(at, replacing, by);
    };
    // A ciphertext 8 characters short of a piece, closed by "==": after
    // `lead` line breaks, the pair broken by `lineBreak` straddles the border.
    const QByteArray twoPads
        = opensslCiphertext("8bytekey", "initvect", randomBytes(1572855, random)).toLatin1();
    ASSERT_EQ(twoPads.size(), piece - 8);
    ASSERT_TRUE(twoPads.endsWith("=="));
    const auto padsBrokenAt = [&twoPads](int lead, const QByteArray& lineBreak) {
        return QByteArray(lead, '\n') + twoPads.left(twoPads.size() - 1) + lineBreak + '=';
    };
    const QByteArray older("an older output");
    const struct {
        const char* name;
        QByteArray contents;
        Status status;
    } cases[] = {
        {"Lines", opensslCiphertext("8bytekey", "initvect", plaintext, true).toLatin1(), Status::Ok},
        {"MarkAndWhiteSpaceAround", "\xEF\xBB\xBF \r\n" + oneLine + " \t\r\n", Status::Ok},
        {"LineBreaksOnTheBorder", changed(piece - 1, "\r\n\r\n"), Status::Ok},
        {"SpaceOnTheBorder", changed(piece - 1, "  "), Status::NotBase64},
        {"TrailingSpaceOverTheBorder", oneLine + QByteArray(3 * piece - oneLine.size() + 7, ' '), Status::Ok},
        {"StrayCharacterInTheSecondPiece", changed(piece + 1000, "*", 1), Status::NotBase64},
        {"PadInTheSecondPiece", changed(piece + 1000, "=", 1), Status::NotBase64},
        {"PadThenSpaceThenText", "YQ== YQ==", Status::NotBase64},
        {"PadThenLineBreakThenText", "YQ==\nYQ==", Status::NotBase64},
        {"LineBreakBetweenPads",
         opensslCiphertext("8bytekey", "initvect", "two pads").toLatin1().replace("==", "=\n="), Status::Ok},
        {"PadThenLineBreakOnTheBorder", padsBrokenAt(9, "\n"), Status::Ok},
        {"LineBreakThenPadOnTheBorder", padsBrokenAt(8, "\n"), Status::Ok},
        {"CrLfBetweenPadsAcrossTheBorder", padsBrokenAt(8, "\r\n"), Status::Ok},
        {"ThirdPadAfterALineBreak", padsBrokenAt(9, "\n") + "\n=", Status::NotBase64},
        {"OnePadMissing", "8SoGNgjKSV=", Status::NotBase64},
        {"UnusedBitsSet", "8SoGNgjKSVj=", Status::NotBase64},
        {"NotWholeBlocks", "8SoGNgjKSQ==", Status::NotWholeBlocks},
        {"Salted", "U2FsdGVkX1+AAAAAAAAAAA8SoGNgjKSVI=", Status::PassphraseFormat},
        {"SaltedAfterSpace", "  U2FsdGVkX1", Status::PassphraseFormat},
        {"MarkNotAtTheStart", " \xEF\xBB\xBF" + hello.toLatin1(), Status::NotBase64},
        {"WrongKey", opensslCiphertext("8bytekez", "initvect", plaintext).toLatin1(), Status::BadPadding},
        {"Hello", hello.toLatin1(), Status::Ok},
        {"Empty", "", Status::EmptyCiphertext},
        {"OnlyWhiteSpace", " \r\n\t", Status::EmptyCiphertext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("cipher"), c.contents);
        write(QStringLiteral("out"), older);
        const textdes::BytesResult whole = textdes::decryptFile(key, path(QStringLiteral("cipher")));
        const textdes::FileResult inPieces
            = textdes::decryptFile(key, path(QStringLiteral("cipher")), path(QStringLiteral("out")));
        EXPECT_EQ(whole.status, c.status);
        EXPECT_EQ(inPieces.status, whole.status);
        EXPECT_EQ(inPieces.errorString, whole.errorString);
        EXPECT_EQ(read(QStringLiteral("out")), whole ? whole.bytes : older);
        EXPECT_EQ(entries(), QStringList({QStringLiteral("cipher"), QStringLiteral("out")}));
    }
}

// In every mode and padding, and with a passphrase, the files made in pieces
// are the texts of the whole operations, and come back in pieces.
TEST_F(TextdesApiTest, FilesInPiecesInEveryModeAndPadding)
{
    std::mt19937 random(16);
    QByteArray plaintext = randomBytes((3 << 20) + 8, random);
    plaintext.back() = 'x'; // zero padding takes off a plaintext's own trailing zeros
    write(QStringLiteral("plain"), plaintext);
    for (const textdes::Mode mode : {textdes::Mode::CBC, textdes::Mode::ECB}) {
        for (const textdes::Padding padding : {textdes::Padding::PKCS5, textdes::Padding::Zero,
                                               textdes::Padding::Bit, textdes::Padding::None}) {
            const textdes::Options options{mode, padding};
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + ", padding "
                         + std::to_string(static_cast<int>(padding)));
            ASSERT_TRUE(textdes::encryptFile(key, path(QStringLiteral("plain")),
                                             path(QStringLiteral("cipher")), options));
            EXPECT_EQ(read(QStringLiteral("cipher")),
                      textdes::encryptBytes(key, plaintext, options).text.toLatin1());
            ASSERT_TRUE(textdes::decryptFile(key, path(QStringLiteral("cipher")),
                                             path(QStringLiteral("back")), options));
            EXPECT_EQ(read(QStringLiteral("back")), plaintext);
        }
    }
    const Key passphrase = Key::fromPassphrase("secret");
    ASSERT_TRUE(
        textdes::encryptFile(passphrase, path(QStringLiteral("plain")), path(QStringLiteral("cipher"))));
    EXPECT_TRUE(read(QStringLiteral("cipher")).startsWith("U2FsdGVkX1"));
    EXPECT_EQ(textdes::decryptFile(passphrase, path(QStringLiteral("cipher"))).bytes, plaintext);
}

// The reasons an input cannot be read that the table above cannot set up
// everywhere: a file past 2 GiB (sparse, so nothing that large is written or
// read), a read error, and a file that may not be read.
TEST_F(TextdesApiTest, SaysWhyAnInputCannotBeRead)
{
    {
        QFile huge(path(QStringLiteral("huge")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64{1} << 31));
    }
    const textdes::BytesResult tooLarge = textdes::decryptFile(key, path(QStringLiteral("huge")));
    EXPECT_EQ(tooLarge.status, Status::InputTooLarge);
    EXPECT_TRUE(tooLarge.errorString.endsWith(QStringLiteral("huge: too large to hold in memory")));

#ifdef Q_OS_LINUX
    // Reading a process's memory at address 0 fails with an I/O error.
    const textdes::FileResult readError
        = textdes::encryptFile(key, QStringLiteral("/proc/self/mem"), path(QStringLiteral("out")));
    EXPECT_EQ(readError.status, Status::InputReadError);
    EXPECT_EQ(readError.errorString, QStringLiteral("cannot read /proc/self/mem: Input/output error"));
#endif
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out"))));

#ifdef Q_OS_UNIX
    write(QStringLiteral("secret"), "some plaintext");
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("secret")), QFileDevice::WriteOwner));
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read any file";
    const textdes::FileResult denied
        = textdes::encryptFile(key, path(QStringLiteral("secret")), path(QStringLiteral("out")));
    EXPECT_EQ(denied.status, Status::InputNotPermitted);
    EXPECT_TRUE(denied.errorString.endsWith(QStringLiteral("secret: Permission denied")));
#endif
}

#ifdef Q_OS_UNIX
// Another thread at the far end of a FIFO, as a shell's pipe would be.
class FifoPeer {
public:
    // Writes `bytes` into the FIFO, or reads what reaches it until finish()
    // when `bytes` is null. A reader holds its end open from the start and
    // never blocks, so that a library that replaced the FIFO rather than
    // writing to it fails the test instead of hanging it.
    FifoPeer(const QString& fifo, const QByteArray* bytes)
    {
        if (bytes == nullptr) {
            const int end = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            m_thread = std::thread([this, end] {
                char piece[4096];
                for (;;) {
                    // Read before looking at the flag, so nothing written before finish() is missed.
                    const bool last = m_done.load();
                    const ssize_t n = ::read(end, piece, sizeof piece);
                    if (n > 0) {
                        m_read.append(piece, static_cast<int>(n));
                    } else if (last) {
                        break;
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
                ::close(end);
            });
        } else {
            m_thread = std::thread([fifo, bytes] {
                QFile file(fifo);
                if (file.open(QIODevice::WriteOnly))
                    file.write(*bytes);
            });
        }
    }
    FifoPeer(const FifoPeer&) = delete;
    FifoPeer& operator=(const FifoPeer&) = delete;
    ~FifoPeer() { finish(); }

    // Once the library's call has returned, which closed its end.
    QByteArray finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_read;
    }

private:
    std::atomic<bool> m_done{false};
    QByteArray m_read;
    std::thread m_thread;
};

bool isFifo(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// A FIFO is read once to its end as an input and written as it stands as an
// output, by the API and the class alike: never replaced by a regular file.
TEST_F(TextdesApiTest, FifosAreReadOnceAndWrittenInPlace)
{
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray plaintext = QByteArray("through a pipe, ").repeated(10000);
    const QByteArray ciphertext = opensslCiphertext("8bytekey", "initvect", plaintext).toLatin1();
    write(QStringLiteral("cipher"), ciphertext);
    DES des;

    {
        FifoPeer writer(fifo, &plaintext);
        ASSERT_TRUE(textdes::encryptFile(key, fifo, path(QStringLiteral("from-api"))));
    }
    EXPECT_EQ(read(QStringLiteral("from-api")), ciphertext);
    {
        FifoPeer writer(fifo, &plaintext);
        des.DESEncryptFile(keyText, ivText, false, fifo, path(QStringLiteral("from-class")));
    }
    EXPECT_EQ(read(QStringLiteral("from-class")), ciphertext);
    {
        FifoPeer writer(fifo, &ciphertext);
        EXPECT_EQ(textdes::decryptFile(key, fifo).bytes, plaintext);
    }

    {
        FifoPeer reader(fifo, nullptr);
        ASSERT_TRUE(textdes::decryptFile(key, path(QStringLiteral("cipher")), fifo));
        EXPECT_EQ(reader.finish(), plaintext);
    }
    {
        FifoPeer reader(fifo, nullptr);
        EXPECT_EQ(des.DESDecryptFile(keyText, ivText, false, path(QStringLiteral("cipher")), fifo),
                  QString::fromLatin1(plaintext));
        EXPECT_EQ(reader.finish(), plaintext);
    }

    // In place, a stream would be written into while it is read, waiting for
    // a reader without end: refused before it is opened, with no peer.
    const textdes::FileResult inPlace = textdes::encryptFile(key, fifo);
    EXPECT_EQ(inPlace.status, Status::OutputIsInput);
    EXPECT_EQ(inPlace.errorString,
              QStringLiteral("cannot write %1 in place: it is no regular file").arg(fifo));
    des.DESEncryptFile(keyText, ivText, false, fifo);

    EXPECT_TRUE(isFifo(fifo));
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("cipher"), QStringLiteral("fifo"), QStringLiteral("from-api"),
                           QStringLiteral("from-class")}));
}

// A device node of the test's own (the null device's numbers), never the
// system's /dev/null: written through, and still a device afterwards.
TEST_F(TextdesApiTest, DevicesAreWrittenNotReplaced)
{
    const QString device = path(QStringLiteral("null"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod needs root";
    write(QStringLiteral("plain"), "some plaintext");
    write(QStringLiteral("cipher"), opensslCiphertext("8bytekey", "initvect", "some plaintext").toLatin1());
    DES des;

    EXPECT_TRUE(textdes::encryptFile(key, path(QStringLiteral("plain")), device));
    EXPECT_TRUE(textdes::decryptFile(key, path(QStringLiteral("cipher")), device));
    des.DESEncryptFile(keyText, ivText, false, path(QStringLiteral("plain")), device);
    EXPECT_EQ(des.DESDecryptFile(keyText, ivText, false, path(QStringLiteral("cipher")), device),
              QStringLiteral("some plaintext"));
    // As an input it is empty.
    EXPECT_EQ(textdes::encryptText(key, QString()).text, QStringLiteral("8A28BqM1fAc="));
    EXPECT_TRUE(textdes::encryptFile(key, device, path(QStringLiteral("out"))));
    EXPECT_EQ(read(QStringLiteral("out")), QByteArray("8A28BqM1fAc="));

    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("cipher"), QStringLiteral("null"), QStringLiteral("out"),
                           QStringLiteral("plain")}));
}
#endif

} // namespace
