// SPDX-License-Identifier: MIT

#include "core/encoding/hex.h"

namespace textdes {

namespace {

// Converts bytes to hex digits and back, the decoder holding an unpaired digit in m_high so that a
// pair may be split between two feed calls. The first bad character is kept in m_error, which
// stops further reading until finish reports it.
constexpr char digits[] = "0123456789abcdef";

int valueOf(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void hexEncodeInto(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text)
{
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = static_cast<std::uint8_t>(digits[bytes[i] >> 4]);
        text[2 * i + 1] = static_cast<std::uint8_t>(digits[bytes[i] & 15]);
    }
}

std::size_t HexStrictDecoder::feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes)
{
    std::size_t written = 0;
    // The position also advances over skipped line breaks, so errors count them.
    for (std::size_t i = 0; i < length && m_error.error == Base64Error::None; ++i, ++m_position) {
        const std::uint8_t c = text[i];
        if (c == '\n' || c == '\r')
            continue;
        const int value = valueOf(c);
        if (value < 0) {
            m_error = {Base64Error::Alphabet, m_position, c};
        } else if (m_high < 0) {
            m_high = value;
        } else {
            // The first digit is the high half: "4" then "a" gives 4 << 4 | 10, or 0x4a.
            bytes[written++] = static_cast<std::uint8_t>(m_high << 4 | value);
            m_high = -1;
        }
    }
    return written;
}

Base64Decoding HexStrictDecoder::finish() const
{
    // A bad character found earlier takes precedence over an odd digit count.
    if (m_error.error == Base64Error::None && m_high >= 0)
        return {Base64Error::Length, m_position};
    return m_error;
}

} // namespace textdes
