// SPDX-License-Identifier: MIT
//
// The textdes tool against openssl enc: the ciphertexts each writes for
// every mode, padding, key count and encoding, the other reads; texts, files
// and hex keys both ways; its binary form given to decrypt, a wrong key that
// passes the padding check; and identify on openssl's ciphertexts, as a
// table and as JSON.
#include "tool/openssl_fixture.h"
#include "tool/tool_runner.h"

#include "support/named_row.h"
#include "support/table_test.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using namespace textdes::testing;

// Every mode, padding and key count openssl enc offers, both ways: the
// ciphertext each writes, the other reads. Zero and bit padding, which
// openssl lacks, go through its -nopad with the padded bytes spelt out.
struct PeerCase : textdes::testing::NamedRow<PeerCase> {
    std::string ours;     // the tool's options
    std::string theirs;   // openssl enc's
    std::string appended; // the padding openssl -nopad is given, in hex
};

class OpensslModesTest : public OpensslRoundTripTest, public ::testing::WithParamInterface<PeerCase> {};

const std::string key16 = "00112233445566778899aabbccddeeff";
const std::string key24 = "0123456789abcdeffedcba987654321089abcdef01234567";

TEST_P(OpensslModesTest, EachReadsWhatTheOtherWrites)
{
    const PeerCase& row = GetParam();
    // 24 bytes: whole blocks, as no padding needs.
    const QByteArray plaintext = randomBytes(24);
    write(QStringLiteral("plain"), plaintext);
    // ECB takes no IV: the tool warns of one given.
    const bool cbc = row.theirs.find("-cbc") != std::string::npos;
    const QStringList ours = words(row.ours + (cbc ? " --iv-hex " + ivHex : std::string()));
    const QStringList theirs = words(row.theirs) + words("-a -A -iv " + ivHex);
    // ISO 10126's bytes before the count are random ("x" in the row): openssl
    // is given some, and of the tool's only the count is known.
    const bool random = row.appended.find('x') != std::string::npos;
    std::string appended = row.appended;
    std::replace(appended.begin(), appended.end(), 'x', 'a');
    const QByteArray padding = QByteArray::fromHex(QByteArray::fromStdString(appended));

    const Result sealed
        = runTool(ours
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    const QByteArray padded
        = opensslEnc(QStringList{QStringLiteral("-d")} + theirs, read(QStringLiteral("ours.enc")));
    if (random) {
        EXPECT_EQ(padded.left(plaintext.size()).toHex(), plaintext.toHex());
        EXPECT_EQ(padded.size(), plaintext.size() + padding.size());
        EXPECT_EQ(padded.right(1).toHex(), padding.right(1).toHex());
    } else {
        EXPECT_EQ(padded.toHex(), (plaintext + padding).toHex());
    }

    const QByteArray ciphertext = opensslEnc(QStringList{QStringLiteral("-e")} + theirs, plaintext + padding);
    write(QStringLiteral("theirs.enc"), ciphertext);
    const Result opened
        = runTool(ours + QStringList{QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))}, {});
    EXPECT_TRUE(opened.err.isEmpty()) << opened.err.toStdString();
    EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
    EXPECT_EQ(opened.out.toHex(), plaintext.toHex());
}

