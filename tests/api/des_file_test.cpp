// SPDX-License-Identifier: MIT
//
// The file operations: files carried byte for byte against OpenSSL, inputs
// that cannot be read, outputs that cannot be written, one file under two
// names, and writes that fail halfway.
#include <textdes/des.h>

#include "support/folder_fixture.h"
#include "support/named_row.h"
#include "support/openssl_oracle.h"
#include "support/qt_messages.h"
#include "support/qt_printing.h"
#include "support/qt_text.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#endif

namespace {

using textdes::ByteVector;
using textdes::testing::OpenSslPadding;
using textdes::testing::decodedUtf8;

const QString key = QStringLiteral("8bytekey");
const QString iv = QStringLiteral("initvect");

ByteVector bytes(const QByteArray& array)
{
    return ByteVector(array.cbegin(), array.cend());
}

// What OpenSSL writes for `plaintext` under `key` and `iv`: Base64 of the
// DES-CBC ciphertext, one line, no line break.
QByteArray opensslCiphertextFile(const QByteArray& plaintext)
{
    const ByteVector ciphertext = textdes::testing::opensslCipher(
        true, true, OpenSslPadding::Pkcs5, bytes(key.toLatin1()), bytes(iv.toLatin1()), bytes(plaintext));
    const ByteVector base64 = textdes::testing::opensslBase64(ciphertext);
    return QByteArray(reinterpret_cast<const char*>(base64.data()), static_cast<int>(base64.size()));
}

QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray result(size, '\0');
    for (char& byte : result)
        byte = static_cast<char>(random());
    return result;
}

class DesFileTest : public textdes::testing::FolderFixture {
protected:
    DES des;
    const QByteArray oldOutput = QByteArray("an existing output, longer than any new one ").repeated(40);
};

struct FileCase : textdes::testing::NamedRow<FileCase> {
    QByteArray contents;
    bool utf8Text; // valid UTF-8
};

class FileRoundTripTest : public DesFileTest, public ::testing::WithParamInterface<FileCase> {};

// Each file is encrypted into an existing, longer output, which then holds
// exactly OpenSSL's ciphertext; decrypting it into another existing file
// gives the original bytes back. The in-place forms do the same.
TEST_P(FileRoundTripTest, CarriesTheBytesExactly)
{
    const QByteArray& contents = GetParam().contents;
    write(QStringLiteral("plain"), contents);
    write(QStringLiteral("cipher"), oldOutput);
    write(QStringLiteral("decrypted"), oldOutput);

    des.DESEncryptFile(key, iv, true, path(QStringLiteral("plain")), path(QStringLiteral("cipher")));
    const QByteArray ciphertext = read(QStringLiteral("cipher"));
    EXPECT_EQ(ciphertext, contents.isEmpty() ? QByteArray() : opensslCiphertextFile(contents));
    if (GetParam().utf8Text) {
        EXPECT_EQ(ciphertext, des.DESEncrypt(key, iv, true, decodedUtf8(contents)).toLatin1());
    }

    const QString plaintext = des.DESDecryptFile(key, iv, false, path(QStringLiteral("cipher")),
                                                 path(QStringLiteral("decrypted")));
    EXPECT_EQ(read(QStringLiteral("decrypted")), contents);
    EXPECT_EQ(plaintext,
              GetParam().utf8Text ? decodedUtf8(contents)
                                  : QString::fromUtf8(contents.constData(), contents.size()));

    des.DESEncryptFile(key, iv, false, path(QStringLiteral("plain")));
    EXPECT_EQ(read(QStringLiteral("plain")), ciphertext);
    EXPECT_EQ(des.DESDecryptFile(key, iv, true, path(QStringLiteral("plain"))), plaintext);
    EXPECT_EQ(read(QStringLiteral("plain")), ciphertext);

    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("cipher"), QStringLiteral("decrypted"), QStringLiteral("plain")}));
}

QByteArray allByteValues()
{
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += static_cast<char>(value);
    return all;
}

