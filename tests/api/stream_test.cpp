// SPDX-License-Identifier: MIT
//
// encryptStream and decryptStream against OpenSSL's libcrypto, across the
// borders of their pieces; a bad decrypt told at the end, after all but the
// last block went out; a pipe as input; a passphrase's two forms.
#include <textdes/textdes.h>

#include "support/named_row.h"
#include "support/openssl_oracle.h"
#include "support/qt_printing.h"
#include "support/table_test.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using textdes::ByteVector;
using textdes::Key;
using textdes::Status;
using textdes::testing::OpenSslPadding;

ByteVector vectorOf(const QByteArray& bytes)
{
    return ByteVector(bytes.cbegin(), bytes.cend());
}

QByteArray arrayOf(const ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray randomBytes(int size)
{
    std::mt19937 random(static_cast<unsigned>(size));
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// A device's results through a stream function, from `input` in memory.
struct Streamed {
    textdes::FileResult result;
    QByteArray output;
};

template <typename Function>
Streamed streamed(Function function, const Key& key, const QByteArray& input,
                  const textdes::Options& options = {})
{
    QByteArray source = input;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray target;
    QBuffer out(&target);
    out.open(QIODevice::WriteOnly);
    const textdes::FileResult result = function(key, in, out, options, textdes::FileOptions());
    return {result, target};
}

const auto encryptStream = [](auto&&... arguments) { return textdes::encryptStream(arguments...); };
const auto decryptStream = [](auto&&... arguments) { return textdes::decryptStream(arguments...); };

// The pieces are 1.5 MiB of plaintext when encrypting and 2 MiB of text
// when decrypting; sizes on both sides of those borders.
struct StreamCase : textdes::testing::NamedRow<StreamCase> {
    int size;
    bool cbc;
    QByteArray key;
};

constexpr int piece = 3 << 19;

const StreamCase streamCases[] = {
    {"Empty", 0, true, "8bytekey"},
    {"OneByte", 1, true, "8bytekey"},
    {"OneBlock", 8, true, "8bytekey"},
    {"PieceLessOne", piece - 1, true, "8bytekey"},
    {"Piece", piece, true, "8bytekey"},
    {"PiecePlusOne", piece + 1, true, "8bytekey"},
    {"TextPiecePlusOne", (2 << 20) / 4 * 3 + 1, true, "8bytekey"},
    {"ThreePiecesTripleDes", 3 * piece + 5, true, "0123456789abcdefghijklmn"},
    {"TwoPiecesEcb", 2 * piece + 3, false, "8bytekey"},
};

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, MatchesOpenSslBothWays)
{
    const StreamCase& c = GetParam();
    const QByteArray plaintext = randomBytes(c.size);
    const Key key = Key::fromBytes(c.key, "initvect");
    const textdes::Options options{c.cbc ? textdes::Mode::CBC : textdes::Mode::ECB, textdes::Padding::PKCS5};
    const ByteVector ciphertext = textdes::testing::opensslCipher(
        true, c.cbc, OpenSslPadding::Pkcs5, vectorOf(c.key), vectorOf("initvect"), vectorOf(plaintext));

    const Streamed encrypted = streamed(encryptStream, key, plaintext, options);
    ASSERT_TRUE(encrypted.result) << encrypted.result.errorString.toStdString();
    EXPECT_EQ(encrypted.output, arrayOf(textdes::testing::opensslBase64(ciphertext)));

    // In lines of 64, as `openssl enc -a` writes them.
    const Streamed decrypted
        = streamed(decryptStream, key, arrayOf(textdes::testing::opensslBase64Lines(ciphertext)), options);
    ASSERT_TRUE(decrypted.result) << decrypted.result.errorString.toStdString();
    EXPECT_EQ(decrypted.output, plaintext);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StreamTest, ::testing::ValuesIn(streamCases), textdes::testing::caseName);

const Key key = Key::fromText(QStringLiteral("8bytekey"), QStringLiteral("initvect"));

// The plaintext goes out as it is deciphered; what is wrong is told at the
// end, when all but the last block has gone, and the caller discards it.
TEST(StreamFailureTest, ToldAtTheEndAfterAllButTheLastBlock)
{
    const QByteArray plaintext = randomBytes(3 * piece);
    const QByteArray text = textdes::encryptBytes(key, plaintext).text.toLatin1();

    const Streamed wrongKey = streamed(
        decryptStream, Key::fromText(QStringLiteral("8bytekez"), QStringLiteral("initvect")), text);
    EXPECT_EQ(wrongKey.result.status, Status::BadPadding);
    EXPECT_EQ(wrongKey.result.side, textdes::Side::None);
    EXPECT_EQ(wrongKey.output.size(), plaintext.size()); // the ciphertext's bytes less the last block

    const Streamed cut = streamed(decryptStream, key, text.left(text.size() - 5));
    EXPECT_EQ(cut.result.status, Status::NotBase64);
    const Streamed empty = streamed(decryptStream, key, " \r\n");
    EXPECT_EQ(empty.result.status, Status::EmptyCiphertext);
    EXPECT_TRUE(empty.output.isEmpty());

    // An output that takes nothing fails on the output's side.
    QByteArray source = plaintext;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray target;
    QBuffer out(&target);
    out.open(QIODevice::ReadOnly);
    const textdes::FileResult unwritable = textdes::encryptStream(key, in, out);
    EXPECT_EQ(unwritable.status, Status::OutputNotWritable);
    EXPECT_EQ(unwritable.side, textdes::Side::Output);
    EXPECT_TRUE(unwritable.errorString.startsWith(QStringLiteral("cannot write the output: ")));
}

// A passphrase's salt comes first, in the Base64 form and in OpenSSL's
// binary one alike.
TEST(StreamPassphraseTest, ReadsBothForms)
{
    const Key passphrase = Key::fromPassphrase("secret");
    const QByteArray plaintext = randomBytes(piece + 100);
    const Streamed encrypted = streamed(encryptStream, passphrase, plaintext);
    ASSERT_TRUE(encrypted.result);
    EXPECT_TRUE(encrypted.output.startsWith("U2FsdGVkX1"));
    EXPECT_EQ(textdes::decryptBytes(passphrase, QString::fromLatin1(encrypted.output)).bytes, plaintext);
    for (const QByteArray& form : {encrypted.output, QByteArray::fromBase64(encrypted.output)}) {
        const Streamed decrypted = streamed(decryptStream, passphrase, form);
        ASSERT_TRUE(decrypted.result) << decrypted.result.errorString.toStdString();
        EXPECT_EQ(decrypted.output, plaintext);
    }
    EXPECT_EQ(streamed(decryptStream, passphrase, "8SoGNgjKSVI=").result.status, Status::NotSalted);
    EXPECT_EQ(streamed(decryptStream, key, encrypted.output).result.status, Status::PassphraseFormat);
}

#ifdef Q_OS_UNIX

// A pipe has no size and gives its bytes as the writer sends them.
TEST(StreamPipeTest, ReadsAPipeToItsEnd)
{
    const QByteArray plaintext = randomBytes(piece + 12345);
    const QByteArray text = textdes::encryptBytes(key, plaintext).text.toLatin1();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        for (qsizetype at = 0; at < text.size(); at += 4000)
            [[maybe_unused]] const auto sent
                = ::write(ends[1], text.constData() + at,
                          static_cast<size_t>(std::min<qsizetype>(4000, text.size() - at)));
        ::close(ends[1]);
    });
    QFile in;
    ASSERT_TRUE(in.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QByteArray target;
    QBuffer out(&target);
    out.open(QIODevice::WriteOnly);
    qint64 lastTotal = 0;
    const textdes::FileResult result = textdes::decryptStream(key, in, out, {}, {[&](qint64, qint64 total) {
                                                                  lastTotal = total;
                                                                  return true;
                                                              }});
    writer.join();
    ASSERT_TRUE(result) << result.errorString.toStdString();
    EXPECT_EQ(target, plaintext);
    EXPECT_EQ(lastTotal, -1);
}

#endif

} // namespace