const PeerCase peerCases[] = {
    {"DesCbc", "--key-hex " + keyHex, "-des-cbc -K " + keyHex, ""},
    {"DesCbcNoPadding", "--padding none --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex, ""},
    {"DesEcb", "--cipher des-ecb --key-hex " + keyHex, "-des-ecb -K " + keyHex, ""},
    {"DesEcbNoPadding", "--mode ecb --padding none --key-hex " + keyHex, "-des-ecb -nopad -K " + keyHex, ""},
    {"TwoKeyCbc", "--cipher des-ede-cbc --key-hex " + key16, "-des-ede-cbc -K " + key16, ""},
    {"TwoKeyCbcNoPadding", "--padding none --key-hex " + key16, "-des-ede-cbc -nopad -K " + key16, ""},
    {"TwoKeyEcb", "--cipher des-ede --key-hex " + key16, "-des-ede -K " + key16, ""},
    {"TwoKeyEcbNoPadding", "--cipher des-ede --padding none --key-hex " + key16,
     "-des-ede -nopad -K " + key16, ""},
    {"ThreeKeyCbc", "--cipher des-ede3-cbc --key-hex " + key24, "-des-ede3-cbc -K " + key24, ""},
    {"ThreeKeyCbcNoPadding", "--padding none --key-hex " + key24, "-des-ede3-cbc -nopad -K " + key24, ""},
    {"ThreeKeyEcb", "--cipher des-ede3-ecb --key-hex " + key24, "-des-ede3-ecb -K " + key24, ""},
    {"ThreeKeyEcbNoPadding", "--cipher des-ede3 --padding none --key-hex " + key24,
     "-des-ede3 -nopad -K " + key24, ""},
    // Zero padding adds nothing to whole blocks, as .NET's PaddingMode.Zeros and PHP.
    {"DesCbcZeroPadding", "--padding zero --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex, ""},
    {"DesCbcX923", "--padding x923 --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex, "0000000000000008"},
    {"ThreeKeyEcbX923", "--cipher des-ede3 --padding x923 --key-hex " + key24, "-des-ede3 -nopad -K " + key24,
     "0000000000000008"},
    {"DesCbcIso10126", "--padding iso10126 --key-hex " + keyHex, "-des-cbc -nopad -K " + keyHex,
     "xxxxxxxxxxxxxx08"},
    {"DesEcbBitPadding", "--mode ecb --padding bit --key-hex " + keyHex, "-des-ecb -nopad -K " + keyHex,
     "8000000000000000"},
    {"ThreeKeyCbcBitPadding", "--padding bit --key-hex " + key24, "-des-ede3-cbc -nopad -K " + key24,
     "8000000000000000"},
};

INSTANTIATE_TEST_SUITE_P(Ciphers, OpensslModesTest, ::testing::ValuesIn(peerCases),
                         textdes::testing::caseName);

// Each encoding as its peer writes it: openssl enc with and without -a and
// -A, and openssl's bytes in hex (as xxd -p writes them, in lines of 60) and
// in URL-safe Base64 (as Python's base64.urlsafe_b64encode, with "=" and
// without). The tool writes what the peer writes, and reads it back.
struct EncodingCase : textdes::testing::NamedRow<EncodingCase> {
    std::string ours;
    std::string theirs;                        // openssl enc's options for its form
    QByteArray (*form)(const QByteArray&);     // what the tool writes, of openssl's bytes
    QByteArray (*peerForm)(const QByteArray&); // a form the tool reads, of the same
};

QByteArray asItIs(const QByteArray& bytes)
{
    return bytes;
}

// openssl -a's lines as the tool writes them on every system: openssl.exe
// ends them with "\r\n" on Windows, in text mode (and the tool reads that too).
QByteArray lineFeeds(const QByteArray& bytes)
{
    QByteArray lines = bytes;
    return lines.replace("\r\n", "\n");
}

QByteArray lowerHex(const QByteArray& bytes)
{
    return bytes.toHex();
}

// xxd -p: lines of 60 digits, each ended by a line break.
QByteArray xxdHex(const QByteArray& bytes)
{
    const QByteArray hex = bytes.toHex().toUpper();
    QByteArray lines;
    for (int i = 0; i < hex.size(); i += 60)
        lines += hex.mid(i, 60) + '\n';
    return lines;
}

QByteArray urlSafe(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray urlSafeWithEquals(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding);
}

class OpensslEncodingTest : public OpensslRoundTripTest,
                            public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(OpensslEncodingTest, WritesWhatThePeerWritesAndReadsIt)
{
    const EncodingCase& row = GetParam();
    // 100 bytes: more than one line of Base64 (-a) and of xxd -p.
    const QByteArray plaintext = randomBytes(100);
    write(QStringLiteral("plain"), plaintext);
    const QStringList key = words("--key-hex " + keyHex + " --iv-hex " + ivHex);
    const QByteArray theirs
        = opensslEnc(words("-e -des-cbc -K " + keyHex + " -iv " + ivHex + " " + row.theirs), plaintext);

    const Result sealed
        = runTool(key + words(row.ours)
                      + QStringList{QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                                    path(QStringLiteral("ours.enc"))},
                  {});
    ASSERT_EQ(sealed.status, 0) << sealed.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("ours.enc")), row.form(theirs));

    for (const QByteArray& given : {row.form(theirs), row.peerForm(theirs)}) {
        write(QStringLiteral("theirs.enc"), given);
        const Result opened
            = runTool(key + words(row.ours)
                          + QStringList{QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))},
                      {});
        EXPECT_EQ(opened.status, 0) << opened.err.toStdString();
        EXPECT_EQ(opened.out, plaintext);
    }
}

