// SPDX-License-Identifier: MIT

#include "qt/utf8_text_p.h"

#include "core/text/utf8_check.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace textdes {

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// The UTF-8 form of UTF-16 code units, counted (target null) or written.
std::size_t encodeUtf8(const char16_t* units, std::size_t count, std::uint8_t* target)
{
    std::size_t length = 0;
    const auto put = [&](unsigned byte) {
        if (target != nullptr)
            target[length] = static_cast<std::uint8_t>(byte);
        ++length;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned unit = units[i];
        if (unit < 0x80) {
            put(unit);
        } else if (unit < 0x800) {
            put(0xC0 | unit >> 6);
            put(0x80 | (unit & 0x3F));
        } else if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            const unsigned point = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            put(0xF0 | point >> 18);
            put(0x80 | (point >> 12 & 0x3F));
            put(0x80 | (point >> 6 & 0x3F));
            put(0x80 | (point & 0x3F));
            ++i;
        } else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i])) {
            put('?'); // the next unit, not a low surrogate, is read on its own
        } else {
            put(0xE0 | unit >> 12);
            put(0x80 | (unit >> 6 & 0x3F));
            put(0x80 | (unit & 0x3F));
        }
    }
    return length;
}

} // namespace

std::optional<LoneSurrogate> loneSurrogate(const QString& text)
{
    const char16_t* units = unitsOf(text);
    const auto count = static_cast<std::size_t>(text.size());
    // One pass the compiler vectorises finds most texts free of surrogates.
    bool surrogates = false;
    for (std::size_t i = 0; i < count; ++i)
        surrogates |= (units[i] & 0xF800u) == 0xD800u;
    if (!surrogates)
        return std::nullopt;
    qsizetype character = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ++character;
        if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1]))
            ++i;
        else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i]))
            return LoneSurrogate{character, units[i]};
    }
    return std::nullopt;
}

std::size_t utf8Size(const char16_t* units, std::size_t count)
{
    return isAscii(units, count) ? count : encodeUtf8(units, count, nullptr);
}

void writeUtf8(const char16_t* units, std::size_t count, std::uint8_t* target)
{
    if (isAscii(units, count))
        std::copy_n(units, count, target); // a loop the compiler narrows many units at a time
    else
        encodeUtf8(units, count, target);
}

std::size_t utf8Size(const QString& text)
{
    return utf8Size(unitsOf(text), static_cast<std::size_t>(text.size()));
}

void writeUtf8(const QString& text, std::uint8_t* target)
{
    writeUtf8(unitsOf(text), static_cast<std::size_t>(text.size()), target);
}

// UTF-8 read with a leading byte-order mark kept: after QString::fromUtf8,
// which drops one, the marks it took are put back.
QString textOfUtf8(const char* bytes, std::size_t size)
{
    const std::size_t marks = leadingByteOrderMarks(bytes, size);
    const std::size_t start = marks * utf8ByteOrderMarkSize;
    QString text = QString::fromUtf8(bytes + start, static_cast<qsizetype>(size - start));
    if (marks != 0) // only then, as prepending copies the whole text
        text.prepend(QString(static_cast<qsizetype>(marks), QChar(0xFEFF)));
    return text;
}

bool fitsInText(const ByteVector& bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    Q_UNUSED(bytes)
    return true;
#else
    // Qt 5's QString::MaxSize, less its header: an upper bound on the units
    // is the bytes; a byte that begins no sequence counts as one unit too.
    constexpr std::size_t maximumUnits = (std::numeric_limits<int>::max() - 64) / 2;
    if (bytes.size() <= maximumUnits)
        return true;
    std::size_t units = 0;
    for (const std::uint8_t byte : bytes)
        units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
    return units <= maximumUnits;
#endif
}

std::optional<QString> strictTextOfUtf8(const char* bytes, std::size_t size)
{
    if (!isUtf8(bytes, size))
        return std::nullopt;
    return textOfUtf8(bytes, size);
}

} // namespace textdes
