// SPDX-License-Identifier: MIT
//
// A file just past the 2 GiB that Qt 5 reads at once, through the reporting
// API: encrypted into a file and decrypted back into one, both in pieces,
// compared by a digest read as a stream. The plaintext is sparse with a few
// marks in it, so only the ciphertext and the plaintext written back take
// space on the disk (about 5 GiB). Then the class's DESDecryptFile of a
// plaintext past what a Qt 5 QString holds. Slow: `make test-slow` runs them.
#include <textdes/des.h>
#include <textdes/textdes.h>

#include "support/qt_printing.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

TEST(LargeFileTest, PastTwoGibibytesRoundTripsThroughFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 needed = qint64{8} << 30;
    const qint64 available = QStorageInfo(dir.path()).bytesAvailable();
    if (available < needed)
        GTEST_SKIP() << "needs 8 GiB free in " << dir.path().toStdString() << ", has "
                     << available / (1 << 20) << " MiB";

    // Not a multiple of a block, nor of the pieces.
    constexpr qint64 size = (qint64{1} << 31) + 4099;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString cipher = dir.filePath(QStringLiteral("cipher"));
    const QString back = dir.filePath(QStringLiteral("back"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
        for (const qint64 at : {qint64{0}, (qint64{1} << 31) - 3, size - 5}) {
            ASSERT_TRUE(file.seek(at));
            ASSERT_EQ(file.write("mark!", 5), 5);
        }
    }

    const textdes::Key key = textdes::Key::fromText(QStringLiteral("8bytekey"), QStringLiteral("initvect"));
    const textdes::FileResult encrypted = textdes::encryptFile(key, plain, cipher);
    ASSERT_TRUE(encrypted) << encrypted.errorString.toStdString();
    const qint64 padded = size - size % 8 + 8;
    EXPECT_EQ(QFileInfo(cipher).size(), (padded + 2) / 3 * 4);

    const textdes::FileResult decrypted = textdes::decryptFile(key, cipher, back);
    ASSERT_TRUE(decrypted) << decrypted.errorString.toStdString();
    EXPECT_EQ(QFileInfo(back).size(), size);
    EXPECT_EQ(digestOf(back).toHex(), digestOf(plain).toHex());
}

// 2^30 characters and more pass Qt 5's QString: the class writes OUT and
// returns no text, its way of saying "no result", rather than throwing.
TEST(LargeFileTest, DecryptingPastAQStringWritesTheFileAndReturnsNoText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 needed = qint64{4} << 30;
    const qint64 available = QStorageInfo(dir.path()).bytesAvailable();
    if (available < needed)
        GTEST_SKIP() << "needs 4 GiB free in " << dir.path().toStdString() << ", has "
                     << available / (1 << 20) << " MiB";
    constexpr qint64 size = (qint64{1} << 30) + 8;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString cipher = dir.filePath(QStringLiteral("cipher"));
    const QString back = dir.filePath(QStringLiteral("back"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    const QString keyText = QStringLiteral("8bytekey");
    const QString ivText = QStringLiteral("initvect");
    DES des;
    des.DESEncryptFile(keyText, ivText, false, plain, cipher);
    const QString text = des.DESDecryptFile(keyText, ivText, false, cipher, back);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    EXPECT_TRUE(text.isEmpty());
#else
    EXPECT_EQ(text.size(), size);
#endif
    EXPECT_EQ(digestOf(back).toHex(), digestOf(plain).toHex());
}

} // namespace
