// SPDX-License-Identifier: MIT

#pragma once

#include "core/base64/base64.h"
#include "core/encoding/base64url.h"
#include "core/encoding/hex.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The forms a ciphertext is written in, one codec each.
enum class TextEncoding : std::uint8_t {
    Base64,      // one line
    Base64Lines, // lines of 64 characters, each ended by "\n", as `openssl enc -a` writes them
    Base64Url,   // "-" and "_", no "="
    Hex,         // lower case
    Raw,         // the bytes themselves
};

// Characters of Base64 a line, and the bytes they hold.
inline constexpr std::size_t base64LineLength = 64;
inline constexpr std::size_t base64LineBytes = 48;

// The length of the encoded form of `length` bytes; negative past 2^31 - 1.
// A text written in pieces is the pieces' texts one after the other when
// every piece but the last is a multiple of base64LineBytes bytes.
std::int32_t encodedSize(TextEncoding encoding, std::size_t length);

// Writes the encodedSize(length) characters of `bytes` to `text`, which has
// room for that and base64EncodedSize(length).
void encodeInto(TextEncoding encoding, const std::uint8_t* bytes, std::size_t length, std::uint8_t* text);

// The strict reading of a text encoding (Base64Lines reads as Base64), in
// pieces; Raw is no text and takes its bytes as they are.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding)
        : m_encoding(encoding)
    {
    }

    // Reads `length` more characters, writing to `bytes`, which has room for
    // (length / 4 + 1) * 3 bytes (`length` for Raw), those they complete;
    // returns how many.
    std::size_t feed(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes);
    // The end of the text: the error found, or the last bytes (up to 2).
    Base64Decoding finish(std::uint8_t* bytes, std::size_t& written);

private:
    TextEncoding m_encoding;
    Base64StrictDecoder m_base64;
    Base64UrlStrictDecoder m_base64Url;
    HexStrictDecoder m_hex;
};

// The whole text at once, as the decoder reads it in pieces; `bytes` holds
// the result, or nothing on an error.
Base64Decoding decodeStrict(TextEncoding encoding, const std::uint8_t* text, std::size_t length,
                            ByteVector& bytes);

} // namespace textdes
