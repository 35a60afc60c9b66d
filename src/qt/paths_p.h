// SPDX-License-Identifier: MIT

#pragma once

// What a path names, asked of the system: one file under two names, a
// stream, a descriptor the process holds, a link to nothing, a file with
// other names, and the system's words for a failure; and one look at a
// path that the checks of an output share.

#include <QString>

#include <cstdint>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

namespace textdes {

// Whether two paths name one existing file, however spelt and through
// whatever links: the same device and inode, or on Windows the same volume
// serial number and file index.
bool sameFile(const QString& first, const QString& second);

// Whether a file exists and is no regular file and no folder (a pipe, a
// FIFO, a device): read once to its end, never to be written back in
// place, where writing into the stream being read would wait for a reader
// without end.
bool isStream(const QString& path);

// The descriptor that `path` names when it is one the process already
// holds: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N. Nothing for other paths, and always on Windows, which
// has no such names.
std::optional<int> heldDescriptor(const QString& path);

#ifdef Q_OS_WIN
// Whether the path names a device as the system resolves it: "NUL", "CON",
// "C:\any\NUL" and, before Windows 11, "NUL.txt" are the devices in every
// folder, and "\\.\NUL" names one outright.
bool isDevicePath(const QString& path);
#endif

// The permission bits of the file `path` leads to, nothing where there is
// none or the system has none to tell (Windows).
std::optional<unsigned> permissionBits(const QString& path);

// The system's words for an errno value, as strerror gives them.
QString systemReason(int error);

// What one look at a path tells: the name itself, a link not followed, and
// the file it leads to. A writer takes it once before it opens, so that its
// checks, and the mode it keeps, agree on one state of the path.
struct PathStatus {
    QString path;
    bool symbolicLink = false; // the name itself, whatever it leads to
    bool exists = false;       // through any links
    bool folder = false;
    bool regular = false;
    std::uint64_t names = 0; // of a regular file
#ifndef Q_OS_WIN
    int error = 0;   // the errno value of the look, where nothing is found
    mode_t mode = 0; // these three of the file it leads to
    uid_t owner = 0;
    gid_t group = 0;
#endif
};

// One lstat and one stat of `path`; on Windows the attributes Qt reads of
// it, and the names of a new or regular file from its handle.
PathStatus statusOf(const QString& path);

// Whether the path is a symbolic link that leads to nothing.
bool isDanglingLink(const PathStatus& status);

// As isStream above.
bool isStream(const PathStatus& status);

// The number of names of the regular file the path leads to; 0 where there
// is none (a new file) or it is no regular file.
std::uint64_t regularLinkCount(const PathStatus& status);

// Why the system fails to look a path up: the errno value the failure
// stands for (ENOENT, ENAMETOOLONG, EACCES, ENOTDIR, ELOOP; Windows' errors
// are mapped to those), and the system's own words for it.
struct LookupError {
    int error;
    QString reason;
};

// How the system fails to look `path` up, nothing when it finds the file.
// Qt's messages lose the reason of some of these ("no such file" for a name
// too long).
std::optional<LookupError> lookupError(const QString& path);
// The same from the look, on Windows asked afresh.
std::optional<LookupError> lookupError(const PathStatus& status);

// The folder of `path` when that folder exists and refuses this process a
// new file in it (EACCES, EROFS); nothing otherwise and on Windows.
std::optional<QString> refusingFolder(const QString& path);

// The folder of `path`, spelt as the path spells it (backslashes kept on
// Windows), when nothing by that name exists: a file cannot be made there.
// The system says only "No such file or directory" of the file.
std::optional<QString> missingFolder(const QString& path);

} // namespace textdes
