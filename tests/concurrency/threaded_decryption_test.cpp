// SPDX-License-Identifier: MIT
//
// File and stream decryption on several threads against one thread and
// against OpenSSL's libcrypto, on ciphertexts whose sizes fall at the
// pieces' borders (2 MiB of input a piece), Base64 whose line breaks fall
// there, a damaged middle and a damaged last block, a run stopped from the
// progress callback, and streams without a size. Run under ThreadSanitizer.
#include <textdes/textdes.h>

#include "support/folder_fixture.h"
#include "support/openssl_oracle.h"
#include "support/qt_printing.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using textdes::Encoding;
using textdes::FileOptions;
using textdes::Status;

constexpr int piece = 2 << 20; // of input, as the library reads it
const QByteArray keyBytes = QByteArray::fromHex("38627974656b6579");
const QByteArray ivBytes = QByteArray::fromHex("696e697476656374");
const textdes::Key key = textdes::Key::fromBytes(keyBytes, ivBytes);

textdes::ByteVector bytesOf(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

QByteArray arrayOf(const textdes::ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// A CBC ciphertext of `size` bytes (whole blocks) that OpenSSL made: a
// random plaintext's, PKCS#5 padded.
QByteArray opensslCiphertext(int size, unsigned seed)
{
    return arrayOf(textdes::testing::opensslCipher(true, true, textdes::testing::OpenSslPadding::Pkcs5,
                                                   bytesOf(keyBytes), bytesOf(ivBytes),
                                                   bytesOf(randomBytes(size - 8 + 3, seed))));
}

QByteArray opensslPlaintext(const QByteArray& ciphertext)
{
    return arrayOf(textdes::testing::opensslCipher(false, true, textdes::testing::OpenSslPadding::Pkcs5,
                                                   bytesOf(keyBytes), bytesOf(ivBytes), bytesOf(ciphertext)));
}

FileOptions onThreads(int threads)
{
    FileOptions options;
    options.threads = threads;
    return options;
}

#ifdef Q_OS_LINUX
int threadsRunning()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
#endif

class ThreadedDecryptionTest : public textdes::testing::FolderFixture {
protected:
    // IN decrypted into OUT on `threads` threads: what OUT holds after, or
    // the failure.
    textdes::FileResult decrypt(const QByteArray& in, textdes::Options options,
                                const FileOptions& fileOptions)
    {
        write(QStringLiteral("in"), in);
        return textdes::decryptFile(key, path(QStringLiteral("in")), path(QStringLiteral("out")), options,
                                    fileOptions);
    }
};

struct SizeCase {
    const char* name;
    int size; // of ciphertext, whole blocks
};

// Raw ciphertext is read a piece at a time as it stands, so these sizes
// fall on the borders; one piece or less runs on the caller's thread.
const SizeCase sizeCases[] = {
    {"OneBlock", 8},
    {"PieceLessABlock", piece - 8},
    {"Piece", piece},
    {"PieceAndABlock", piece + 8},
    {"TwoPiecesLessABlock", 2 * piece - 8},
    {"SeveralPiecesAndABlock", 7 * piece + 8},
};

TEST_F(ThreadedDecryptionTest, RawCiphertextsAtThePiecesBordersMatchOpenSsl)
{
    textdes::Options raw;
    raw.encoding = Encoding::Raw;
    unsigned seed = 1;
    for (const SizeCase& row : sizeCases) {
        SCOPED_TRACE(row.name);
        const QByteArray ciphertext = opensslCiphertext(row.size, seed++);
        const QByteArray expected = opensslPlaintext(ciphertext);
        for (const int threads : {1, 2, 5}) {
            SCOPED_TRACE(threads);
            const textdes::FileResult result = decrypt(ciphertext, raw, onThreads(threads));
            ASSERT_TRUE(result) << result.errorString.toStdString();
            EXPECT_TRUE(read(QStringLiteral("out")) == expected);
        }
    }
    EXPECT_EQ(decrypt({}, raw, onThreads(4)).status, Status::EmptyCiphertext);
}

// Leading line breaks put the text's own line breaks (and a CRLF's two
// halves) on either side of the first piece's end.
TEST_F(ThreadedDecryptionTest, Base64WithLineBreaksAtThePiecesBordersMatchesOpenSsl)
{
    const QByteArray ciphertext = opensslCiphertext(3 * piece / 4 * 3 + 8 * 1000, 7);
    const QByteArray expected = opensslPlaintext(ciphertext);
    const QByteArray lines = arrayOf(textdes::testing::opensslBase64Lines(bytesOf(ciphertext)));
    QByteArray crlf = lines;
    crlf.replace("\n", "\r\n");
    // Line k's break is at 64 + 65 k; line 32262's is 58 short of the border.
    const struct {
        const char* name;
        const QByteArray& text;
        int shift;
    } rows[] = {
        {"BreakBeforeTheBorder", lines, 57},
        {"BreakAtTheBorder", lines, 58},
        {"BreakAfterTheBorder", lines, 59},
        {"OneLine", arrayOf(textdes::testing::opensslBase64(bytesOf(ciphertext))), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const textdes::FileResult result = decrypt(QByteArray(row.shift, '\n') + row.text, {}, onThreads(3));
        ASSERT_TRUE(result) << result.errorString.toStdString();
        EXPECT_TRUE(read(QStringLiteral("out")) == expected);
    }
    // A CRLF split by the border: the "\r" of line k stands at 64 + 66 k.
    const int crlfShift = piece - 1 - (64 + 66 * ((piece - 65) / 66));
    ASSERT_EQ(crlf.at(piece - 1 - crlfShift), '\r');
    const textdes::FileResult result = decrypt(QByteArray(crlfShift, ' ') + crlf, {}, onThreads(3));
    ASSERT_TRUE(result) << result.errorString.toStdString();
    EXPECT_TRUE(read(QStringLiteral("out")) == expected);
}

// CBC deciphers a damaged block into garbage and the next into a flipped
// byte, as OpenSSL does; a damaged last block fails the padding and leaves
// OUT as it was.
TEST_F(ThreadedDecryptionTest, DamagedBlocksAsOpenSslHasThem)
{
    textdes::Options raw;
    raw.encoding = Encoding::Raw;
    QByteArray ciphertext = opensslCiphertext(4 * piece + 800, 11);
    for (const int at : {100, piece - 9, piece - 1, piece, 2 * piece + 3})
        ciphertext[at] = static_cast<char>(ciphertext[at] ^ 0x40);
    const textdes::FileResult result = decrypt(ciphertext, raw, onThreads(4));
    ASSERT_TRUE(result) << result.errorString.toStdString();
    EXPECT_TRUE(read(QStringLiteral("out")) == opensslPlaintext(ciphertext));

    write(QStringLiteral("out"), "kept");
    QByteArray badEnd = opensslCiphertext(3 * piece + 8, 12);
    badEnd[badEnd.size() - 9] = static_cast<char>(badEnd[badEnd.size() - 9] ^ 0x01); // the padding's byte
    EXPECT_EQ(decrypt(badEnd, raw, onThreads(4)).status, Status::BadPadding);
    EXPECT_EQ(read(QStringLiteral("out")), QByteArray("kept"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("in"), QStringLiteral("out")}));
}

// Stopped at every piece in turn: Cancelled, OUT as it was, no thread left.
TEST_F(ThreadedDecryptionTest, StoppedFromTheProgressLeavesOutAndNoThread)
{
    const QByteArray text
        = arrayOf(textdes::testing::opensslBase64(bytesOf(opensslCiphertext(6 * piece, 13))));
    write(QStringLiteral("out"), "kept");
#ifdef Q_OS_LINUX
    // After a first run, for the threads a sanitizer's runtime starts with the first thread.
    ASSERT_TRUE(decrypt(text, {}, onThreads(4)));
    write(QStringLiteral("out"), "kept");
    const int before = threadsRunning();
#endif
    for (int stopAt = 1; stopAt <= 5; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        FileOptions stopping = onThreads(4);
        stopping.progress = [&](qint64, qint64) { return ++calls < stopAt; };
        EXPECT_EQ(decrypt(text, {}, stopping).status, Status::Cancelled);
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(read(QStringLiteral("out")), QByteArray("kept"));
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("in"), QStringLiteral("out")}));
#ifdef Q_OS_LINUX
        EXPECT_EQ(threadsRunning(), before);
#endif
    }
}

