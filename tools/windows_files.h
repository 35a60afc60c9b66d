// SPDX-License-Identifier: MIT
//
// What a path names on Windows, for the commands: one of the devices the
// system has in every folder, a regular file's other names, and a device
// opened for writing under the name given.
#pragma once

#include <QFile>
#include <QString>

namespace tool {

// Whether the system resolves the path to a device: "NUL", "CON",
// "C:\any\NUL", before Windows 11 "NUL.txt", and any "\\.\" name.
bool isWindowsDevice(const QString& path);

// The number of names (hard links) of the regular file at the path, 0 where
// there is none.
qint64 windowsLinkCount(const QString& path);

// The device opened for reading or writing (mode) as the system opens the
// name, or false with the system's reason; Qt would make "NUL" a file in
// the current folder.
bool openWindowsDevice(QFile& device, const QString& path, QIODevice::OpenMode mode, QString& reason);

} // namespace tool
