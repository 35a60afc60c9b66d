// SPDX-License-Identifier: MIT
//
// The textdes tool against openssl enc with passphrases: the files each
// makes, the other reads, for every derivation; the key openssl derives,
// against --print-key; and passphrase files' lines as openssl reads them.
#include "tool/openssl_fixture.h"
#include "tool/tool_runner.h"

#include "support/named_row.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace textdes::testing;

// A key derivation as each names it: the tool's options and openssl enc's.
struct DerivationCase : NamedRow<DerivationCase> {
    std::string ours;
    std::string theirs;
};

// Passphrase files as openssl enc makes them (binary, or -a) and reads them,
// for each key derivation it offers: the tool given the same options reads
// and writes them.
class OpensslPassphraseTest : public OpensslRoundTripTest,
                              public ::testing::WithParamInterface<DerivationCase> {};

TEST_P(OpensslPassphraseTest, EachReadsWhatTheOtherWrites)
{
    const DerivationCase& row = GetParam();
    const QByteArray plaintext = randomBytes(1000);
    write(QStringLiteral("plain"), plaintext);
    write(QStringLiteral("pass"), "correct horse\n");
    const QStringList ours
        = words(row.ours) + QStringList{QStringLiteral("--pass-file"), path(QStringLiteral("pass"))};
    const QStringList theirs = words(row.theirs)
        + QStringList{QStringLiteral("-pass"), QStringLiteral("file:") + path(QStringLiteral("pass"))};

    for (const bool base64 : {false, true}) {
        SCOPED_TRACE(base64 ? "-a" : "binary");
        const QStringList form = base64 ? words("-a") : QStringList();
        const QByteArray file = opensslEnc(QStringList{QStringLiteral("-e")} + theirs + form, plaintext);
        ASSERT_TRUE(file.startsWith(base64 ? "U2FsdGVkX1" : "Salted__"));
        write(QStringLiteral("theirs.enc"), file);
        const Result opened = runTool(
            ours + QStringList{QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))}, {});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        EXPECT_EQ(opened.out, plaintext);
    }

    const Result sealed
        = runTool(ours
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    EXPECT_EQ(opensslEnc(QStringList{QStringLiteral("-d")} + theirs + words("-a -A"),
                         read(QStringLiteral("ours.enc"))),
              plaintext);
    // A fresh salt every time.
    runTool(ours
                + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                              path(QStringLiteral("again.enc"))},
            {});
    EXPECT_NE(read(QStringLiteral("again.enc")).left(24), read(QStringLiteral("ours.enc")).left(24));
}

const DerivationCase passphraseCases[] = {
    {"Pbkdf2", "", "-des-cbc -pbkdf2"},
    {"Pbkdf2ByItsOption", "--pbkdf2", "-des-cbc -pbkdf2"},
    {"Pbkdf2Iterations", "--iter 1000", "-des-cbc -pbkdf2 -iter 1000"},
    {"Pbkdf2TwoKeyEcb", "--cipher des-ede", "-des-ede -pbkdf2"},
    {"Pbkdf2ThreeKey", "--cipher des-ede3-cbc", "-des-ede3-cbc -pbkdf2"},
    {"Pbkdf2ThreeKeyNoPadding", "--cipher des-ede3-cbc --padding none --iter 7",
     "-des-ede3-cbc -pbkdf2 -iter 7 -nopad"},
    {"BytesToKeySha256", "--md sha256", "-des-cbc -md sha256"},
    {"BytesToKeyMd5", "--md md5", "-des-cbc -md md5"},
    {"BytesToKeyMd5ThreeKey", "--cipher des-ede3-cbc --md md5", "-des-ede3-cbc -md md5"},
};

INSTANTIATE_TEST_SUITE_P(Derivations, OpensslPassphraseTest, ::testing::ValuesIn(passphraseCases),
                         textdes::testing::caseName);

// The salt, key and IV openssl enc -P prints for each digest, derivation and
// salt form, against --print-key; and the ciphertext of a salt given, which
// is then openssl's byte for byte.
class OpensslPrintKeyTest : public OpensslRoundTripTest,
                            public ::testing::WithParamInterface<DerivationCase> {};

TEST_P(OpensslPrintKeyTest, PrintsTheKeyOpensslDerivesAndEncryptsWithIt)
{
    const DerivationCase& row = GetParam();
    const bool salted = row.theirs.find("-nosalt") == std::string::npos;
    const std::string salt = salted ? " -S 0011223344556677" : "";
    const QStringList theirs = words(row.theirs + salt + " -pass pass:pw");
    const QStringList ours = words(row.ours + (salted ? " --salt 0011223344556677" : "") + " --pass pw");

    const Result printed = runTool(ours + QStringList{QStringLiteral("--print-key")}, {});
    EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.out, opensslEnc(QStringList{QStringLiteral("-e"), QStringLiteral("-P")} + theirs));

    const QByteArray plaintext = randomBytes(100);
    write(QStringLiteral("plain"), plaintext);
    const Result sealed
        = runTool(ours
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    // OpenSSL 3.0 writes no header for a salt given by -S; the tool always does.
    const QByteArray header = QByteArray("Salted__") + QByteArray::fromHex("0011223344556677");
    QByteArray expected = opensslEnc(QStringList{QStringLiteral("-e")} + theirs, plaintext);
    if (salted && !expected.startsWith("Salted__"))
        expected.prepend(header);
    EXPECT_EQ(QByteArray::fromBase64(read(QStringLiteral("ours.enc"))).toHex(), expected.toHex());
    const Result opened
        = runTool(words(row.ours)
                      + QStringList{QStringLiteral("--pass"), QStringLiteral("pw"),
                                    QStringLiteral("decrypt-file"), path(QStringLiteral("ours.enc"))},
                  {});
    EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
    EXPECT_EQ(opened.out, plaintext);
}