// decryptFile into memory and decryptStream from a buffer (whose size is
// known) and from a pipe (whose size is not) give OpenSSL's plaintext;
// a stream's failure at the end comes after all but the last block, as on
// one thread.
TEST_F(ThreadedDecryptionTest, BytesAndStreamsMatchOpenSsl)
{
    const QByteArray ciphertext = opensslCiphertext(5 * piece + 40, 17);
    const QByteArray expected = opensslPlaintext(ciphertext);
    const QByteArray text = arrayOf(textdes::testing::opensslBase64Lines(bytesOf(ciphertext)));
    write(QStringLiteral("in"), text);
    const textdes::BytesResult bytes
        = textdes::decryptFile(key, path(QStringLiteral("in")), {}, onThreads(3));
    ASSERT_TRUE(bytes) << bytes.errorString.toStdString();
    EXPECT_TRUE(bytes.bytes == expected);

    for (const bool damagedEnd : {false, true}) {
        SCOPED_TRACE(damagedEnd);
        QByteArray given = ciphertext;
        if (damagedEnd)
            given[given.size() - 1] = static_cast<char>(given[given.size() - 1] ^ 0x01);
        QByteArray source = arrayOf(textdes::testing::opensslBase64(bytesOf(given)));
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        QByteArray target;
        QBuffer out(&target);
        out.open(QIODevice::WriteOnly);
        const textdes::FileResult result = textdes::decryptStream(key, in, out, {}, onThreads(4));
        EXPECT_EQ(result.status, damagedEnd ? Status::BadPadding : Status::Ok);
        const int allButLast = ciphertext.size() - 8;
        EXPECT_TRUE(damagedEnd ? target == expected.left(allButLast) : target == expected);
    }

#ifdef Q_OS_UNIX
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        for (int at = 0; at < text.size(); at += 65536)
            [[maybe_unused]] const auto sent = ::write(
                ends[1], text.constData() + at, static_cast<size_t>(std::min<int>(65536, text.size() - at)));
        ::close(ends[1]);
    });
    QFile in;
    ASSERT_TRUE(in.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QByteArray target;
    QBuffer out(&target);
    out.open(QIODevice::WriteOnly);
    const textdes::FileResult result = textdes::decryptStream(key, in, out, {}, onThreads(4));
    writer.join();
    ASSERT_TRUE(result) << result.errorString.toStdString();
    EXPECT_TRUE(target == expected);
#endif
}

} // namespace
