// SPDX-License-Identifier: MIT

#include "des/file_steps_p.h"

#include "des/base64/base64.h"
#include "des/cipher/des_cipher.h"
#include "des/cipher/padding.h"
#include "des/core/secure_zero.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <vector>

namespace textdes::steps {

namespace {

// The most a file may hold: what a Qt 5 byte array can, and less than the
// codec's signed 32-bit sizes, under both Qt 5 and Qt 6.
constexpr qint64 maximumFileSize = std::numeric_limits<int>::max() - 64;

template <typename Bytes>
Outcome<Bytes> unreadable(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome<Bytes>::failed(Status::InputNotFound, QStringLiteral("no such file"));
    if (info.isDir())
        return Outcome<Bytes>::failed(Status::InputIsFolder, QStringLiteral("it is a folder"));
    if (!info.isReadable())
        return Outcome<Bytes>::failed(Status::InputNotPermitted, file.errorString());
    return Outcome<Bytes>::failed(Status::InputReadError, file.errorString());
}

QString tooLargeReason()
{
    return QStringLiteral("too large to hold in memory");
}

void append(QByteArray& bytes, const char* data, qint64 size)
{
    bytes.append(data, static_cast<int>(size));
}

char* dataOf(QByteArray& bytes)
{
    return bytes.data();
}

// A pipe, a FIFO or a device has no size to check first: it is read in
// pieces up to its end, or until it passes the limit.
template <typename Bytes>
Outcome<Bytes> readToEnd(QFile& file)
{
    Bytes contents;
    char piece[64 * 1024];
    const WipedOnExit wipePiece(piece);
    for (;;) {
        const qint64 read = file.read(piece, sizeof piece);
        if (read < 0)
            return Outcome<Bytes>::failed(Status::InputReadError, file.errorString());
        if (read == 0)
            return Outcome<Bytes>::made(std::move(contents));
        if (static_cast<qint64>(contents.size()) + read > maximumFileSize)
            return Outcome<Bytes>::failed(Status::InputTooLarge, tooLargeReason());
        append(contents, piece, read);
    }
}

Outcome<> notWritable(QString reason)
{
    return Outcome<>::failed(Status::OutputNotWritable, std::move(reason));
}

// Read into the buffer the caller keeps, so that a file is not copied once
// more on its way to the engine.
template <typename Bytes>
Outcome<Bytes> readWholeFileAs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable<Bytes>(path, file);
    // Files of /proc and the like tell a size of 0 and hold more.
    const qint64 size = file.size();
    if (file.isSequential() || size == 0)
        return readToEnd<Bytes>(file);
    if (size > maximumFileSize)
        return Outcome<Bytes>::failed(Status::InputTooLarge, tooLargeReason());
    Bytes contents;
    contents.resize(static_cast<int>(size));
    const qint64 read = file.read(reinterpret_cast<char*>(dataOf(contents)), size);
    // A read error must not pass for a shorter file, which would then be
    // encrypted in place; a file that grew while being read is read as it was.
    if (read < 0 || file.error() != QFileDevice::NoError)
        return Outcome<Bytes>::failed(Status::InputReadError, file.errorString());
    if (read < size)
        return Outcome<Bytes>::failed(Status::InputReadError, QStringLiteral("it ended early"));
    return Outcome<Bytes>::made(std::move(contents));
}

} // namespace

Outcome<QByteArray> readWholeFile(const QString& path)
{
    return readWholeFileAs<QByteArray>(path);
}

Outcome<> writeWholeFile(const QString& path, const char* data, qint64 size)
{
    const QFileInfo info(path);
    if (info.isDir())
        return notWritable(QStringLiteral("it is a folder"));
    if (info.exists() && !info.isFile()) {
        // A save file would be renamed over the device (as root, /dev/null
        // would become a regular file), so it is written as it stands.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data, size) != size)
            return notWritable(file.errorString());
        return {};
    }

    QSaveFile file(path);
    // The explicit flush matters: Qt 5's commit() misses a failure to write
    // out its buffer and would replace the file with a truncated one. Without
    // a commit, the destructor removes the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.flush() || !file.commit())
        return notWritable(file.errorString());
    return {};
}

Outcome<> writeWholeFile(const QString& path, const ByteVector& bytes)
{
    return writeWholeFile(path, reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qint64>(bytes.size()));
}

FileReader::FileReader(const QString& path)
    : m_path(path)
    , m_file(path)
{
}

Outcome<> FileReader::open()
{
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable<Nothing>(m_path, m_file);
    // Files of /proc and the like tell a size of 0 and hold more.
    const qint64 size = m_file.size();
    m_left = m_file.isSequential() || size == 0 ? -1 : size;
    return {};
}