const DerivationCase derivationCases[] = {
    {"Pbkdf2Md5", "--pbkdf2 --md md5", "-des-cbc -pbkdf2 -md md5"},
    {"Pbkdf2Sha1", "--pbkdf2 --md sha1", "-des-cbc -pbkdf2 -md sha1"},
    {"Pbkdf2Sha224", "--pbkdf2 --md sha224", "-des-cbc -pbkdf2 -md sha224"},
    {"Pbkdf2Sha256ThreeKey", "--cipher des-ede3-cbc", "-des-ede3-cbc -pbkdf2"},
    {"Pbkdf2Sha384", "--iter 1000 --md sha384", "-des-cbc -pbkdf2 -iter 1000 -md sha384"},
    {"Pbkdf2Sha512TwoKey", "--cipher des-ede-cbc --pbkdf2 --md sha512", "-des-ede-cbc -pbkdf2 -md sha512"},
    {"Pbkdf2NoSalt", "--pbkdf2 --nosalt", "-des-cbc -pbkdf2 -nosalt"},
    {"BytesToKeySha1", "--md sha1", "-des-cbc -md sha1"},
    {"BytesToKeySha512ThreeKey", "--cipher des-ede3-cbc --md sha512", "-des-ede3-cbc -md sha512"},
    {"BytesToKeyMd5NoSalt", "--md md5 --nosalt", "-des-cbc -md md5 -nosalt"},
    {"BytesToKeySha1EcbHasNoIv", "--cipher des-ecb --md sha1", "-des-ecb -md sha1"},
};

INSTANTIATE_TEST_SUITE_P(Derivations, OpensslPrintKeyTest, ::testing::ValuesIn(derivationCases),
                         textdes::testing::caseName);

// A passphrase file's line as openssl enc -pass file: reads it: a "\r" and a
// byte-order mark are part of the passphrase, both ways; a bad decrypt with
// such a file says so, as the passphrase typed without them is another.
TEST_F(OpensslRoundTripTest, PassphraseFilesWithACarriageReturnOrAByteOrderMark)
{
    const QByteArray plaintext = randomBytes(100);
    write(QStringLiteral("plain"), plaintext);
    const QString pass = path(QStringLiteral("pass"));
    const QStringList theirs = words("-des-cbc -pbkdf2 -a -A")
        + QStringList{QStringLiteral("-pass"), QStringLiteral("file:") + pass};
    for (const QByteArray& line : {QByteArray("pw\r\n"), QByteArray("\xEF\xBB\xBFpw\n")}) {
        SCOPED_TRACE(line.toHex().toStdString());
        write(QStringLiteral("pass"), line);
        write(QStringLiteral("theirs.enc"),
              opensslEnc(QStringList{QStringLiteral("-e")} + theirs, plaintext));
        const Result opened = runTool({QStringLiteral("--pass-file"), pass, QStringLiteral("decrypt-file"),
                                       path(QStringLiteral("theirs.enc"))},
                                      {});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        EXPECT_EQ(opened.out, plaintext);

        const Result sealed = runTool({QStringLiteral("--pass-file"), pass, QStringLiteral("encrypt-file"),
                                       path(QStringLiteral("plain")), path(QStringLiteral("ours.enc"))},
                                      {});
        ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
        EXPECT_EQ(opensslEnc(QStringList{QStringLiteral("-d")} + theirs, read(QStringLiteral("ours.enc"))),
                  plaintext);
    }

    // Made with "pw" alone, opened with a file whose line holds more. (On
    // Windows openssl and the tool drop the "\r" of a "\r\n", as text mode does.)
    struct Wrong {
        QByteArray line;
        const char* held;
    };
    const Wrong wrongs[] = {
        {"\xEF\xBB\xBFpw\n", "a byte-order mark"},
#ifndef Q_OS_WIN
        {"pw\r\n", "a \"\\r\""},
#endif
    };
    // A fixed salt and plaintext: with random ones, one wrong key in 256
    // gives well-formed padding by chance. Checked to give bad padding here.
    // OpenSSL 3 writes no "Salted__" header for a salt given by -S: it is
    // put in front here, as openssl writes it for a salt of its own.
    write(QStringLiteral("theirs.enc"),
          (QByteArray("Salted__") + QByteArray::fromHex("0123456789abcdef")
           + opensslEnc(words("-e -des-cbc -pbkdf2 -S 0123456789abcdef -pass pass:pw"),
                        QByteArray("made with the passphrase alone")))
              .toBase64());
    for (const Wrong& wrong : wrongs) {
        write(QStringLiteral("pass"), wrong.line);
        const Result opened = runTool({QStringLiteral("--pass-file"), pass, QStringLiteral("decrypt-file"),
                                       path(QStringLiteral("theirs.enc"))},
                                      {});
        EXPECT_EQ(opened.status, 1);
        EXPECT_EQ(opened.err.toStdString(),
                  said("bad decrypt: wrong passphrase, --pbkdf2, --iter or --md other than when it was made, "
                       "or damaged ciphertext; the passphrase file's line holds "
                       + std::string(wrong.held)
                       + ", part of the passphrase as openssl enc -pass file: reads it too"));
    }
}

} // namespace