const FileCase fileCases[] = {
    {"Ascii", "abc", true},
    {"NonAscii", QString::fromUtf8("Grüße, 東京, 🙂\n").toUtf8(), true},
    {"CrlfLineEnds", "first line\r\nsecond line\r\n", true},
    {"ByteOrderMark", "\xEF\xBB\xBFtext behind a byte-order mark", true},
    {"Latin1",
     "Gr\xFC\xDF"
     "e aus K\xF6ln",
     false},
    {"AllByteValues", allByteValues(), false},
    {"EndsInSmallBytes", QByteArray("text then \x01\x02\x03", 13), true},
    {"Empty", "", true},
    {"LongFile", randomBytes(300000, 5), false},
    // Around the 1.5 MiB pieces a file is encrypted in.
    {"OnePieceLessOne", randomBytes(3 * 8 * 65536 - 1, 9), false},
    {"TwoPieces", randomBytes(2 * 3 * 8 * 65536, 10), false},
    {"ThreePiecesAndABit", randomBytes(3 * 3 * 8 * 65536 + 5, 11), false},
};
INSTANTIATE_TEST_SUITE_P(Files, FileRoundTripTest, ::testing::ValuesIn(fileCases),
                         textdes::testing::caseName);

struct CiphertextFileCase : textdes::testing::NamedRow<CiphertextFileCase> {
    QByteArray before;
    QByteArray after;
    bool utf16;
};

class CiphertextFileTest : public DesFileTest, public ::testing::WithParamInterface<CiphertextFileCase> {};

// A ciphertext file is read as UTF-8 text and trimmed, as DESDecrypt trims.
TEST_P(CiphertextFileTest, IsReadAsTrimmedText)
{
    const CiphertextFileCase& c = GetParam();
    const QByteArray plaintext = QString::fromUtf8("plaintext with ümlauts").toUtf8();
    QByteArray contents = c.before + opensslCiphertextFile(plaintext) + c.after;
    if (c.utf16) {
        const QString text = QString::fromLatin1(contents);
        contents = QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
    }
    write(QStringLiteral("cipher"), contents);

    EXPECT_EQ(
        des.DESDecryptFile(key, iv, true, path(QStringLiteral("cipher")), path(QStringLiteral("plain"))),
        QString::fromUtf8(plaintext));
    EXPECT_EQ(read(QStringLiteral("plain")), plaintext);
}

const CiphertextFileCase ciphertextFileCases[] = {
    {"LineBreakBehind", "", "\n", false},
    {"WhiteSpaceAround", " \t\r\n", "\r\n \f\v", false},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF", "\n", false},
    {"Utf16WithByteOrderMark", "", "\r\n", true},
};
INSTANTIATE_TEST_SUITE_P(Files, CiphertextFileTest, ::testing::ValuesIn(ciphertextFileCases),
                         textdes::testing::caseName);

// Inputs that cannot be opened, for root as well: nothing is created, nothing
// is written, and an existing output keeps its contents.
TEST_F(DesFileTest, UnreadableInputsChangeNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    write(QStringLiteral("output"), oldOutput);
    const QStringList before = entries();
    const QString output = path(QStringLiteral("output"));

    for (const char* name : {"missing", "no-such-folder/missing", "folder"}) {
        SCOPED_TRACE(name);
        const QString input = path(QString::fromLatin1(name));
        des.DESEncryptFile(key, iv, true, input, output);
        des.DESEncryptFile(key, iv, true, input);
        EXPECT_EQ(des.DESDecryptFile(key, iv, true, input, output), QString());
        EXPECT_EQ(des.DESDecryptFile(key, iv, true, input), QString());
        EXPECT_EQ(read(QStringLiteral("output")), oldOutput);
        EXPECT_EQ(entries(), before);
    }
}

// An empty path names no file: nothing is read, written or printed (Qt
// itself would print "No file name specified" on the caller's standard
// error), and the decryption returns the empty string.
TEST_F(DesFileTest, EmptyPathsDoNothingAndPrintNothing)
{
    write(QStringLiteral("plain"), "some plaintext");
    write(QStringLiteral("cipher"), opensslCiphertextFile("some plaintext"));
    write(QStringLiteral("output"), oldOutput);
    const QStringList before = entries();
    const QString plain = path(QStringLiteral("plain"));
    const QString cipher = path(QStringLiteral("cipher"));
    const QString output = path(QStringLiteral("output"));
    const QString none;
    const textdes::testing::QtMessages messages;

    des.DESEncryptFile(key, iv, true, none, output);
    des.DESEncryptFile(key, iv, true, plain, none);
    des.DESEncryptFile(key, iv, true, none, none);
    des.DESEncryptFile(key, iv, true, none);
    EXPECT_EQ(des.DESDecryptFile(key, iv, true, none, output), QString());
    EXPECT_EQ(des.DESDecryptFile(key, iv, true, cipher, none), QString());
    EXPECT_EQ(des.DESDecryptFile(key, iv, true, none), QString());

    EXPECT_EQ(messages.taken(), QStringList());
    EXPECT_EQ(read(QStringLiteral("output")), oldOutput);
    EXPECT_EQ(read(QStringLiteral("plain")), QByteArray("some plaintext"));
    EXPECT_EQ(entries(), before);
}

