// SPDX-License-Identifier: MIT
#include "windows_files.h"

#include <QDir>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cwchar>
#include <string>

namespace tool {

namespace {

// The pointer returned points into native, so the caller's string must live, unchanged, as long as
// the name is used.
const wchar_t* nativeName(const QString& path, QString& native)
{
    native = QDir::toNativeSeparators(path);
    return reinterpret_cast<const wchar_t*>(native.utf16());
}

} // namespace

bool isWindowsDevice(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString native;
    const wchar_t* name = nativeName(path, native);
    // The system's resolution gives a device its "\\.\" name.
    wchar_t full[16];
    // When the buffer is too small the length returned is the size needed, 17 or more here, and
    // full must not be read. "\\.\NUL" takes 7 characters, so a result that does not fit is not
    // taken for a device.
    const DWORD length = GetFullPathNameW(name, 16, full, nullptr);
    return std::wcsncmp(name, L"\\\\.\\", 4) == 0
        || (length > 4 && length < 16 && std::wcsncmp(full, L"\\\\.\\", 4) == 0);
}

qint64 windowsLinkCount(const QString& path)
{
    QString native;
    // Asks for attributes only and shares everything, so a file in use elsewhere can still be
    // counted. Without a backup flag a folder does not open, which gives 0.
    const HANDLE handle = CreateFileW(nativeName(path, native), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known
        = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known ? static_cast<qint64>(info.nNumberOfLinks) : 0;
}

bool openWindowsDevice(QFile& device, const QString& path, QIODevice::OpenMode mode, QString& reason)
{
    // Any mode but exactly ReadOnly opens the device for writing.
    const bool reading = mode == QIODevice::ReadOnly;
    QString native;
    const HANDLE handle = CreateFileW(nativeName(path, native), reading ? GENERIC_READ : GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = qt_error_string(static_cast<int>(GetLastError()));
        return false;
    }
    // On success the descriptor owns the handle, so from here on _close() releases both; only on
    // failure is the handle still closed by itself.
    const int descriptor
        = _open_osfhandle(reinterpret_cast<intptr_t>(handle), (reading ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        reason = qt_error_string(ERROR_INVALID_HANDLE);
        return false;
    }
    // AutoCloseHandle passes the descriptor to device, which closes it when it is closed itself.
    if (!device.open(descriptor, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        reason = device.errorString();
        return false;
    }
    return true;
}

} // namespace tool
