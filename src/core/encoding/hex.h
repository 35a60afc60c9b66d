// SPDX-License-Identifier: MIT

#pragma once

#include "core/base64/base64.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// Hex (RFC 4648 section 8, "base16"): two digits a byte, written in lower
// case as `xxd -p` writes them, read in either case.

// Writes the 2 * length digits of `bytes` to `text`.
void hexEncodeInto(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text);

// The strict reading in pieces, as Base64StrictDecoder reads Base64: digits
// of either case, line breaks (CR and LF) between them skipped, nothing else.
// Errors are told as Base64's are: Alphabet for another character, Length
// for an odd number of digits, at the position counted from the text's start.
class HexStrictDecoder {
public:
    // Reads `length` more characters and writes the bytes of the pairs they
    // complete to `bytes`, which has room for length / 2 + 1; returns how
    // many it wrote.
    std::size_t feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes);
    // The end of the text: the error found, if any.
    Base64Decoding finish() const;

private:
    int m_high = -1; // the first digit of a pair begun, or -1
    std::size_t m_position = 0;
    Base64Decoding m_error;
};

} // namespace textdes
