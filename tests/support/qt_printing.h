// SPDX-License-Identifier: MIT

#pragma once

// Lets GoogleTest print Qt strings in failure messages as text, not bytes.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toUtf8().constData() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << "0x" << bytes.toHex().constData();
}