const EncodingCase encodingCases[] = {
    {"Base64OneLine", "", "-a -A", asItIs, asItIs},
    {"Base64OneLineByOpensslsFlags", "-a -A", "-a -A", asItIs, asItIs},
    {"Base64Lines", "-a", "-a", lineFeeds, asItIs},
    {"Base64LinesByName", "--format base64-lines", "-a", lineFeeds, asItIs},
    {"Raw", "--format raw", "", asItIs, asItIs},
    {"Hex", "--format hex", "", lowerHex, xxdHex},
    {"Base64Url", "--format base64url", "", urlSafe, urlSafeWithEquals},
};

INSTANTIATE_TEST_SUITE_P(Encodings, OpensslEncodingTest, ::testing::ValuesIn(encodingCases),
                         textdes::testing::caseName);

TEST_F(OpensslRoundTripTest, Texts)
{
    for (const QByteArray& text : {QByteArray("Grüße, über DES-CBC"), QByteArray()}) {
        const Result ours = runTool({QStringLiteral("encrypt"), QString::fromUtf8(text)}, keyAndIv);
        EXPECT_EQ(openssl({QStringLiteral("-d")}, ours.out), text);

        const Result back
            = runTool({QStringLiteral("decrypt")}, keyAndIv, openssl({QStringLiteral("-e")}, text));
        EXPECT_EQ(back.status, 0) << back.err.toStdString();
        EXPECT_EQ(back.out, text);
    }
}

TEST_F(OpensslRoundTripTest, FilesOfRandomBytesAndTheEmptyFile)
{
    for (const int size : {5000, 0}) {
        const QByteArray bytes = randomBytes(size);
        write(QStringLiteral("plain"), bytes);

        EXPECT_EQ(runTool({QStringLiteral("encrypt-file"), path(QStringLiteral("plain")),
                           path(QStringLiteral("ours.enc"))},
                          keyAndIv)
                      .status,
                  0);
        openssl({QStringLiteral("-d"), QStringLiteral("-in"), path(QStringLiteral("ours.enc")),
                 QStringLiteral("-out"), path(QStringLiteral("theirs.dec"))});
        EXPECT_EQ(read(QStringLiteral("theirs.dec")), bytes);

        openssl({QStringLiteral("-e"), QStringLiteral("-in"), path(QStringLiteral("plain")),
                 QStringLiteral("-out"), path(QStringLiteral("theirs.enc"))});
        const Result back
            = runTool({QStringLiteral("decrypt-file"), path(QStringLiteral("theirs.enc"))}, keyAndIv);
        EXPECT_EQ(back.status, 0) << back.err.toStdString();
        EXPECT_EQ(back.out, bytes);
    }
}

