// SPDX-License-Identifier: MIT
//
// A regular or new file the tool writes itself, replaced only once written
// whole and synced, as the library replaces the files it writes.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace tool {

// A save file beside the output until commit(), which syncs it and renames
// it over the old file: a file left without a commit stays as it was. The
// old file keeps its mode, and its owner and group where the process may
// set them; a new one takes the permission bits of the regular file modeOf
// names, masked by the umask, as encrypt-file gives them. A file with other
// names (hard links) is refused unless replaceLinks, as a symbolic link to
// nothing is; a failure to open ends the program with the reason.
class SavedFile {
public:
    SavedFile(const QString& path, bool replaceLinks, const QString& modeOf);
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // false on a failure, with errorString().
    bool write(const QByteArray& bytes);
    bool commit();
    const QString& errorString() const { return m_error; }
    // The other names the file had, which keep its old contents.
    qint64 otherNames() const { return m_otherNames; }

private:
    bool failed(const QString& reason);

    QSaveFile m_file;
    QString m_error;
    qint64 m_otherNames = 0;
};

} // namespace tool
