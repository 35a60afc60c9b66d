// SPDX-License-Identifier: MIT

#include "core/encoding/base64url.h"

#include <algorithm>

namespace textdes {

// Writes and reads URL-safe Base64 by translating to and from the plain alphabet around the Base64
// codec. Encoding swaps two characters in the finished text; decoding swaps them back in a local
// buffer before feeding the inner decoder. The decoder's counts and positions carry over between
// feed calls, and finish needs them to close the text.
std::int32_t base64UrlEncodedSize(std::size_t length)
{
    const std::int32_t padded = base64EncodedSize(length);
    if (padded < 0)
        return padded;
    return static_cast<std::int32_t>((std::uint64_t{length} * 4 + 2) / 3);
}

void base64UrlEncodeInto(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text)
{
    base64EncodeInto(bytes, length, text);
    // The size stops short of any closing "=", which stays in the buffer behind the text: 4 bytes
    // encode to 8 characters, of which 6 count.
    const auto size = static_cast<std::size_t>(base64UrlEncodedSize(length));
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '+')
            text[i] = '-';
        else if (text[i] == '/')
            text[i] = '_';
    }
}

std::size_t Base64UrlStrictDecoder::feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes)
{
    // Translated a run at a time; '+' and '/' become a byte outside both
    // alphabets, so the decoder refuses them where they stand.
    constexpr std::size_t runSize = 1024;
    std::uint8_t run[runSize];
    std::size_t written = 0;
    for (std::size_t start = 0; start < length; start += runSize) {
        const std::size_t size = std::min(runSize, length - start);
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t c = text[start + i];
            run[i] = c == '-' ? '+' : c == '_' ? '/' : c == '+' || c == '/' ? '*' : c;
            if ((c == '+' || c == '/') && m_refused == 0) {
                m_refused = c;
                m_refusedAt = m_read + start + i;
            }
            m_closed = m_closed || c == '=';
            m_characters += c != '\n' && c != '\r';
        }
        written += m_decoder.feed(run, size, bytes + written);
    }
    // Added after the loop, because m_refusedAt is computed from the count before this piece.
    m_read += length;
    return written;
}

Base64Decoding Base64UrlStrictDecoder::finish(std::uint8_t* bytes, std::size_t& written)
{
    written = 0;
    const std::size_t open = m_characters % 4;
    // Six characters leave 2 open and get "=="; seven leave 3 and get one. A single open character
    // cannot make a byte, so it goes to the decoder unclosed.
    if (!m_closed && (open == 2 || open == 3)) {
        static constexpr std::uint8_t closing[] = "==";
        written = m_decoder.feed(closing, 4 - open, bytes);
    }
    std::size_t closed = 0;
    Base64Decoding decoding = m_decoder.finish(bytes + written, closed);
    written += closed;
    // Puts the real "+" or "/" back in place of the "*" the decoder saw, unless its error is at
    // another position.
    if (decoding.error == Base64Error::Alphabet && m_refused != 0 && decoding.position == m_refusedAt)
        decoding.character = m_refused;
    return decoding;
}

} // namespace textdes
