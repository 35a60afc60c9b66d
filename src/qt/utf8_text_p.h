// SPDX-License-Identifier: MIT

#pragma once

// Text between QString's UTF-16 and UTF-8 bytes, either way, as Qt converts
// it but without its intermediate byte arrays, and with a leading
// byte-order mark kept as a character.

#include "core/memory/byte_vector.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace textdes {

inline const char16_t* unitsOf(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Whether UTF-16 code units are all ASCII, and so their own UTF-8 (and
// Latin-1) bytes. A loop the compiler turns into vector code.
inline bool isAscii(const char16_t* units, std::size_t count)
{
    char16_t any = 0;
    for (std::size_t i = 0; i < count; ++i)
        any = static_cast<char16_t>(any | units[i]);
    return any < 0x80;
}

// The first surrogate of a text that stands in no pair, which makes the
// text no valid UTF-16: its place as a person counts characters (from 1, a
// pair as one) and its code unit. Nothing for valid UTF-16.
struct LoneSurrogate {
    qsizetype character = 0;
    char16_t unit = 0;
};
std::optional<LoneSurrogate> loneSurrogate(const QString& text);

// QString::toUtf8's length and bytes without its byte array: an unpaired
// surrogate becomes "?", as Qt writes it.
std::size_t utf8Size(const QString& text);
void writeUtf8(const QString& text, std::uint8_t* target);
// The same for the first `count` code units alone.
std::size_t utf8Size(const char16_t* units, std::size_t count);
void writeUtf8(const char16_t* units, std::size_t count, std::uint8_t* target);

// QString::fromUtf8, but a leading U+FEFF stays a character of the text
// (QString::fromUtf8 alone drops one).
QString textOfUtf8(const char* bytes, std::size_t size);
inline QString textOfUtf8(const ByteVector& bytes)
{
    return textOfUtf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whether textOfUtf8 can make a QString of the bytes: Qt 5's hold fewer
// than 2^30 UTF-16 code units, Qt 6's as many as memory does.
bool fitsInText(const ByteVector& bytes);

// The same for strict UTF-8 only: nothing for bytes that are not.
std::optional<QString> strictTextOfUtf8(const char* bytes, std::size_t size);

} // namespace textdes
