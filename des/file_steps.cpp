// SPDX-License-Identifier: MIT

#include "des/file_steps_p.h"

#include "des/core/secure_zero.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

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

void append(ByteVector& bytes, const char* data, qint64 size)
{
    bytes.insert(bytes.end(), data, data + size);
}

std::uint8_t* dataOf(ByteVector& bytes)
{
    return bytes.data();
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

Outcome<ByteVector> readWholeFileBytes(const QString& path)
{
    return readWholeFileAs<ByteVector>(path);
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