// What openssl enc writes without -a is bytes: decrypt says so and points
// to --format raw, which then reads it.
TEST_F(OpensslRoundTripTest, BinaryCiphertextsAreToldAsBytes)
{
    const QByteArray text("Grüße, in openssl's binary form");
    const QByteArray binary
        = opensslEnc({QStringLiteral("-des-cbc"), QStringLiteral("-K"), QString::fromStdString(keyHex),
                      QStringLiteral("-iv"), QString::fromStdString(ivHex)},
                     text);
    ASSERT_EQ(binary.size(), 40);

    const Result told = runTool({QStringLiteral("decrypt")}, keyAndIv, binary);
    EXPECT_EQ(told.status, 1);
    EXPECT_TRUE(
        told.err.contains("this is bytes, not text (as openssl enc writes without -a): give --format raw"))
        << told.err.toStdString();
    const Result raw = runTool({QStringLiteral("--format"), QStringLiteral("raw"), QStringLiteral("decrypt")},
                               keyAndIv, binary);
    EXPECT_EQ(raw.status, 0) << raw.err.toStdString();
    EXPECT_EQ(raw.out, text);
}

// A wrong key passes the padding check about once in 256: openssl takes
// "ggemoena" for the table's "Hello" without a bad decrypt, and the tool
// names the wrong key where the plaintext is no text.
TEST_F(OpensslRoundTripTest, AWrongKeyThatPassesThePaddingCheck)
{
    const QByteArray wrongKey("ggemoena");
    const QByteArray theirs = openssl({QStringLiteral("-d")}, "8SoGNgjKSVI=\n", QStringLiteral("-des-cbc"),
                                      wrongKey.toHex().toStdString());
    EXPECT_EQ(theirs.toHex(), QByteArray("4255fdcd312c9a"));

    const Result ours = runTool({QStringLiteral("--key"), QString::fromLatin1(wrongKey),
                                 QStringLiteral("decrypt"), QStringLiteral("8SoGNgjKSVI=")},
                                keyAndIv);
    EXPECT_EQ(ours.status, 1);
    EXPECT_TRUE(ours.err.contains("wrong key or IV")) << ours.err.toStdString();
}

// Hex keys are the bytes openssl's -K takes, for each of its three ciphers.
TEST_F(OpensslRoundTripTest, HexKeysForEachCipher)
{
    const QByteArray bytes = randomBytes(1000);
    write(QStringLiteral("plain"), bytes);
    const std::pair<const char*, std::string> ciphers[] = {
        {"-des-cbc", keyHex},
        {"-des-ede-cbc", "00112233445566778899aabbccddeeff"},
        {"-des-ede3-cbc", "0123456789abcdeffedcba987654321089abcdef01234567"},
    };
    for (const auto& [cipher, key] : ciphers) {
        SCOPED_TRACE(cipher);
        const Result ours
            = runTool({QStringLiteral("--key-hex"), QString::fromStdString(key), QStringLiteral("--iv-hex"),
                       QString::fromStdString(ivHex), QStringLiteral("encrypt-file"),
                       path(QStringLiteral("plain")), path(QStringLiteral("ours.enc"))},
                      {});
        ASSERT_EQ(ours.status, 0) << ours.err.toStdString();
        EXPECT_EQ(openssl({QStringLiteral("-d")}, read(QStringLiteral("ours.enc")),
                          QString::fromLatin1(cipher), key),
                  bytes);
    }
}

// identify on ciphertexts openssl enc made: the dialect it names, and the
// command it prints decrypting them.
struct IdentifyCase : textdes::testing::NamedRow<IdentifyCase> {
    std::string openssl;  // how openssl enc encrypted
    std::string identify; // the key material given to identify
    int status;
    std::string dialect; // in the best candidate's row
    std::string json;    // some of the best's words in --json, KEY=VALUE (null: JSON's null)
};

class IdentifyTest : public OpensslRoundTripTest, public ::testing::WithParamInterface<IdentifyCase> {};

const std::string identifyKey = "0123456789abcdeffedcba987654321089abcdef01234567";