Outcome<qint64> FileReader::read(char* data, qint64 size)
{
    using Result = Outcome<qint64>;
    qint64 filled = 0;
    if (m_left >= 0)
        size = std::min(size, m_left); // a file that grows while read is read as it was
    while (filled < size) {
        const qint64 read = m_file.read(data + filled, size - filled);
        // A read error must not pass for a shorter file, which would then be
        // encrypted in place.
        if (read < 0 || m_file.error() != QFileDevice::NoError)
            return Result::failed(Status::InputReadError, m_file.errorString());
        if (read == 0) {
            if (m_left > 0 && filled < size)
                return Result::failed(Status::InputReadError, QStringLiteral("it ended early"));
            break;
        }
        filled += read;
    }
    if (m_left >= 0)
        m_left -= filled;
    return Result::made(filled);
}

FileWriter::FileWriter(const QString& path)
    : m_path(path)
{
}

Outcome<> FileWriter::open()
{
    const QFileInfo info(m_path);
    if (info.isDir())
        return notWritable(QStringLiteral("it is a folder"));
    if (info.exists() && !info.isFile()) {
        // A save file would be renamed over the device (as root, /dev/null
        // would become a regular file), so it is written as it stands.
        m_device = std::make_unique<QFile>(m_path);
        if (!m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return notWritable(m_device->errorString());
        return {};
    }
    m_saveFile = std::make_unique<QSaveFile>(m_path);
    if (!m_saveFile->open(QIODevice::WriteOnly))
        return notWritable(m_saveFile->errorString());
    return {};
}

Outcome<> FileWriter::write(const char* data, qint64 size)
{
    QFileDevice& file = m_device ? static_cast<QFileDevice&>(*m_device) : *m_saveFile;
    if (file.write(data, size) != size)
        return notWritable(file.errorString());
    return {};
}

Outcome<> FileWriter::commit()
{
    if (m_device)
        return {};
    // The explicit flush matters: Qt 5's commit() misses a failure to write
    // out its buffer and would replace the file with a truncated one. Without
    // a commit, the save file's destructor removes the temporary file.
    if (!m_saveFile->flush() || !m_saveFile->commit())
        return notWritable(m_saveFile->errorString());
    return {};
}

Outcome<> encryptFileInPieces(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
                              const QString& inPath, const QString& outPath, bool emptyGivesPadding)
{
    // Whole blocks and whole Base64 groups: 1.5 MiB of plaintext, 2 MiB of text.
    constexpr std::size_t pieceSize = 3 * 8 * 65536;
    FileReader reader(inPath);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return opened;
    FileWriter writer(outPath);
    if (const Outcome<> opened = writer.open(); !opened.ok())
        return opened;

    WipedBuffer plaintext(pieceSize + 8); // room for the padding of the last piece
    std::vector<char> text(static_cast<std::size_t>(base64EncodedSize(pieceSize + 8)));
    std::uint8_t chain[8];
    std::copy_n(iv, 8, chain);
    qint64 total = 0;
    const auto encryptAndWrite = [&](std::size_t length) {
        desCipherInPlace(CipherDirection::Encrypt, ChainMode::CBC, key, keySize, chain, plaintext.data(),
                         length / 8);
        const std::int32_t textSize = base64EncodedSize(length);
        base64EncodeInto(plaintext.data(), length, reinterpret_cast<std::uint8_t*>(text.data()));
        return writer.write(text.data(), textSize);
    };
    for (;;) {
        const Outcome<qint64> read
            = reader.read(reinterpret_cast<char*>(plaintext.data()), static_cast<qint64>(pieceSize));
        if (!read.ok())
            return Outcome<>::failed(read.status, read.detail);
        total += read.value;
        if (read.value < static_cast<qint64>(pieceSize)) {
            // The last piece, padded: a whole block when it ends on one.
            const auto length = static_cast<std::size_t>(read.value);
            if (total > 0 || emptyGivesPadding) {
                const std::size_t padded = length - length % 8 + 8;
                writePadding(PaddingScheme::PKCS5Padding, plaintext.data() + length,
                             static_cast<std::uint32_t>(padded - length));
                if (const Outcome<> written = encryptAndWrite(padded); !written.ok())
                    return written;
            }
            return writer.commit();
        }
        if (const Outcome<> written = encryptAndWrite(pieceSize); !written.ok())
            return written;
    }
}

bool isStream(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool sameFile(const QString& first, const QString& second)
{
    if (first == second)
        return true;
    const QString canonical = QFileInfo(first).canonicalFilePath();
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif
    return !canonical.isEmpty()
        && canonical.compare(QFileInfo(second).canonicalFilePath(), fileNameCase) == 0;
}

} // namespace textdes::steps