// DESDecryptFile returns the whole plaintext, so a file past the 2 GiB that a
// Qt 5 byte array holds (and the codec's 32-bit sizes, under Qt 6 too) must
// count as unreadable: Qt 5 would read it as empty without an error. The file
// is sparse, so nothing that large is written or read.
TEST_F(DesFileTest, FilesTooLargeToDecryptChangeNothing)
{
    constexpr qint64 hugeSize = qint64{1} << 31;
    {
        QFile huge(path(QStringLiteral("huge")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(hugeSize));
    }
    write(QStringLiteral("output"), oldOutput);
    const QString input = path(QStringLiteral("huge"));
    const QString output = path(QStringLiteral("output"));

    EXPECT_EQ(des.DESDecryptFile(key, iv, true, input, output), QString());
    EXPECT_EQ(QFileInfo(input).size(), hugeSize);
    EXPECT_EQ(read(QStringLiteral("output")), oldOutput);
}

// Outputs that cannot be written: the decryption was done, but the result is
// the empty string, and no file is changed or left behind.
TEST_F(DesFileTest, UnwritableOutputsChangeNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    write(QStringLiteral("plain"), "some plaintext");
    write(QStringLiteral("cipher"), opensslCiphertextFile("some plaintext"));
    const QStringList before = entries();

    for (const char* name : {"no-such-folder/output", "folder"}) {
        SCOPED_TRACE(name);
        const QString output = path(QString::fromLatin1(name));
        des.DESEncryptFile(key, iv, true, path(QStringLiteral("plain")), output);
        EXPECT_EQ(des.DESDecryptFile(key, iv, true, path(QStringLiteral("cipher")), output), QString());
        EXPECT_EQ(read(QStringLiteral("plain")), QByteArray("some plaintext"));
        EXPECT_EQ(entries(), before);
        EXPECT_TRUE(QDir(path(QStringLiteral("folder"))).isEmpty());
    }
}

// One ciphertext file under another name is left alone, even with a wrong
// key; names that differ in letter case are different files here.
TEST_F(DesFileTest, OneFileUnderTwoNamesIsNotOverwritten)
{
    const QByteArray ciphertext = opensslCiphertextFile("the secret");
    write(QStringLiteral("a.enc"), ciphertext);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QStringList others = {dir.path() + QStringLiteral("/./a.enc"), path(QStringLiteral("sub/../a.enc")),
                          QDir::cleanPath(path(QStringLiteral("a.enc")))};
#ifdef Q_OS_UNIX
    // On Windows QFile::link makes a shortcut, a file of its own.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.enc")), path(QStringLiteral("link.enc"))));
    others.append(path(QStringLiteral("link.enc")));
#endif

    const QString input = path(QStringLiteral("a.enc"));
    for (const QString& other : others) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_EQ(des.DESDecryptFile(key, iv, true, input, other), QStringLiteral("the secret"));
        des.DESDecryptFile(QStringLiteral("wrongkey"), iv, true, input, other);
        des.DESDecryptFile(key, iv, true, other, input);
        EXPECT_EQ(read(QStringLiteral("a.enc")), ciphertext);
    }
#ifdef Q_OS_UNIX
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.enc"))).isSymLink());
#endif

    if (!QFileInfo::exists(path(QStringLiteral("A.ENC")))) { // a case-sensitive file system
        EXPECT_EQ(des.DESDecryptFile(key, iv, true, input, path(QStringLiteral("A.ENC"))),
                  QStringLiteral("the secret"));
        EXPECT_EQ(read(QStringLiteral("A.ENC")), QByteArray("the secret"));
        EXPECT_EQ(read(QStringLiteral("a.enc")), ciphertext);
    }
}

