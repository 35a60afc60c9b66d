// SPDX-License-Identifier: MIT

#pragma once

#include "core/base64/base64.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// URL-safe Base64 (RFC 4648 section 5): "-" and "_" for "+" and "/". Written
// without the closing "=", as URLs and JSON Web Tokens carry it; read with
// or without it.

// The length of the text without "=": ceil(4n / 3). Negative where
// base64EncodedSize is.
std::int32_t base64UrlEncodedSize(std::size_t length);

// Writes the base64UrlEncodedSize(length) characters of `bytes` to `text`,
// which has room for base64EncodedSize(length).
void base64UrlEncodeInto(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text);

// The strict reading in pieces, by the strict Base64 decoder on the text
// with "-" and "_" in place: "+" and "/" are outside this alphabet, and a
// text without "=" is closed as if it had them. The errors and their
// positions are the Base64 decoder's.
class Base64UrlStrictDecoder {
public:
    // As Base64StrictDecoder::feed.
    std::size_t feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes);
    // As Base64StrictDecoder::finish.
    Base64Decoding finish(std::uint8_t* bytes, std::size_t& written);

private:
    Base64StrictDecoder m_decoder;
    std::size_t m_characters = 0; // line breaks aside
    bool m_closed = false;        // an "=" was read
    // The first "+" or "/", for the message: the decoder sees it translated.
    std::size_t m_read = 0;
    std::size_t m_refusedAt = 0;
    std::uint8_t m_refused = 0;
};

} // namespace textdes