TEST_P(IdentifyTest, NamesTheDialectAndTheCommandThatDecrypts)
{
    const IdentifyCase& row = GetParam();
    const QByteArray plaintext = "The quick brown fox jumps over the lazy dog";
    const QByteArray ciphertext
        = opensslEnc(QStringList{QStringLiteral("-e")} + words(row.openssl), plaintext);
    const Result found = runTool(words(row.identify) + words("identify -"), {}, ciphertext);
    EXPECT_EQ(found.status, row.status) << found.out.toStdString() << found.err.toStdString();
    if (row.status != 0) {
        EXPECT_EQ(found.err.toStdString(),
                  said("no dialect decrypts this ciphertext with this key material"));
        return;
    }
    const QStringList lines = QString::fromUtf8(found.out).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4) << found.out.toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromStdString(row.dialect))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(plaintext.left(40)) + QStringLiteral("...")))
        << lines[1].toStdString();

    const QString prefix = QStringLiteral("decrypt with: ") + QString::fromStdString(name) + QLatin1Char(' ');
    const auto command = std::find_if(lines.begin(), lines.end(),
                                      [&](const QString& line) { return line.startsWith(prefix); });
    ASSERT_NE(command, lines.end()) << found.out.toStdString();
    QStringList arguments = command->mid(prefix.size()).split(QLatin1Char(' '));
    arguments.removeLast(); // "decrypt", which goes after the key
    // The passphrase is printed as PASSPHRASE, the key and IV as the dialect's bytes.
    arguments.replaceInStrings(QStringLiteral("PASSPHRASE"), words(row.identify).value(1));
    const Result decrypted = runTool(arguments + words("decrypt -"), {}, ciphertext);
    EXPECT_EQ(decrypted.status, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                   << decrypted.err.toStdString();
    EXPECT_EQ(decrypted.out, plaintext);
}

// A JSON value as the rows write it.
QString textOf(const QJsonValue& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toInt());
    return value.toString();
}

// --json: the same candidates as words a script reads, every key in every
// candidate, the commands the table prints, and those commands decrypting:
// the textdes one run as the tool, the openssl one by the shell.
TEST_P(IdentifyTest, JsonHasTheSameCandidatesAndCommandsThatDecrypt)
{
    const IdentifyCase& row = GetParam();
    const QByteArray plaintext = "The quick brown fox jumps over the lazy dog";
    const QByteArray ciphertext
        = opensslEnc(QStringList{QStringLiteral("-e")} + words(row.openssl), plaintext);
    const Result found = runTool(words(row.identify) + words("--json identify -"), {}, ciphertext);
    EXPECT_EQ(found.status, row.status) << found.out.toStdString() << found.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(found.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << found.out.toStdString();
    EXPECT_EQ(document.object().value(QStringLiteral("version")), QJsonValue(1));
    const QJsonArray candidates = document.object().value(QStringLiteral("candidates")).toArray();
    if (row.status != 0) {
        EXPECT_TRUE(document.object().value(QStringLiteral("candidates")).isArray());
        EXPECT_TRUE(candidates.isEmpty()) << found.out.toStdString();
        EXPECT_EQ(found.err.toStdString(),
                  said("no dialect decrypts this ciphertext with this key material"));
        return;
    }
    ASSERT_FALSE(candidates.isEmpty());
    const QStringList keys = words("cipher derivation digest encoding framing iterations iv keyForm keySize "
                                   "likely mode openssl padding preview score textdes");
    for (const QJsonValue& candidate : candidates)
        EXPECT_EQ(candidate.toObject().keys(), keys);
    const QJsonObject best = candidates.first().toObject();
    for (const QString& field : words(row.json)) {
        const QString key = field.section(QLatin1Char('='), 0, 0);
        EXPECT_EQ(textOf(best.value(key)), field.section(QLatin1Char('='), 1)) << key.toStdString();
    }
    EXPECT_EQ(best.value(QStringLiteral("preview")).toString(),
              QString::fromUtf8(plaintext.left(40)) + QStringLiteral("..."));

    const QString table
        = QString::fromUtf8(runTool(words(row.identify) + words("identify -"), {}, ciphertext).out);
    const QString textdes = best.value(QStringLiteral("textdes")).toString();
    const QString openssl = best.value(QStringLiteral("openssl")).toString();
    EXPECT_TRUE(table.contains(QStringLiteral("decrypt with: ") + textdes + QLatin1Char('\n')))
        << textdes.toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("openssl:      ") + openssl + QLatin1Char('\n')))
        << openssl.toStdString();

    QStringList arguments = textdes.split(QLatin1Char(' '));
    ASSERT_EQ(arguments.takeFirst().toStdString(), name);
    ASSERT_EQ(arguments.takeLast(), QStringLiteral("decrypt"));
    const QString passphrase = words(row.identify).value(1);
    arguments.replaceInStrings(QStringLiteral("PASSPHRASE"), passphrase);
    const Result decrypted = runTool(arguments + words("decrypt -"), {}, ciphertext);
    EXPECT_EQ(decrypted.out, plaintext) << textdes.toStdString() << ": " << decrypted.err.toStdString();

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sh to run " << openssl.toStdString();
    const Result ran = run(
        shell, {QStringLiteral("-c"), QString(openssl).replace(QStringLiteral("PASSPHRASE"), passphrase)}, {},
        ciphertext);
    EXPECT_EQ(ran.out, plaintext) << openssl.toStdString() << ": " << ran.err.toStdString();
}

