#pragma once

#include "des/byte_vector.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// Standard Base64 (RFC 4648 section 4, "=" padding, no line breaks).

// 4 * ceil(n / 3) + 1 for n input bytes: the text and its terminating zero
// byte. Negative when that does not fit a signed 32-bit size, that is for
// inputs over 1,610,612,733 bytes.
std::int32_t base64EncodedSize(std::size_t length);
inline std::int32_t base64EncodedSize(const ByteVector& bytes)
{
    return base64EncodedSize(bytes.size());
}

// 3 * floor(n / 4) + 1 for n text bytes: three bytes per whole group of four
// characters and one zero byte more. Negative for texts of 2^31 bytes or more.
std::int32_t base64DecodedSize(std::size_t length);
inline std::int32_t base64DecodedSize(const ByteVector& text)
{
    return base64DecodedSize(text.size());
}

// The Base64 text of `bytes` followed by one zero byte, so the result reads as
// a C string; an empty input gives just that zero byte. Throws
// std::length_error past the size limit.
ByteVector base64Encode(const ByteVector& bytes);

// Decodes every whole group of four characters and never refuses a text:
// characters outside the alphabet ("=" and any byte from 0x80 up included)
// count as zero bits in their place, nothing is skipped, and the one to three
// characters behind the last whole group are not read. The result always has
// base64DecodedSize(text) bytes, which is also stored in `decodedSize`: the
// decoded bytes, a zero byte for each closing "=", and one zero byte more.
ByteVector base64Decode(const ByteVector& text, std::int32_t& decodedSize);

} // namespace textdes
