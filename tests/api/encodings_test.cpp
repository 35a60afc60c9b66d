// SPDX-License-Identifier: MIT
//
// The ciphertext encodings, the paddings and the passphrase derivations
// against programs that write them: `openssl enc` with and without -a and
// -A, `xxd -p`, Python's base64.urlsafe_b64encode, and libcrypto without
// padding for the paddings it lacks. Each peer found on the PATH is run; a
// missing one skips its tests with a message.
#include <textdes/textdes.h>

#include "support/folder_fixture.h"
#include "support/named_row.h"
#include "support/openssl_oracle.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

using textdes::Encoding;
using textdes::Key;
using textdes::Options;
using textdes::Padding;
using textdes::Status;

const QByteArray keyHex = "0123456789abcdeffedcba987654321089abcdef01234567";
const QByteArray ivHex = "0011223344556677";
const Key key = Key::fromBytes(QByteArray::fromHex(keyHex), QByteArray::fromHex(ivHex));

QByteArray randomBytes(int size, std::mt19937& random)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// A program's output for the input, or why it failed.
QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString()
                                     << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QString found(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QByteArray opensslEnc(const QStringList& arguments, const QByteArray& input)
{
    return run(found("openssl"),
               QStringList{QStringLiteral("enc")} + arguments
                   + QStringList{QStringLiteral("-provider"), QStringLiteral("legacy"),
                                 QStringLiteral("-provider"), QStringLiteral("default")},
               input);
}

const QStringList withKey = {QStringLiteral("-des-ede3-cbc"), QStringLiteral("-K"),
                             QString::fromLatin1(keyHex), QStringLiteral("-iv"), QString::fromLatin1(ivHex)};

QByteArray python(const char* script, const QByteArray& input)
{
    return run(found("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)}, input);
}

// What each peer writes of a plaintext: the form textdes writes, exactly,
// and further forms of the same ciphertext that textdes reads.
struct EncodingCase : textdes::testing::NamedRow<EncodingCase> {
    Encoding encoding;
    const char* peer; // the program it needs
    QByteArray (*written)(const QByteArray& plaintext);
    QByteArray (*alsoRead)(const QByteArray& plaintext);
};

QByteArray rawCiphertext(const QByteArray& plaintext)
{
    return opensslEnc(withKey, plaintext);
}

const EncodingCase encodingCases[] = {
    {"Base64OneLine", Encoding::Base64, "openssl",
     [](const QByteArray& p) {
         return opensslEnc(withKey + QStringList{"-a", "-A"}, p);
     },
     [](const QByteArray& p) { return opensslEnc(withKey + QStringList{"-a"}, p); }},
    {"Base64Lines", Encoding::Base64Lines, "openssl",
     [](const QByteArray& p) { return opensslEnc(withKey + QStringList{"-a"}, p); },
     [](const QByteArray& p) {
         return opensslEnc(withKey + QStringList{"-a", "-A"}, p);
     }},
    {"Raw", Encoding::Raw, "openssl", rawCiphertext, rawCiphertext},
    // xxd ends its text with a line break, which is read as white space;
    // its lines of 60 digits and upper case are read too.
    {"Hex", Encoding::Hex, "xxd",
     [](const QByteArray& p) {
         return run(found("xxd"), {"-p", "-c", "0"}, rawCiphertext(p)).trimmed();
     },
     [](const QByteArray& p) {
         return run(found("xxd"), {"-p", "-u"}, rawCiphertext(p));
     }},
    {"Base64Url", Encoding::Base64Url, "python3",
     [](const QByteArray& p) {
         return python("import base64,sys; sys.stdout.write("
                       "base64.urlsafe_b64encode(sys.stdin.buffer.read()).decode().rstrip('='))",
                       rawCiphertext(p));
     },
     [](const QByteArray& p) {
         return python("import base64,sys; "
                       "sys.stdout.write(base64.urlsafe_b64encode(sys.stdin.buffer.read()).decode())",
                       rawCiphertext(p));
     }},
};

class EncodingTest : public textdes::testing::FolderFixture,
                     public ::testing::WithParamInterface<EncodingCase> {
protected:
    void SetUp() override
    {
        FolderFixture::SetUp();
        for (const char* peer : {"openssl", GetParam().peer}) {
            if (found(peer).isEmpty())
                GTEST_SKIP() << peer << " is not installed";
        }
    }
};

// Lengths around the padding, a few lines, and one past the file
// operations' piece of 1.5 MiB, so that the lines and groups meet there.
TEST_P(EncodingTest, WritesWhatThePeerWritesAndReadsBothOfItsForms)
{
    const EncodingCase& row = GetParam();
    const Options options{textdes::Mode::CBC, Padding::PKCS5, row.encoding};
    std::mt19937 random(26);
    for (const int length : {0, 5, 8, 47, 1000, 1600003}) {
        SCOPED_TRACE(length);
        const QByteArray plaintext = randomBytes(length, random);
        const QByteArray theirs = row.written(plaintext);
        const QByteArray alsoTheirs = row.alsoRead(plaintext);

        const textdes::BytesResult ours = textdes::encryptToBytes(key, plaintext, options);
        ASSERT_TRUE(ours) << ours.errorString.toStdString();
        EXPECT_EQ(ours.bytes, theirs);
        for (const QByteArray& ciphertext : {theirs, alsoTheirs}) {
            const textdes::BytesResult back = textdes::decryptFromBytes(key, ciphertext, options);
            EXPECT_TRUE(back) << back.errorString.toStdString();
            EXPECT_TRUE(back.bytes == plaintext);
        }

        // The file operations go in pieces, by codecs of their own.
        write(QStringLiteral("plain"), plaintext);
        write(QStringLiteral("theirs"), alsoTheirs);
        ASSERT_TRUE(
            textdes::encryptFile(key, path(QStringLiteral("plain")), path(QStringLiteral("ours")), options));
        EXPECT_EQ(read(QStringLiteral("ours")), theirs);
        const textdes::BytesResult fromFile
            = textdes::decryptFile(key, path(QStringLiteral("theirs")), options);
        EXPECT_TRUE(fromFile) << fromFile.errorString.toStdString();
        EXPECT_TRUE(fromFile.bytes == plaintext);
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, EncodingTest, ::testing::ValuesIn(encodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each encoding's strict reading refuses what is not its own, in memory and
// from a file alike.
struct RefusalCase : textdes::testing::NamedRow<RefusalCase> {
    Encoding encoding;
    QByteArray ciphertext;
    Status status;
    const char* detail;
};

// "Salted__" and a salt, then one block: a passphrase's ciphertext, in hex.
const QByteArray saltedHex = "53616C7465645F5F0102030405060708"
                             "0011223344556677";

const RefusalCase refusalCases[] = {
    {"UrlTakesNoPlus", Encoding::Base64Url, "8A28B+M1fAc", Status::NotBase64,
     "character 6 (\"+\") is outside the URL-safe Base64 alphabet"},
    {"UrlTakesNoSlash", Encoding::Base64Url, "8A28B/M1fAc=", Status::NotBase64, "character 6"},
    {"UrlBitsPastTheData", Encoding::Base64Url, "8A28BqM1fAd", Status::NotBase64, "bits set past the data"},
    {"UrlOneCharacterOver", Encoding::Base64Url, "8A28BqM1f", Status::NotBase64, "inside a group"},
    {"UrlEqualsInside", Encoding::Base64Url, "8A=8BqM1fAc=", Status::NotBase64, "does not close the text"},
    {"Base64TakesNoUrlAlphabet", Encoding::Base64Lines, "8A28B-M1fAc=", Status::NotBase64, "character 6"},
    {"HexOddDigits", Encoding::Hex, "f0280", Status::NotHex, "odd number of hex digits"},
    {"HexNotADigit", Encoding::Hex, "f028g6a3", Status::NotHex, "character 5 (\"g\") is not a hex digit"},
    {"HexSpaceInside", Encoding::Hex, "f028 06a3", Status::NotHex, "character 5"},
    {"HexOfAPassphrase", Encoding::Hex, saltedHex, Status::PassphraseFormat, "Salted__"},
    {"HexNotWholeBlocks", Encoding::Hex, "f028", Status::NotWholeBlocks, "2 bytes"},
    {"RawNotWholeBlocks", Encoding::Raw, "12345", Status::NotWholeBlocks, "5 bytes"},
};

class RefusalTest : public textdes::testing::FolderFixture,
                    public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, SaysWhatIsWrong)
{
    const RefusalCase& row = GetParam();
    const Options options{textdes::Mode::CBC, Padding::PKCS5, row.encoding};
    const textdes::BytesResult inMemory = textdes::decryptFromBytes(key, row.ciphertext, options);
    EXPECT_EQ(inMemory.status, row.status);
    EXPECT_TRUE(inMemory.errorString.contains(QLatin1String(row.detail)))
        << inMemory.errorString.toStdString();
    write(QStringLiteral("cipher"), row.ciphertext);
    const textdes::BytesResult fromFile = textdes::decryptFile(key, path(QStringLiteral("cipher")), options);
    EXPECT_EQ(fromFile.status, row.status);
    EXPECT_TRUE(fromFile.errorString.contains(QLatin1String(row.detail)))
        << fromFile.errorString.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Readings, RefusalTest, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodingTextTest, RawBytesAreNoText)
{
    const Options raw{textdes::Mode::CBC, Padding::PKCS5, Encoding::Raw};
    EXPECT_EQ(textdes::encryptText(key, QStringLiteral("text"), raw).status, Status::EncodingNotText);
    EXPECT_EQ(textdes::encryptBytes(key, "text", raw).status, Status::EncodingNotText);
    EXPECT_EQ(textdes::decryptText(key, QStringLiteral("8A28BqM1fAc="), raw).status, Status::EncodingNotText);
    EXPECT_EQ(textdes::decryptBytes(key, QStringLiteral("8A28BqM1fAc="), raw).status,
              Status::EncodingNotText);
    // The text forms give what encryptToBytes gives, as text.
    const Options hex{textdes::Mode::CBC, Padding::PKCS5, Encoding::Hex};
    EXPECT_EQ(textdes::encryptText(key, QStringLiteral("text"), hex).text.toLatin1(),
              textdes::encryptToBytes(key, "text", hex).bytes);
}

// The paddings that libcrypto lacks, spelt out: its encryption without
// padding of the plaintext and the padding must be ours, and ours
// decrypted without padding shows the padding. A whole block takes a
// whole block of X9.23 and none of zero padding (.NET's PaddingMode.Zeros).
struct PaddingCase : textdes::testing::NamedRow<PaddingCase> {
    Padding padding;
    int length;
    QByteArray padded; // in hex
};

const PaddingCase paddingCases[] = {
    {"X923Short", Padding::X923, 5, "000003"},
    {"X923OneByte", Padding::X923, 7, "01"},
    {"X923WholeBlock", Padding::X923, 16, "0000000000000008"},
    {"X923Empty", Padding::X923, 0, "0000000000000008"},
    {"ZeroShort", Padding::Zero, 5, "000000"},
    {"ZeroWholeBlocksAddNothing", Padding::Zero, 16, ""},
    {"ZeroEmptyIsEmpty", Padding::Zero, 0, ""},
};

class PaddingTest : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(PaddingTest, IsTheBytesTheRuleGives)
{
    const PaddingCase& row = GetParam();
    std::mt19937 random(static_cast<unsigned>(row.length) + 9);
    QByteArray plaintext = randomBytes(row.length, random);
    if (row.padding == Padding::Zero && row.length > 0)
        plaintext.back() = 'x'; // no zero byte of its own at the end
    const QByteArray padded = plaintext + QByteArray::fromHex(row.padded);
    const Options options{textdes::Mode::CBC, row.padding, Encoding::Raw};
    const Options unpadded{textdes::Mode::CBC, Padding::None, Encoding::Raw};

    const textdes::BytesResult ours = textdes::encryptToBytes(key, plaintext, options);
    ASSERT_TRUE(ours);
    const auto vector = [](const QByteArray& a) { return textdes::ByteVector(a.cbegin(), a.cend()); };
    const textdes::ByteVector theirs = textdes::testing::opensslCipher(
        true, true, textdes::testing::OpenSslPadding::None, vector(QByteArray::fromHex(keyHex)),
        vector(QByteArray::fromHex(ivHex)), vector(padded));
    EXPECT_EQ(vector(ours.bytes), theirs);
    EXPECT_EQ(textdes::decryptFromBytes(key, ours.bytes, unpadded).bytes.toHex(), padded.toHex());
    EXPECT_EQ(textdes::decryptFromBytes(key, ours.bytes, options).bytes.toHex(), plaintext.toHex());
}

INSTANTIATE_TEST_SUITE_P(Rules, PaddingTest, ::testing::ValuesIn(paddingCases),
                         [](const auto& info) { return std::string(info.param.name); });

QByteArray unpaddedEncryption(const QByteArray& padded)
{
    const Options unpadded{textdes::Mode::CBC, Padding::None, Encoding::Raw};
    return textdes::encryptToBytes(key, padded, unpadded).bytes;
}

// ISO 10126 is random, so it is checked by its count byte and by decryption
// both ways; its removal, and X9.23's, check the count as PKCS#5's does.
TEST(Iso10126Test, EndsInItsCountAndIsReadByItsCountAlone)
{
    const Options options{textdes::Mode::CBC, Padding::ISO10126, Encoding::Raw};
    const Options unpadded{textdes::Mode::CBC, Padding::None, Encoding::Raw};
    const QByteArray plaintext = "thirteen byte";
    const QByteArray first = textdes::encryptToBytes(key, plaintext, options).bytes;
    const QByteArray second = textdes::encryptToBytes(key, plaintext, options).bytes;
    EXPECT_NE(first, second); // 2^-24 to fail by chance
    for (const QByteArray& ciphertext : {first, second}) {
        const QByteArray deciphered = textdes::decryptFromBytes(key, ciphertext, unpadded).bytes;
        EXPECT_EQ(deciphered.size(), 16);
        EXPECT_EQ(deciphered.left(13), plaintext);
        EXPECT_EQ(deciphered.back(), '\x03');
        EXPECT_EQ(textdes::decryptFromBytes(key, ciphertext, options).bytes, plaintext);
    }
    // Another writer's random bytes, and X9.23's zeros, read alike.
    EXPECT_EQ(textdes::decryptFromBytes(key, unpaddedEncryption(plaintext + "\x9c\x41\x03"), options).bytes,
              plaintext);
    EXPECT_EQ(
        textdes::decryptFromBytes(key, unpaddedEncryption(plaintext + QByteArray::fromHex("000003")), options)
            .bytes,
        plaintext);
}

TEST(CountedPaddingTest, RefusesABadCount)
{
    struct {
        Padding padding;
        QByteArray end; // of a 16-byte deciphered plaintext, in hex
        Status status;
    } const cases[] = {
        {Padding::X923, "0000000000000000", Status::BadPadding}, // count 0
        {Padding::X923, "0000000000000009", Status::BadPadding}, // past a block
        {Padding::X923, "0000000000010003", Status::BadPadding}, // not zeros before the count
        {Padding::ISO10126, "0000000000000000", Status::BadPadding},
        {Padding::ISO10126, "00000000000000f9", Status::BadPadding},
        {Padding::ISO10126, "ffffffffffff0103", Status::Ok},
    };
    for (const auto& row : cases) {
        const QByteArray ciphertext = unpaddedEncryption("eight by" + QByteArray::fromHex(row.end));
        const Options options{textdes::Mode::CBC, row.padding, Encoding::Raw};
        EXPECT_EQ(textdes::decryptFromBytes(key, ciphertext, options).status, row.status)
            << row.end.toStdString();
    }
}

// `openssl enc -P` prints the salt, key and IV a passphrase gives: deriveKey
// gives the same, and with the salt given, the ciphertext is openssl's
// byte for byte (its -S), without salt too (-nosalt).
struct DerivationCase : textdes::testing::NamedRow<DerivationCase> {
    textdes::Derivation derivation;
    textdes::Digest digest;
    const char* md;
    bool salted;
};

using textdes::Derivation;
using textdes::Digest;

const DerivationCase derivationCases[] = {
    {"Pbkdf2Sha1", Derivation::Pbkdf2, Digest::Sha1, "sha1", true},
    {"Pbkdf2Sha224", Derivation::Pbkdf2, Digest::Sha224, "sha224", true},
    {"Pbkdf2Sha384", Derivation::Pbkdf2, Digest::Sha384, "sha384", true},
    {"Pbkdf2Sha512", Derivation::Pbkdf2, Digest::Sha512, "sha512", true},
    {"Pbkdf2Md5NoSalt", Derivation::Pbkdf2, Digest::Md5, "md5", false},
    {"BytesToKeySha1", Derivation::BytesToKey, Digest::Sha1, "sha1", true},
    {"BytesToKeySha512", Derivation::BytesToKey, Digest::Sha512, "sha512", true},
    {"BytesToKeySha256NoSalt", Derivation::BytesToKey, Digest::Sha256, "sha256", false},
    {"BytesToKeySha1NoSalt", Derivation::BytesToKey, Digest::Sha1, "sha1", false},
};

class DerivationTest : public ::testing::TestWithParam<DerivationCase> {
protected:
    void SetUp() override
    {
        if (found("openssl").isEmpty())
            GTEST_SKIP() << "openssl is not installed";
    }
};

TEST_P(DerivationTest, GivesOpenSslsKeyIvAndCiphertext)
{
    const DerivationCase& row = GetParam();
    const QByteArray passphrase = "correct horse";
    const QByteArray saltHex = "0102030405060708";
    QStringList theirs = {QStringLiteral("-des-ede3-cbc"), QStringLiteral("-pass"),
                          QStringLiteral("pass:") + QString::fromLatin1(passphrase), QStringLiteral("-md"),
                          QString::fromLatin1(row.md)};
    if (row.derivation == Derivation::Pbkdf2)
        theirs += {QStringLiteral("-pbkdf2"), QStringLiteral("-iter"), QStringLiteral("1000")};
    theirs += row.salted ? QStringList{QStringLiteral("-S"), QString::fromLatin1(saltHex)}
                         : QStringList{QStringLiteral("-nosalt")};

    textdes::PassphraseOptions options{row.derivation, row.digest, 1000, QByteArray::fromHex(saltHex),
                                       row.salted};
    const textdes::DerivedKey derived = textdes::deriveKey(passphrase, 24, options);
    ASSERT_TRUE(derived) << derived.errorString.toStdString();
    QByteArray printed;
    if (row.salted)
        printed += "salt=" + derived.salt.toHex().toUpper() + "\n";
    printed += "key=" + derived.key.toHex().toUpper() + "\niv =" + derived.iv.toHex().toUpper() + "\n";
    EXPECT_EQ(opensslEnc(theirs + QStringList{QStringLiteral("-P")}, {}), printed);

    // OpenSSL 3 writes no header with -S, whose reader is given the salt
    // again; ours keeps "Salted__" and the salt, which `openssl enc -d`
    // then reads without -S.
    const QByteArray plaintext = "a plaintext of some bytes";
    const Key passphraseKey = Key::fromPassphrase(passphrase, 24, options);
    const Options raw{textdes::Mode::CBC, Padding::PKCS5, Encoding::Raw};
    const textdes::BytesResult ours = textdes::encryptToBytes(passphraseKey, plaintext, raw);
    ASSERT_TRUE(ours) << ours.errorString.toStdString();
    const QByteArray header = row.salted ? "Salted__" + QByteArray::fromHex(saltHex) : QByteArray();
    EXPECT_EQ(ours.bytes.toHex(), (header + opensslEnc(theirs, plaintext)).toHex());
    if (row.salted)
        theirs.erase(theirs.end() - 2, theirs.end());
    EXPECT_EQ(opensslEnc(theirs + QStringList{QStringLiteral("-d")}, ours.bytes), plaintext);
    EXPECT_EQ(textdes::decryptFromBytes(passphraseKey, ours.bytes, raw).bytes, plaintext);
}

INSTANTIATE_TEST_SUITE_P(Digests, DerivationTest, ::testing::ValuesIn(derivationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeriveKeyTest, DrawsAFreshSaltOrRefusesAWrongOne)
{
    const textdes::DerivedKey first = textdes::deriveKey("pass", 8);
    const textdes::DerivedKey second = textdes::deriveKey("pass", 8);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first.salt.size(), 8);
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.key, second.key);
    // Its salt given back makes the same key, and so the same ciphertext.
    textdes::PassphraseOptions again;
    again.salt = first.salt;
    EXPECT_EQ(textdes::deriveKey("pass", 8, again).key, first.key);

    textdes::PassphraseOptions shortSalt;
    shortSalt.salt = "1234567";
    EXPECT_EQ(textdes::deriveKey("pass", 8, shortSalt).status, Status::SaltLength);
    EXPECT_EQ(Key::fromPassphrase("pass", 8, shortSalt).status(), Status::SaltLength);
    shortSalt.salted = false; // not read then
    EXPECT_TRUE(textdes::deriveKey("pass", 8, shortSalt));
}

} // namespace