// Writing through a symbolic link replaces the file it points to and keeps
// the link.
TEST_F(DesFileTest, EncryptsThroughASymbolicLink)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, and symbolic links need a privilege";
#endif
    write(QStringLiteral("plain"), "linked text");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("plain")), path(QStringLiteral("link"))));

    des.DESEncryptFile(key, iv, true, path(QStringLiteral("link")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link"))).isSymLink());
    EXPECT_EQ(read(QStringLiteral("plain")), opensslCiphertextFile("linked text"));
}

TEST_F(DesFileTest, ExistingOutputsKeepTheirPermissions)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no such permission bits; its read-only attribute is tested of its own";
#endif
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    write(QStringLiteral("plain"), "private");
    write(QStringLiteral("cipher"), oldOutput);
    write(QStringLiteral("decrypted"), oldOutput);
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("plain")), ownerOnly));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("cipher")), shared));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("decrypted")), ownerOnly));

    des.DESEncryptFile(key, iv, true, path(QStringLiteral("plain")), path(QStringLiteral("cipher")));
    des.DESDecryptFile(key, iv, true, path(QStringLiteral("cipher")), path(QStringLiteral("decrypted")));
    des.DESEncryptFile(key, iv, true, path(QStringLiteral("plain")));

    // Without the "user" bits, which repeat the owner's.
    const auto permissions = [this](const char* name) {
        return QFile::permissions(path(QString::fromLatin1(name))) & ~QFileDevice::Permissions(0x0F00);
    };
    EXPECT_EQ(permissions("plain"), ownerOnly);
    EXPECT_EQ(permissions("cipher"), shared);
    EXPECT_EQ(permissions("decrypted"), ownerOnly);
    EXPECT_EQ(read(QStringLiteral("decrypted")), QByteArray("private"));
}

#ifdef Q_OS_UNIX
// A write cut short by the file size limit (which binds root too) leaves the
// old files whole and no temporary file behind. Run in a child process so the
// limit stays there.
TEST_F(DesFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    // Qt writes a small file through its buffer and a large one directly: one of each.
    const QByteArray plaintext = randomBytes(6000, 7);
    write(QStringLiteral("plain"), plaintext);
    write(QStringLiteral("cipher"), opensslCiphertextFile(randomBytes(40000, 8)));
    write(QStringLiteral("decrypted"), oldOutput);
    const QStringList before = entries();

    const auto writeUnderTheLimit = [this] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        des.DESEncryptFile(key, iv, true, path(QStringLiteral("plain")));
        const QString result = des.DESDecryptFile(key, iv, true, path(QStringLiteral("cipher")),
                                                  path(QStringLiteral("decrypted")));
        std::exit(result.isEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(writeUnderTheLimit(), ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(read(QStringLiteral("plain")), plaintext);
    EXPECT_EQ(read(QStringLiteral("decrypted")), oldOutput);
    EXPECT_EQ(entries(), before);
}
#endif

// The openssl command reads what the library writes and the other way round.
TEST_F(DesFileTest, SpeaksWithTheOpensslCommand)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "no openssl command";
    const QStringList common = {QStringLiteral("enc"),       QStringLiteral("-des-cbc"),
                                QStringLiteral("-a"),        QStringLiteral("-A"),
                                QStringLiteral("-K"),        QString::fromLatin1(key.toLatin1().toHex()),
                                QStringLiteral("-iv"),       QString::fromLatin1(iv.toLatin1().toHex()),
                                QStringLiteral("-provider"), QStringLiteral("legacy"),
                                QStringLiteral("-provider"), QStringLiteral("default")};
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(openssl, common + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    const QByteArray contents = randomBytes(1000, 9);
    write(QStringLiteral("plain"), contents);

    des.DESEncryptFile(key, iv, true, path(QStringLiteral("plain")), path(QStringLiteral("ours.enc")));
    run({QStringLiteral("-d"), QStringLiteral("-in"), path(QStringLiteral("ours.enc")),
         QStringLiteral("-out"), path(QStringLiteral("theirs.dec"))});
    EXPECT_EQ(read(QStringLiteral("theirs.dec")), contents);

    run({QStringLiteral("-e"), QStringLiteral("-in"), path(QStringLiteral("plain")), QStringLiteral("-out"),
         path(QStringLiteral("theirs.enc"))});
    des.DESDecryptFile(key, iv, true, path(QStringLiteral("theirs.enc")), path(QStringLiteral("ours.dec")));
    EXPECT_EQ(read(QStringLiteral("ours.dec")), contents);
}

} // namespace
