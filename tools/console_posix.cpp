// SPDX-License-Identifier: MIT
#include "console.h"

namespace tool {

// A terminal takes the bytes as they are.
Console writeConsole(std::FILE*, const char*, std::size_t)
{
    return Console::None;
}

std::optional<QByteArray> utf8FromInput(const QByteArray& bytes, InputEncoding encoding)
{
    if (encoding == InputEncoding::Utf8)
        return bytes;
    return QString::fromLocal8Bit(bytes).toUtf8();
}

} // namespace tool
