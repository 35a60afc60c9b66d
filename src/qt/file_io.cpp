// SPDX-License-Identifier: MIT

#include "qt/file_io_p.h"

#include "core/memory/secure_zero.h"
#include "qt/messages_p.h"
#include "qt/paths_p.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textdes {

namespace {

#ifdef Q_OS_LINUX
// How much a save file is written before the system is asked to start
// writing it back.
constexpr qint64 writeBackStep = 8 << 20;
#endif

constexpr qint64 maximumFileSize = maximumInMemory;

Outcome<> unreadable(const QString& path, const QFile& file)
{
    using Result = Outcome<>;
    if (QFileInfo(path).isDir())
        return Result::inputFailed(Status::InputIsFolder, Messages::tr("it is a folder"));
    if (const std::optional<LookupError> lookup = lookupError(path)) {
        const int error = lookup->error;
        const Status status = error == EACCES ? Status::InputNotPermitted
            : error == ENOENT || error == ENAMETOOLONG || error == ENOTDIR || error == ELOOP
            ? Status::InputNotFound
            : Status::InputReadError;
        return Result::inputFailed(status, lookup->reason);
    }
    if (!QFileInfo(path).isReadable())
        return Result::inputFailed(Status::InputNotPermitted, file.errorString());
    return Result::inputFailed(Status::InputReadError, file.errorString());
}

// Whether a descriptor the process holds is open, for reading or writing:
// EBADF where it is not.
std::optional<int> descriptorError(int descriptor, bool forWriting)
{
#ifdef Q_OS_WIN
    Q_UNUSED(descriptor)
    Q_UNUSED(forWriting)
#else
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags == -1)
        return errno;
    const int access = flags & O_ACCMODE;
    if (access == (forWriting ? O_RDONLY : O_WRONLY))
        return EBADF;
#endif
    return std::nullopt;
}

#ifdef Q_OS_WIN
// A device opened by the system under the name given, which applies the
// rules of device names: Qt's file engine would make "NUL" a file's path.
std::optional<QString> openDevice(QFile& device, const QString& path, QIODevice::OpenMode mode)
{
    const bool reading = mode == QIODevice::ReadOnly;
    const HANDLE handle
        = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                      reading ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return qt_error_string(static_cast<int>(GetLastError()));
    const int descriptor
        = _open_osfhandle(reinterpret_cast<intptr_t>(handle), (reading ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return systemReason(errno);
    }
    if (!device.open(descriptor, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return device.errorString();
    }
    return std::nullopt;
}
#else
// The umask, read where the system tells it without changing it (Linux
// 4.7 on); elsewhere the bits a new file of 0666 did not get, the execute
// bits taken as the read bits are.
mode_t currentUmask(int newFile)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray contents = status.readAll();
        const qsizetype at = contents.indexOf("\nUmask:");
        if (at >= 0) {
            bool ok = false;
            const uint mask
                = contents.mid(at + 7, contents.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(&ok, 8);
            if (ok)
                return static_cast<mode_t>(mask & 0777);
        }
    }
    struct stat made;
    if (::fstat(newFile, &made) != 0)
        return 022;
    const mode_t refused = ~made.st_mode & 0666;
    return refused | (refused & 0444) >> 2;
}
#endif

} // namespace

FileReader::FileReader(const QString& path)
    : m_path(path)
    , m_file(path)
{
}

