// SPDX-License-Identifier: MIT

#pragma once

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF, no character cut off), checked whole or piece by piece.
// Inline, as the command line tool, which sees only the library's exports,
// checks its streams with it too.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textdes {

class Utf8Check {
public:
    // False from the first byte that is not UTF-8 on; a character may be
    // cut between one piece and the next.
    bool add(const char* data, std::size_t size);
    // Whether all of it was UTF-8, with no character cut short at the end.
    bool finish() const { return m_valid && m_needed == 0; }

private:
    void continueCharacter(const unsigned char* bytes, std::size_t size, std::size_t& at);

    bool m_valid = true;
    unsigned m_needed = 0; // continuation bytes still to come
    unsigned m_low = 0x80; // the range of the next one
    unsigned m_high = 0xBF;
};

// The bytes of a character that the end of a piece cuts, one at a time.
inline void Utf8Check::continueCharacter(const unsigned char* bytes, std::size_t size, std::size_t& at)
{
    while (m_valid && m_needed > 0 && at < size) {
        m_valid = bytes[at] >= m_low && bytes[at] <= m_high;
        ++at;
        --m_needed;
        m_low = 0x80;
        m_high = 0xBF;
    }
}

inline bool Utf8Check::add(const char* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    continueCharacter(bytes, size, i);
    if (!m_valid)
        return false;
    while (i < size) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            // Then eight bytes at a time while all are ASCII, as a Base64 text is.
            ++i;
            std::uint64_t word = 0;
            while (size - i >= sizeof word && (std::memcpy(&word, bytes + i, sizeof word), true)
                   && (word & 0x8080808080808080u) == 0)
                i += sizeof word;
            continue;
        }
        // The length of the sequence, and the range of its second byte.
        std::size_t length = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return m_valid = false;
        }
        if (size - i < length) { // cut by the piece's end
            m_needed = static_cast<unsigned>(length - 1);
            m_low = low;
            m_high = high;
            ++i;
            continueCharacter(bytes, size, i);
            return m_valid;
        }
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return m_valid = false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return m_valid = false;
        }
        i += length;
    }
    return true;
}

inline bool isUtf8(const char* data, std::size_t size)
{
    Utf8Check check;
    return check.add(data, size) && check.finish();
}

inline constexpr std::size_t utf8ByteOrderMarkSize = 3;

// How many UTF-8 byte-order marks the bytes begin with.
inline std::size_t leadingByteOrderMarks(const char* data, std::size_t size)
{
    std::size_t marks = 0;
    while (size - marks * utf8ByteOrderMarkSize >= utf8ByteOrderMarkSize
           && std::memcmp(data + marks * utf8ByteOrderMarkSize, "\xEF\xBB\xBF", utf8ByteOrderMarkSize) == 0)
        ++marks;
    return marks;
}

} // namespace textdes
