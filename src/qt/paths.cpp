// SPDX-License-Identifier: MIT

#include "qt/paths_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textdes {

namespace {

#ifdef Q_OS_WIN

// The volume and the two index halves together tell one file from another; links and regular play
// no part in that comparison and serve statusOf's count of names.
struct Identity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    DWORD links;
    bool regular;
};

// Opened for its attributes alone, shared every way, so that a file another
// program holds open is still found; a folder needs the backup flag.
std::optional<Identity> identityOf(const QString& path)
{
    // The converted path is a temporary that lives until CreateFileW returns, so its pointer is
    // not to be kept beyond this call.
    const HANDLE handle
        = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                      FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    // The type has to be asked while the handle is open; whether the information call succeeded is
    // checked only after CloseHandle, so that a failure does not leak the handle.
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    // A folder's handle has the disk type too, so the directory attribute is needed to tell it
    // from a file.
    const bool regular = type == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.nNumberOfLinks,
                    regular};
}

// GetFullPathNameW gives a device its "\\.\" name, which Qt's file engine,
// making a path absolute, would turn into a file's.
bool namesDevice(const std::wstring& name)
{
    if (name.rfind(L"\\\\.\\", 0) == 0)
        return true;
    // Room for a short device name: "NUL" becomes "\\.\NUL", 7 units. For a result that does not
    // fit, the call returns the size it needs, 16 or more, and for a failure 0; the length test
    // turns both away before the buffer is read.
    wchar_t full[16];
    const DWORD length = GetFullPathNameW(name.c_str(), 16, full, nullptr);
    return length > 4 && length < 16 && std::wstring_view(full, 4) == L"\\\\.\\";
}

