// SPDX-License-Identifier: MIT
#include "commands_p.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN
#include "windows_files.h"
#endif

namespace tool {

QString path(const Invocation& invocation, int index)
{
    const QString& name = invocation.arguments[index];
    if (!invocation.line.isUtf8(name))
        usageError(QStringLiteral("file names must be UTF-8"));
    return name;
}

bool fromStandardInput(const Invocation& invocation)
{
    // The emptiness test comes first, as front() needs a list with an element.
    return invocation.arguments.isEmpty() || invocation.arguments.front() == standardName;
}

bool isStandardOutput(const QString& out)
{
    return out == standardName || out == QLatin1String("/dev/stdout");
}

bool isDeviceByItsName(const QString& path)
{
#ifdef Q_OS_WIN
    if (isWindowsDevice(path))
        return true;
#endif
    const QFileInfo info(path);
    // exists(), isFile() and isDir() follow a link, so a link to a device has to be ruled out by
    // isSymLink().
    return info.exists() && !info.isSymLink() && !info.isFile() && !info.isDir();
}

bool isRegularOrNew(const QString& path)
{
    if (isDeviceByItsName(path))
        return false;
    const QFileInfo info(path);
    // A link to a regular file passes through isFile(). A dangling link has exists() false as
    // well, and isSymLink() keeps it from counting as new.
    return info.isFile() || (!info.exists() && !info.isSymLink());
}

qint64 otherNames(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    // stat() follows links, and st_nlink includes path's own name: 3 links give 2 others. A
    // folder's count may come from its subfolders, hence S_ISREG.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        return static_cast<qint64>(status.st_nlink) - 1;
#else
    if (const qint64 names = windowsLinkCount(path); names > 1)
        return names - 1;
#endif
    return 0;
}

} // namespace tool