const IdentifyCase identifyCases[] = {
    {"RawKeyInLinesOfBase64", "-des-ede3-cbc -a -K " + identifyKey + " -iv " + ivHex,
     "--key-hex " + identifyKey + " --iv-hex " + ivHex, 0, "3DES3-CBC, PKCS#5, key bytes, IV given",
     "encoding=base64-lines framing=plain cipher=des-ede3-cbc keySize=24 mode=cbc padding=pkcs5 "
     "keyForm=bytes "
     "iv=given derivation=null digest=null iterations=null likely=true"},
    {"RawKeyBinaryEcb", "-des-ecb -K " + keyHex, "--key-hex " + keyHex, 0, "raw, DES-ECB, PKCS#5, key bytes",
     "encoding=raw cipher=des-ecb keySize=8 mode=ecb keyForm=bytes iv=none"},
    // A passphrase of one letter, which the printed commands show as PASSPHRASE alone.
    {"Pbkdf2", "-des-ede3-cbc -pbkdf2 -a -pass pass:e", "--pass e", 0,
     "Salted__, 3DES3-CBC, PKCS#5, PBKDF2 SHA-256 10000",
     "framing=salted cipher=des-ede3-cbc keyForm=passphrase iv=derived derivation=pbkdf2 digest=sha256 "
     "iterations=10000"},
    {"BytesToKeyMd5", "-des-cbc -md md5 -pass pass:secret", "--pass secret", 0,
     "raw, Salted__, DES-CBC, PKCS#5, EVP_BytesToKey MD5",
     "encoding=raw framing=salted cipher=des-cbc derivation=evp-bytes-to-key digest=md5 iterations=null"},
    // A password hashed to a DES key as .NET and PHP code does: the first 8
    // bytes of MD5("net-md5-key"), printf %s net-md5-key | openssl md5.
    {"Md5CutKey", "-des-ecb -a -A -K 6731970b205dd98e", "--key net-md5-key", 0,
     "base64, DES-ECB, PKCS#5, MD5 of the key cut to 8",
     "encoding=base64 cipher=des-ecb keySize=8 keyForm=md5-cut iv=none derivation=null"},
    {"WrongKey", "-des-cbc -a -K " + keyHex + " -iv " + ivHex, "--key-hex 1032547698badcfe --iv-hex " + ivHex,
     1, "", ""},
    {"WrongPassphrase", "-des-cbc -pbkdf2 -a -pass pass:secret", "--pass secrets", 1, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Makers, IdentifyTest, ::testing::ValuesIn(identifyCases),
                         textdes::testing::caseName);

} // namespace