bool same(const Identity& a, const Identity& b)
{
    return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

#else

std::optional<struct stat> identityOf(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

bool same(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#endif

} // namespace

bool sameFile(const QString& first, const QString& second)
{
    // Equal spellings are answered without asking the system, so they count as the same even where
    // nothing exists.
    if (first == second)
        return true;
    const auto a = identityOf(first);
    // Two different spellings that both lead to nothing are not the same file: an identity is
    // needed on each side, and the second is not looked up once the first is missing.
    const auto b = a ? identityOf(second) : std::nullopt;
    return a && b && same(*a, *b);
}

bool isStream(const QString& path)
{
#ifdef Q_OS_WIN
    if (isDevicePath(path))
        return true;
#endif
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

std::optional<int> heldDescriptor(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path)
    return std::nullopt;
#else
    // Cleaning works on the text alone, so "/dev//fd/./3" is recognised as "/dev/fd/3", but a link
    // that leads to such a name is not followed.
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/dev/stdin"))
        return 0;
    if (clean == QLatin1String("/dev/stdout"))
        return 1;
    if (clean == QLatin1String("/dev/stderr"))
        return 2;
    for (const QLatin1String folder : {QLatin1String("/dev/fd/"), QLatin1String("/proc/self/fd/")}) {
        if (!clean.startsWith(folder))
            continue;
        const QString number = clean.mid(folder.size());
        // Nine digits at most keep the value within 999999999, which an int holds, so toInt cannot
        // overflow. A rest such as "3/x" fails the digit test and names no descriptor.
        bool isNumber = number.size() <= 9 && !number.isEmpty();
        for (const QChar c : number)
            isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (isNumber)
            return number.toInt();
    }
    return std::nullopt;
#endif
}

#ifdef Q_OS_WIN
bool isDevicePath(const QString& path)
{
    return !path.isEmpty() && namesDevice(QDir::toNativeSeparators(path).toStdWString());
}
#endif

std::optional<unsigned> permissionBits(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path)
    return std::nullopt;
#else
    const auto identity = identityOf(path);
    if (!identity)
        return std::nullopt;
    // The mask drops the file type and keeps the set-ID and sticky bits with the permissions:
    // 0100644 gives 0644.
    return static_cast<unsigned>(identity->st_mode & 07777);
#endif
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

PathStatus statusOf(const QString& path)
{
    PathStatus status;
    status.path = path;
#ifdef Q_OS_WIN
    // Asked before QFileInfo, which could take the device's name for a file's. With regular and
    // folder left false, isStream holds for this status.
    if (isDevicePath(path)) {
        status.exists = true;
        return status;
    }
    const QFileInfo info(path);
    status.symbolicLink = info.isSymLink();
    status.exists = info.exists();
    status.folder = info.isDir();
    status.regular = info.isFile();
    // Only a new file or a regular one may be replaced, and only those are
    // opened for their names.
    if (!status.exists || status.regular) {
        // Stays 0 when the file cannot be opened for its attributes, the same answer as for a new
        // file.
        const auto identity = identityOf(path);
        status.names = identity && identity->regular ? identity->links : 0;
    }
#else
    const QByteArray name = QFile::encodeName(path);
    struct stat named;
    // lstat looks at the name itself and stat below follows it; a link to nothing therefore ends
    // with symbolicLink set, exists false and the error of the stat.
    status.symbolicLink = ::lstat(name.constData(), &named) == 0 && S_ISLNK(named.st_mode);
    struct stat target;
    if (::stat(name.constData(), &target) != 0) {
        status.error = errno;
        return status;
    }
    status.exists = true;
    status.folder = S_ISDIR(target.st_mode);
    status.regular = S_ISREG(target.st_mode);
    // Folders have link counts as well, which do not mean other names for a file, so only a
    // regular file's is kept.
    status.names = status.regular ? static_cast<std::uint64_t>(target.st_nlink) : 0;
    // The whole mode, type bits included, unlike what permissionBits returns.
    status.mode = target.st_mode;
    status.owner = target.st_uid;
    status.group = target.st_gid;
#endif
    return status;
}

bool isDanglingLink(const PathStatus& status)
{
    return status.symbolicLink && !status.exists;
}

bool isStream(const PathStatus& status)
{
    return status.exists && !status.regular && !status.folder;
}

std::uint64_t regularLinkCount(const PathStatus& status)
{
    return status.names;
}

std::optional<LookupError> lookupError(const QString& path)
{
#ifdef Q_OS_WIN
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    const DWORD error = GetLastError();
    // Only the number is mapped, with ENOENT for every error not listed; the reason below is still
    // worded from the system's own code.
    const int like = error == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG
        : error == ERROR_ACCESS_DENIED                   ? EACCES
                                                         : ENOENT;
    return LookupError{like, qt_error_string(static_cast<int>(error))};
#else
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return std::nullopt;
    // Copied at once, since the calls that build the reason may change errno.
    const int error = errno;
    return LookupError{error, systemReason(error)};
#endif
}

std::optional<LookupError> lookupError(const PathStatus& status)
{
#ifdef Q_OS_WIN
    return lookupError(status.path);
#else
    if (status.exists)
        return std::nullopt;
    // Uses the error kept by statusOf, as errno may have changed since that look.
    return LookupError{status.error, systemReason(status.error)};
#endif
}

std::optional<QString> refusingFolder(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path)
#else
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = QFile::encodeName(folder);
    struct stat status;
    // The order matters: errno speaks of access only once access has failed. Failures for other
    // causes than these two give nothing.
    if (::stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && ::access(name.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return folder;
#endif
    return std::nullopt;
}

std::optional<QString> missingFolder(const QString& path)
{
    // A bare "out.txt" gives ".", and "a/out.txt" gives "a", so the folder is reported as typed
    // and not made absolute as in refusingFolder.
    const QString folder = QFileInfo(path).path();
    if (QFileInfo::exists(folder))
        return std::nullopt;
#ifdef Q_OS_WIN
    // Qt spells every path with slashes; a user who typed backslashes reads them back.
    if (path.contains(QLatin1Char('\\')))
        return QDir::toNativeSeparators(folder);
#endif
    return folder;
}

} // namespace textdes
