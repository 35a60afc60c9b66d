// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace textdes {

// The buffer type shared by the cipher engine and the Base64 codec: contiguous
// bytes that know their size. A vector created with a size is zero-filled, and
// both the engine and the codec rely on that fill for the bytes they never write.
using ByteVector = std::vector<std::uint8_t>;

// Creates a zero-filled vector from a signed 32-bit size. A negative size (the
// codec's sign that a size does not fit) fails with the standard length error.
inline ByteVector makeByteVector(std::int32_t size)
{
    if (size < 0)
        throw std::length_error("textdes: byte vector size out of range");
    return ByteVector(static_cast<std::size_t>(size));
}

} // namespace textdes
