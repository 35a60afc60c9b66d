// SPDX-License-Identifier: MIT

#pragma once

// Bits as the reference transform holds them: arrays of one element per bit,
// element 0 the most significant bit of the first byte, so that FIPS 46-3's
// 1-based positions index them after subtracting one. Usable at compile time,
// where the fast tables are derived through them.

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace textdes::bits {

// bits[i] = bit 7 - (i mod 8) of bytes[i / 8].
constexpr void bytesToBits(const std::uint8_t* bytes, std::size_t bitCount, std::uint8_t* bits)
{
    for (std::size_t i = 0; i < bitCount; ++i)
        bits[i] = static_cast<std::uint8_t>((bytes[i / 8] >> (7 - i % 8)) & 1u);
}

constexpr void bitsToBytes(const std::uint8_t* bits, std::size_t bitCount, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < (bitCount + 7) / 8; ++i)
        bytes[i] = 0;
    for (std::size_t i = 0; i < bitCount; ++i)
        bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (bits[i] & 1u) << (7 - i % 8));
}

// The first N elements of a bit array as a word, element 0 its most
// significant bit, and back.
template <std::size_t N>
constexpr std::uint64_t wordOf(const std::uint8_t* bitArray)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < N; ++i)
        word = word << 1 | bitArray[i];
    return word;
}

template <std::size_t N>
constexpr void bitsOf(std::uint64_t word, std::uint8_t* bitArray)
{
    for (std::size_t i = 0; i < N; ++i)
        bitArray[i] = static_cast<std::uint8_t>(word >> (N - 1 - i) & 1);
}

// destination[i] = source[table[i] - 1]. Gathers into a temporary first, so the
// destination may be the source itself.
constexpr void permute(std::uint8_t* destination, const std::uint8_t* source, const std::uint8_t* table,
                       std::size_t count)
{
    if (destination == nullptr)
        return;
    assert(count <= 256);
    std::uint8_t gathered[256] = {};
    for (std::size_t i = 0; i < count; ++i)
        gathered[i] = source[table[i] - 1];
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = gathered[i];
}

constexpr void xorBytes(std::uint8_t* target, const std::uint8_t* other, std::size_t count)
{
    if (target == nullptr || other == nullptr)
        return;
    for (std::size_t i = 0; i < count; ++i)
        target[i] = static_cast<std::uint8_t>(target[i] ^ other[i]);
}

// Rotates the first `count` elements left by `shift`.
constexpr void rotateLeft(std::uint8_t* array, std::size_t count, std::size_t shift)
{
    assert(shift <= count && shift <= 256);
    std::uint8_t setAside[256] = {};
    for (std::size_t i = 0; i < shift; ++i)
        setAside[i] = array[i];
    for (std::size_t i = shift; i < count; ++i)
        array[i - shift] = array[i];
    for (std::size_t i = 0; i < shift; ++i)
        array[count - shift + i] = setAside[i];
}

} // namespace textdes::bits
