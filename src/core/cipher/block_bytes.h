// SPDX-License-Identifier: MIT

#pragma once

// Blocks as the big-endian 64-bit words the transforms work on. Written as one
// expression, which compilers turn into a single load or store with a byte swap.

#include <cstdint>
#include <cstring>

namespace textdes {

constexpr std::uint64_t loadBlock(const std::uint8_t* bytes)
{
    return std::uint64_t{bytes[0]} << 56 | std::uint64_t{bytes[1]} << 48 | std::uint64_t{bytes[2]} << 40
        | std::uint64_t{bytes[3]} << 32 | std::uint64_t{bytes[4]} << 24 | std::uint64_t{bytes[5]} << 16
        | std::uint64_t{bytes[6]} << 8 | std::uint64_t{bytes[7]};
}

constexpr void storeBlock(std::uint64_t word, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>(word >> 56);
    bytes[1] = static_cast<std::uint8_t>(word >> 48);
    bytes[2] = static_cast<std::uint8_t>(word >> 40);
    bytes[3] = static_cast<std::uint8_t>(word >> 32);
    bytes[4] = static_cast<std::uint8_t>(word >> 24);
    bytes[5] = static_cast<std::uint8_t>(word >> 16);
    bytes[6] = static_cast<std::uint8_t>(word >> 8);
    bytes[7] = static_cast<std::uint8_t>(word);
}

// The 8 bytes at `a` XOR those at `b` into `target`, which may be either;
// byte order does not matter to XOR, so there is no swap.
inline void xorBlocks(std::uint8_t* target, const std::uint8_t* a, const std::uint8_t* b)
{
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    x ^= y;
    std::memcpy(target, &x, 8);
}

// The 8 bytes at `target` XOR those at `other`.
inline void xorBlock(std::uint8_t* target, const std::uint8_t* other)
{
    xorBlocks(target, target, other);
}

} // namespace textdes