Outcome<> FileReader::open()
{
    // Refused before Qt, which would print a warning on the caller's standard error.
    if (m_path.isEmpty())
        return Outcome<>::inputFailed(Status::InputNotFound, Messages::tr("no file name given"));
    if (const std::optional<int> held = heldDescriptor(m_path)) {
        if (const std::optional<int> error = descriptorError(*held, false))
            return Outcome<>::inputFailed(Status::InputReadError, systemReason(*error));
    }
#ifdef Q_OS_WIN
    if (isDevicePath(m_path)) {
        if (const std::optional<QString> reason = openDevice(m_file, m_path, QIODevice::ReadOnly))
            return Outcome<>::inputFailed(Status::InputReadError, *reason);
        return {};
    }
#endif
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable(m_path, m_file);
    // Files of /proc and the like tell a size of 0 and hold more.
    const qint64 size = m_file.size();
    m_left = m_file.isSequential() || size == 0 ? -1 : size;
    m_size = m_left;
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
            return Result::inputFailed(Status::InputReadError, m_file.errorString());
        if (read == 0) {
            if (m_left > 0 && filled < size)
                return Result::inputFailed(Status::InputReadError, Messages::tr("it ended early"));
            break;
        }
        filled += read;
    }
    if (m_left >= 0)
        m_left -= filled;
    return Result::made(filled);
}

FileWriter::FileWriter(const QString& path, WriteRules rules)
    : m_path(path)
    , m_rules(std::move(rules))
{
}

FileWriter::~FileWriter() = default; // a save file not committed removes itself

Outcome<> FileWriter::failed(QString reason) const
{
    return Outcome<>::outputFailed(Status::OutputNotWritable, std::move(reason));
}

