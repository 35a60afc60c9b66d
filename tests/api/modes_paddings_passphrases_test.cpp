// SPDX-License-Identifier: MIT
//
// The reporting API's modes, paddings and passphrases: the statuses they
// add, what none and zero padding never say, and Java's own ciphers as a
// peer. The openssl command checks every mode, padding and key count in the
// tool's tests.
#include <textdes/textdes.h>

#include "support/folder_fixture.h"
#include "support/named_row.h"
#include "support/qt_printing.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using textdes::Key;
using textdes::Mode;
using textdes::Options;
using textdes::Padding;
using textdes::Status;

const QByteArray key8 = QByteArray::fromHex("0123456789abcdef");
// The three 8-byte thirds differ, so this is three-key Triple-DES; were the first two equal,
// encrypt-decrypt-encrypt would collapse to single DES.
const QByteArray key24 = QByteArray::fromHex("0123456789abcdeffedcba987654321089abcdef01234567");
const QByteArray iv = QByteArray::fromHex("1122334455667788");

// The generator is static and keeps its state between calls, so a test's bytes depend on the calls
// made before it in the same run: run alone, it may see other data than in the full suite. A size
// of 0 gives an empty array.
QByteArray randomBytes(int size)
{
    static std::mt19937 random(20261224);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Made by `openssl enc -des-cbc -pbkdf2 -pass pass:secret -a` from "Hello".
const QString opensslSalted = QStringLiteral("U2FsdGVkX197ww3IWGYMRehUIHDo3U7T");

// A wrong key turns the last block into noise. Without padding there is nothing to check, and zero
// padding merely drops trailing zeros, of which there may be none, so both must report Ok.
TEST(ModesPaddingsPassphrasesTest, NoneAndZeroPaddingNeverSayBadPadding)
{
    const Key wrong = Key::fromBytes(QByteArray::fromHex("fedcba9876543210"), iv);
    // Forty bytes fill five blocks and the default padding adds a sixth. The fixed plaintext keeps
    // the Bit check at the end repeatable, whatever the random generator has handed out.
    const QString ciphertext = textdes::encryptBytes(Key::fromBytes(key8, iv), QByteArray(40, 'a')).text;
    // Lengths 0 to 63 pad to one to eight blocks, with each remainder modulo 8 among them.
    for (int trial = 0; trial < 64; ++trial) {
        const QString other = textdes::encryptBytes(Key::fromBytes(key8, iv), randomBytes(trial)).text;
        for (const Padding padding : {Padding::None, Padding::Zero}) {
            const textdes::BytesResult opened = textdes::decryptBytes(wrong, other, {Mode::CBC, padding});
            EXPECT_EQ(opened.status, Status::Ok) << trial;
        }
    }
    // Bit padding is checked: a wrong key's last block rarely ends 0x80 0x00...
    EXPECT_EQ(textdes::decryptBytes(wrong, ciphertext, {Mode::CBC, Padding::Bit}).status, Status::BadPadding);
}

TEST(ModesPaddingsPassphrasesTest, NoPaddingTakesWholeBlocksOnly)
{
    const Key key = Key::fromBytes(key8, iv);
    const Options none{Mode::ECB, Padding::None};
    const textdes::TextResult refused = textdes::encryptBytes(key, "seven b", none);
    EXPECT_EQ(refused.status, Status::PlaintextNotWholeBlocks);
    EXPECT_TRUE(refused.text.isEmpty());
    EXPECT_EQ(refused.errorString,
              "without padding, the plaintext must be a whole number of 8-byte blocks: it is 7 bytes long");
    // No bytes are no blocks, both ways, as openssl enc -nopad has them.
    const textdes::TextResult empty = textdes::encryptBytes(key, QByteArray(), none);
    // The refused text above is empty too, so the status is what tells an empty success from a
    // failure.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.text, "");
    const textdes::TextResult sealed = textdes::encryptBytes(key, "16 bytes exactly", none);
    ASSERT_TRUE(sealed);
    // Sixteen bytes make 24 Base64 characters, six groups of four; an added padding block would
    // make 24 bytes and 32 characters.
    EXPECT_EQ(sealed.text.size(), 24);
    EXPECT_EQ(textdes::decryptBytes(key, sealed.text, none).bytes, "16 bytes exactly");
}

TEST(ModesPaddingsPassphrasesTest, EcbReadsNoIv)
{
    const Options ecb{Mode::ECB, Padding::PKCS5};
    const QString one = textdes::encryptText(Key::fromBytes(key8, iv), QStringLiteral("same"), ecb).text;
    const QString other
        = textdes::encryptText(Key::fromBytes(key8, QByteArray(8, '\0')), QStringLiteral("same"), ecb).text;
    EXPECT_EQ(one, other);
    // The default mode is CBC, which XORs the IV into the first block before enciphering, so this
    // nonzero IV must give another text than ECB under the same key.
    EXPECT_NE(one, textdes::encryptText(Key::fromBytes(key8, iv), QStringLiteral("same")).text);
}

TEST(ModesPaddingsPassphrasesTest, PassphraseKeysAndTheirStatuses)
{
    EXPECT_EQ(Key::fromPassphrase("secret", 12).status(), Status::KeyLength);
    textdes::PassphraseOptions none;
    none.iterations = 0;
    EXPECT_EQ(Key::fromPassphrase("secret", 8, none).status(), Status::IterationCount);
    // The key carries its fault as a status, and the operation passes it on.
    EXPECT_EQ(textdes::encryptText(Key::fromPassphrase("secret", 8, none), QStringLiteral("x")).status,
              Status::IterationCount);

    const Key passphrase = Key::fromPassphrase("secret");
    EXPECT_TRUE(passphrase.isPassphrase());
    // The defaults of fromPassphrase must keep matching the openssl command that made this text.
    // Its 24 bytes are the 8 of "Salted__", 8 of salt and one cipher block.
    EXPECT_EQ(textdes::decryptText(passphrase, opensslSalted).text, "Hello");
    // The salt is fixed in the text, so the wrong passphrase derives the same wrong key on each
    // run and the outcome does not vary.
    EXPECT_EQ(textdes::decryptText(Key::fromPassphrase("secrets"), opensslSalted).status, Status::BadPadding);
    EXPECT_EQ(textdes::decryptText(passphrase, QStringLiteral("8SoGNgjKSVI=")).status, Status::NotSalted);
    EXPECT_EQ(textdes::decryptText(passphrase, QString()).status, Status::EmptyCiphertext);
    EXPECT_EQ(textdes::decryptText(Key::fromBytes(key8, iv), opensslSalted).status, Status::PassphraseFormat);

    // A fresh salt each time, read back with the salt it carries.
    const textdes::TextResult first = textdes::encryptText(passphrase, QStringLiteral("Grüße"));
    const textdes::TextResult second = textdes::encryptText(passphrase, QStringLiteral("Grüße"));
    // Ten Base64 characters hold 60 of the 64 bits of "Salted__". The eleventh mixes the last four
    // with the first two bits of the salt, and so varies.
    ASSERT_TRUE(first.text.startsWith(QStringLiteral("U2FsdGVkX1")));
    EXPECT_NE(first.text, second.text);
    EXPECT_EQ(textdes::decryptText(passphrase, second.text).text, QStringLiteral("Grüße"));
}

using PassphraseFileTest = textdes::testing::FolderFixture;

// openssl enc writes passphrase files in binary unless told -a.
TEST_F(PassphraseFileTest, PassphraseFilesInBinaryToo)
{
    write(QStringLiteral("salted.bin"), QByteArray::fromBase64(opensslSalted.toLatin1()));
    EXPECT_EQ(textdes::decryptFile(Key::fromPassphrase("secret"), path(QStringLiteral("salted.bin"))).bytes,
              "Hello");
    const textdes::BytesResult keyed
        = textdes::decryptFile(Key::fromBytes(key8, iv), path(QStringLiteral("salted.bin")));
    // The header is recognised in raw bytes as well, so a plain key gets this status rather than a
    // bad decrypt.
    EXPECT_EQ(keyed.status, Status::PassphraseFormat);
    // One byte off the 24 leaves 7 after the header and salt, less than a block.
    write(QStringLiteral("cut.bin"), QByteArray::fromBase64(opensslSalted.toLatin1()).chopped(1));
    EXPECT_EQ(textdes::decryptFile(Key::fromPassphrase("secret"), path(QStringLiteral("cut.bin"))).status,
              Status::NotWholeBlocks);

    write(QStringLiteral("odd"), "seven b");
    const textdes::FileResult refused
        = textdes::encryptFile(Key::fromBytes(key8, iv), path(QStringLiteral("odd")),
                               path(QStringLiteral("out")), {Mode::CBC, Padding::None});
    EXPECT_EQ(refused.status, Status::PlaintextNotWholeBlocks);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out"))));
}

// Java's SunJCE provider, given the same bytes, writes the same ciphertext
// and reads ours.
struct JavaCase : textdes::testing::NamedRow<JavaCase> {
    const char* transformation;
    QByteArray key;
    // Whether the peer is given the IV; it has to agree with the mode in `options`.
    bool cbc;
    int length;
    Options options;
};

class JavaPeerTest : public ::testing::TestWithParam<JavaCase> {
protected:
    void SetUp() override
    {
#ifndef TEXTDES_JAVA
        // Skipping in SetUp keeps the test body from running, so java() is not reached with no
        // process to start.
        GTEST_SKIP() << "no JDK";
#endif
    }

    // Runs the peer once and returns its standard output untouched; callers compare it whole, so a
    // trailing line break would fail them. The checks are EXPECT because a fatal ASSERT returns
    // void, which a function with a result cannot do.
    static QByteArray java(const QStringList& arguments)
    {
        QProcess process;
#ifdef TEXTDES_JAVA
        process.start(QStringLiteral(TEXTDES_JAVA),
                      QStringList{QStringLiteral(TEXTDES_JAVA_PEER)} + arguments);
#else
        Q_UNUSED(arguments)
#endif
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
};

TEST_P(JavaPeerTest, WritesWhatWeWriteAndReadsIt)
{
    const JavaCase& row = GetParam();
    const QByteArray plaintext = randomBytes(row.length);
    // "-" holds the IV's place in ECB, so the later arguments keep their positions.
    const QString ivHex = row.cbc ? QString::fromLatin1(iv.toHex()) : QStringLiteral("-");
    const QStringList common
        = {QString::fromLatin1(row.transformation), QString::fromLatin1(row.key.toHex()), ivHex};
    const Key key = Key::fromBytes(row.key, iv);

    const textdes::TextResult ours = textdes::encryptBytes(key, plaintext, row.options);
    ASSERT_TRUE(ours) << ours.errorString.toStdString();
    const QByteArray theirs = java(QStringList{QStringLiteral("encrypt")} + common
                                   + QStringList{QString::fromLatin1(plaintext.toHex())});
    EXPECT_EQ(ours.text, QString::fromLatin1(theirs));
    // A failed decrypt would give no bytes and so fail here too, since every row's length is above
    // 0.
    EXPECT_EQ(textdes::decryptBytes(key, QString::fromLatin1(theirs), row.options).bytes.toHex(),
              plaintext.toHex());
    EXPECT_EQ(java(QStringList{QStringLiteral("decrypt")} + common + QStringList{ours.text}),
              plaintext.toHex());
}

// Lengths 21, 29 and 13 pad to 24, 32 and 16 bytes; 16 gains a full block, and 32 goes unpadded,
// so it has to be a multiple of 8. To Java, "DES" alone means ECB with PKCS5 padding.
const JavaCase javaCases[] = {
    {"DES", "DES", key8, false, 21, {Mode::ECB, Padding::PKCS5}},
    {"DES_ECB_PKCS5Padding", "DES/ECB/PKCS5Padding", key8, false, 16, {Mode::ECB, Padding::PKCS5}},
    {"DESede_ECB_PKCS5Padding", "DESede/ECB/PKCS5Padding", key24, false, 29, {Mode::ECB, Padding::PKCS5}},
    {"DES_CBC_NoPadding", "DES/CBC/NoPadding", key8, true, 32, {Mode::CBC, Padding::None}},
    {"DESede_CBC_PKCS5Padding", "DESede/CBC/PKCS5Padding", key24, true, 13, {}},
};

// GoogleTest takes letters, digits and underscores in these names, so each row has a name apart
// from its transformation, whose slashes would be refused.
INSTANTIATE_TEST_SUITE_P(Transformations, JavaPeerTest, ::testing::ValuesIn(javaCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
