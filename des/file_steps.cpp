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

Outcome<QByteArray> unreadable(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome<QByteArray>::failed(Status::InputNotFound, QStringLiteral("no such file"));
    if (info.isDir())
        return Outcome<QByteArray>::failed(Status::InputIsFolder, QStringLiteral("it is a folder"));
    if (!info.isReadable())
        return Outcome<QByteArray>::failed(Status::InputNotPermitted, file.errorString());
    return Outcome<QByteArray>::failed(Status::InputReadError, file.errorString());
}

Outcome<QByteArray> tooLarge()
{
    return Outcome<QByteArray>::failed(Status::InputTooLarge, QStringLiteral("too large to hold in memory"));
}

// A pipe, a FIFO or a device has no size to check first: it is read in
// pieces up to its end, or until it passes the limit.
Outcome<QByteArray> readToEnd(QFile& file)
{
    QByteArray contents;
    char piece[64 * 1024];
    const WipedOnExit wipePiece(piece);
    for (;;) {
        const qint64 read = file.read(piece, sizeof piece);
        if (read < 0)
            return Outcome<QByteArray>::failed(Status::InputReadError, file.errorString());
        if (read == 0)
            return Outcome<QByteArray>::made(std::move(contents));
        if (contents.size() + read > maximumFileSize)
            return tooLarge();
        contents.append(piece, static_cast<int>(read));
    }
}

Outcome<> notWritable(QString reason)
{
    return Outcome<>::failed(Status::OutputNotWritable, std::move(reason));
}

} // namespace

Outcome<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable(path, file);
    if (file.isSequential())
        return readToEnd(file);
    if (file.size() > maximumFileSize)
        return tooLarge();
    QByteArray contents = file.readAll();
    // A read error must not pass for a shorter file, which would then be
    // encrypted in place; a file that grew while being read is read as it was.
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::failed(Status::InputReadError, file.errorString());
    if (contents.size() < file.size())
        return Outcome<QByteArray>::failed(Status::InputReadError, QStringLiteral("it ended early"));
    return Outcome<QByteArray>::made(std::move(contents));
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