Outcome<> FileWriter::open()
{
    if (m_path.isEmpty())
        return failed(Messages::tr("no file name given"));
    // Reopening /dev/stdout would truncate what the shell opened to append
    // to, and a save file would replace it: the descriptor is written.
    if (const std::optional<int> held = heldDescriptor(m_path)) {
        if (const std::optional<int> error = descriptorError(*held, true))
            return failed(systemReason(*error));
        m_descriptor = *held;
        return {};
    }
    // One look at the output, which the checks below and the owner and mode
    // kept after them share.
    m_status = statusOf(m_path);
    if (isDanglingLink(m_status))
        return Outcome<>::outputFailed(
            Status::DanglingLink,
            Messages::tr("not writing through a symbolic link to %1, which does not exist")
                .arg(QFileInfo(m_path).symLinkTarget()));
    if (m_status.folder)
        return failed(Messages::tr("it is a folder"));
    if (isStream(m_status)) {
        // A save file would be renamed over the device (as root, /dev/null
        // would become a regular file), so it is written as it stands.
        m_device = std::make_unique<QFile>(m_path);
#ifdef Q_OS_WIN
        if (isDevicePath(m_path)) {
            if (const std::optional<QString> reason = openDevice(*m_device, m_path, QIODevice::WriteOnly))
                return failed(*reason);
            return {};
        }
#endif
        if (!m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(m_device->errorString());
        return {};
    }
    if (m_rules.links == Links::Refuse) {
        if (const std::uint64_t names = regularLinkCount(m_status); names > 1)
            return Outcome<>::outputFailed(
                Status::MultipleLinks,
                Messages::tr("it has %1 names (hard links), which would go on holding what it holds now")
                    .arg(QString::number(names)));
    }
    m_saveFile = std::make_unique<QSaveFile>(m_path);
    if (!m_saveFile->open(QIODevice::WriteOnly)) {
        const QString qtReason = m_saveFile->errorString();
        m_saveFile.reset();
        if (const std::optional<QString> folder = refusingFolder(m_path))
            return failed(
                Messages::tr("%1: the folder %2 may not be written").arg(systemReason(EACCES), *folder));
        // Qt says "No such file or directory" for a name too long, and for a
        // folder that is not there.
        const std::optional<LookupError> lookup = lookupError(m_status);
        if (lookup && lookup->error != ENOENT)
            return failed(lookup->reason);
        if (const std::optional<QString> folder = missingFolder(m_path))
            return failed(Messages::tr("the folder %1 does not exist").arg(*folder));
        return failed(qtReason);
    }
    takeOwnerAndMode();
    return {};
}

// A replaced file keeps its mode, and its owner and group where the process
// may give them (as root; cp -p does the same). A new file takes the
// input's permission bits, masked by the umask, as cp gives them.
void FileWriter::takeOwnerAndMode()
{
#ifndef Q_OS_WIN
    const int descriptor = m_saveFile->handle();
    if (m_status.regular) {
        // The owner first: a change of owner clears the set-ID bits.
        [[maybe_unused]] const int owned = ::fchown(descriptor, m_status.owner, m_status.group);
        [[maybe_unused]] const int moded = ::fchmod(descriptor, m_status.mode & 07777);
        return;
    }
    if (m_rules.modeOf.isEmpty())
        return;
    if (const std::optional<unsigned> bits = permissionBits(m_rules.modeOf)) {
        const mode_t mode = static_cast<mode_t>(*bits & 0777) & ~currentUmask(descriptor);
        [[maybe_unused]] const int moded = ::fchmod(descriptor, mode);
    }
#endif
}

Outcome<> FileWriter::write(const char* data, qint64 size)
{
    if (m_descriptor >= 0 || (m_saveFile && m_saveFile->handle() >= 0)) {
#ifndef Q_OS_WIN
        // Through the descriptor, so that the system's reason is kept
        // (ENOSPC): a save file's own buffer would lose it.
        const int descriptor = m_descriptor >= 0 ? m_descriptor : m_saveFile->handle();
        while (size > 0) {
            const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return failed(systemReason(written < 0 ? errno : ENOSPC));
            data += written;
            size -= written;
            m_written += written;
        }
#ifdef Q_OS_LINUX
        // The disk writes what it has while the rest is made, rather than
        // all of it at the sync of commit(): a hint, whose failure changes
        // nothing.
        if (m_saveFile && m_written - m_writingBack >= writeBackStep) {
            ::sync_file_range(descriptor, m_writingBack, m_written - m_writingBack, SYNC_FILE_RANGE_WRITE);
            m_writingBack = m_written;
        }
#endif
        return {};
#endif
    }
    QFileDevice* file = m_device ? static_cast<QFileDevice*>(m_device.get()) : m_saveFile.get();
    if (file == nullptr || !file->isOpen())
        return failed(Messages::tr("it is not open"));
    if (file->write(data, size) != size)
        return failed(file->errorString());
    return {};
}

Outcome<> FileWriter::commit()
{
    if (!m_saveFile)
        return {};
    if (!m_saveFile->isOpen())
        return failed(Messages::tr("it is not open"));
    // Synced here, the system's reason kept, before the commit renames:
    // a failure leaves the old file.
    if (!m_saveFile->flush())
        return failed(m_saveFile->errorString());
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(m_saveFile->handle()));
    if (handle != INVALID_HANDLE_VALUE && !FlushFileBuffers(handle))
        return failed(qt_error_string(static_cast<int>(GetLastError())));
#else
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    const int synced = ::fdatasync(m_saveFile->handle());
#else
    const int synced = ::fsync(m_saveFile->handle());
#endif
    if (synced != 0)
        return failed(systemReason(errno));
#endif
        // Qt's commit ignores what close() says, and a file system that writes
        // back at close (NFS) reports its failures there. Each close of a
        // descriptor runs that flush, so a duplicate's close tells it first.
#ifdef Q_OS_WIN
    const int copy = _dup(m_saveFile->handle());
    if (copy < 0 || _close(copy) != 0)
        return failed(systemReason(errno));
#else
    const int copy = ::dup(m_saveFile->handle());
    if (copy < 0 || ::close(copy) != 0)
        return failed(systemReason(errno));
#endif
    if (!m_saveFile->commit())
        return failed(m_saveFile->errorString());
    return {};
}

Outcome<qint64> DeviceReader::read(char* data, qint64 size)
{
    using Result = Outcome<qint64>;
    qint64 filled = 0;
    const bool file = qobject_cast<QFileDevice*>(&m_device) != nullptr;
    while (filled < size) {
        const qint64 read = m_device.read(data + filled, size - filled);
        if (read < 0)
            return Result::inputFailed(Status::InputReadError, m_device.errorString());
        if (read == 0) {
            // A file's read waits for data and gives none only at the end;
            // a socket's or a process's returns at once.
            if (file || !m_device.waitForReadyRead(-1))
                break;
            continue;
        }
        filled += read;
    }
    return Result::made(filled);
}

