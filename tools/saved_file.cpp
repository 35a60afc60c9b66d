// SPDX-License-Identifier: MIT
#include "saved_file.h"

#include "commands_p.h"
#include "failure.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>

#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tool {

namespace {

QString systemReason(int error)
{
    // strerror gives its text in the locale's encoding, so it is decoded as such rather than as
    // UTF-8.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Every refusal comes before the open, so a refused path has had no save file made beside it.
SavedFile::SavedFile(const QString& path, bool replaceLinks, const QString& modeOf)
    : m_file(path)
{
    const QFileInfo info(path);
    // exists() follows the link, so the two tests together pick out only a link whose target is
    // missing.
    if (info.isSymLink() && !info.exists())
        fail(
            QStringLiteral("cannot write %1: not writing through a symbolic link to %2, which does not exist")
                .arg(path, info.symLinkTarget()));
    if (info.isDir())
        fail(QStringLiteral("cannot write %1: it is a folder").arg(path));
    // Qualified because the member otherNames() would otherwise hide the free function.
    m_otherNames = tool::otherNames(path);
    // The count leaves out path itself, hence the + 1 in the message: 2 other names are reported
    // as 3.
    if (m_otherNames > 0 && !replaceLinks)
        fail(QStringLiteral("cannot write %1: it has %2 names (hard links), which would go on holding what "
                            "it holds now; --replace-links replaces it all the same")
                 .arg(path, QString::number(m_otherNames + 1)));
#ifndef Q_OS_WIN
    struct stat old {};
    // Read before the open and kept for the mode and owner set on the save file below; stat
    // follows a link to its target.
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
#endif
    if (!m_file.open(QIODevice::WriteOnly)) {
        // Qt says "No such file or directory" of a folder that is not there.
        if (!QFileInfo(info.absolutePath()).isDir())
            fail(QStringLiteral("cannot write %1: the folder %2 does not exist").arg(path, info.path()));
        fail(QStringLiteral("cannot write %1: %2").arg(path, m_file.errorString()));
    }
#ifndef Q_OS_WIN
    struct stat model {};
    if (replacing) {
        // The owner first: a change of owner clears the set-ID bits.
        [[maybe_unused]] const int owned = ::fchown(m_file.handle(), old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(m_file.handle(), old.st_mode & 07777);
    } else if (!modeOf.isEmpty() && ::stat(QFile::encodeName(modeOf).constData(), &model) == 0
               && S_ISREG(model.st_mode)) {
        // umask can only be read by setting it, so the second call puts the old mask straight
        // back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // 0777 leaves out the set-ID and sticky bits. A model of 0664 under a umask of 022 gives
        // 0644.
        [[maybe_unused]] const int moded = ::fchmod(m_file.handle(), model.st_mode & 0777 & ~mask);
    }
#else
    Q_UNUSED(modeOf);
#endif
}

// Keeps the reason and cancels the save file, so a later commit() cannot replace the old file. It
// returns false so that callers can return its result directly.
bool SavedFile::failed(const QString& reason)
{
    m_error = reason;
    m_file.cancelWriting();
    return false;
}

bool SavedFile::write(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    if (m_file.write(bytes) != bytes.size())
        return failed(m_file.errorString());
#else
    // Through the descriptor, so that the system's reason (ENOSPC) is kept.
    const char* data = bytes.constData();
    auto size = static_cast<std::size_t>(bytes.size());
    // A short write goes on from where it stopped: if 4 of 10 bytes are taken, the next call
    // offers the other 6. Empty input skips the loop and succeeds.
    while (size > 0) {
        const ssize_t written = ::write(m_file.handle(), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so it is reported as a full disk instead of looping
        // forever.
        if (written <= 0)
            return failed(systemReason(written < 0 ? errno : ENOSPC));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
#endif
    return true;
}

bool SavedFile::commit()
{
    // Anything Qt still buffers must reach the descriptor first, or the sync would miss it.
    if (!m_file.flush())
        return failed(m_file.errorString());
        // Synced before the rename, so that a failure leaves the old file; a
        // duplicate's close reports what a file system writes back at close.
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle()));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle))
        return failed(m_file.errorString());
    const int copy = _dup(m_file.handle());
    if (copy < 0 || _close(copy) != 0)
        return failed(systemReason(errno));
#else
    if (::fsync(m_file.handle()) != 0)
        return failed(systemReason(errno));
    // Closing a duplicate leaves m_file's own descriptor open for its commit() below.
    const int copy = ::dup(m_file.handle());
    if (copy < 0 || ::close(copy) != 0)
        return failed(systemReason(errno));
#endif
    if (!m_file.commit())
        return failed(m_file.errorString());
    return true;
}

} // namespace tool