qint64 DeviceReader::size() const
{
    return m_device.isSequential() ? -1 : m_device.size() - m_device.pos();
}

Outcome<> DeviceWriter::write(const char* data, qint64 size)
{
    if (m_device.write(data, size) != size)
        return Outcome<>::outputFailed(Status::OutputNotWritable, m_device.errorString());
    return {};
}

Outcome<> DeviceWriter::flush()
{
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    if (file != nullptr && !file->flush())
        return Outcome<>::outputFailed(Status::OutputNotWritable, file->errorString());
    return {};
}

MemorySink::MemorySink(qint64 expected)
{
    if (expected > 0 && expected <= maximumFileSize)
        m_bytes.resize(static_cast<qsizetype>(expected));
}

MemorySink::~MemorySink()
{
    secureZero(m_bytes.data(), static_cast<std::size_t>(m_bytes.size()));
}

Outcome<> MemorySink::write(const char* data, qint64 size)
{
    if (m_size + size > maximumFileSize)
        return Outcome<>::inputFailed(Status::InputTooLarge, Messages::tr("too large to hold in memory"));
    if (m_size + size > m_bytes.size()) {
        // Grown by hand, so that the old storage is cleared before it goes.
        QByteArray grown(
            static_cast<qsizetype>(std::min<qint64>(
                maximumFileSize, std::max<qint64>(m_size + size, 2 * qint64{m_bytes.size()} + 4096))),
            Qt::Uninitialized);
        std::copy_n(m_bytes.constData(), m_size, grown.data());
        secureZero(m_bytes.data(), static_cast<std::size_t>(m_bytes.size()));
        m_bytes.swap(grown);
    }
    std::copy_n(data, size, m_bytes.data() + m_size);
    m_size += static_cast<qsizetype>(size);
    return {};
}

QByteArray MemorySink::take()
{
    // Truncated in place: the bytes behind were never written and hold no plaintext.
    m_bytes.resize(m_size);
    QByteArray all = std::move(m_bytes);
    m_bytes = QByteArray();
    m_size = 0;
    return all;
}

Outcome<QByteArray> readWholeFile(const QString& path)
{
    using Result = Outcome<QByteArray>;
    FileReader reader(path);
    if (const Outcome<> opened = reader.open(); !opened.ok())
        return Result::failed(opened);
    const auto tooLarge = [] {
        return Result::inputFailed(Status::InputTooLarge, Messages::tr("too large to hold in memory"));
    };
    QByteArray contents;
    if (reader.size() > maximumFileSize)
        return tooLarge();
    // Read into the array the caller keeps, so that a file is not copied
    // once more on its way to the engine; a pipe, a FIFO or a device in
    // pieces up to its end, or until it passes the limit.
    const qint64 piece = reader.size() >= 0 ? reader.size() : 64 * 1024;
    for (;;) {
        const qint64 had = contents.size();
        if (had + piece > maximumFileSize)
            return tooLarge();
        contents.resize(static_cast<qsizetype>(had + piece));
        const Outcome<qint64> read = reader.read(contents.data() + had, piece);
        if (!read.ok()) {
            secureZero(contents.data(), static_cast<std::size_t>(contents.size()));
            return Result::failed(read);
        }
        contents.resize(static_cast<qsizetype>(had + read.value));
        if (read.value < piece || reader.size() >= 0)
            return Result::made(std::move(contents));
    }
}

Outcome<> writeWholeFile(const QString& path, const char* data, qint64 size, const WriteRules& rules)
{
    FileWriter writer(path, rules);
    if (Outcome<> opened = writer.open(); !opened.ok())
        return opened;
    if (Outcome<> written = writer.write(data, size); !written.ok())
        return written;
    return writer.commit();
}

Outcome<> writeWholeFile(const QString& path, const ByteVector& bytes, const WriteRules& rules)
{
    return writeWholeFile(path, reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qint64>(bytes.size()), rules);
}

} // namespace textdes
