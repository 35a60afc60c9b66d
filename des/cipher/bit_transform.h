#pragma once

// DES exactly as FIPS 46-3 states it, over bit arrays of one byte per bit:
// element 0 is the most significant bit of the first byte, so the standard's
// 1-based positions index these arrays after subtracting one. It is the
// library's reference definition of DES: slow and plain on purpose, and usable
// at compile time so that faster tables can be derived from it.

#include "des/cipher/cipher_types.h"
#include "des/cipher/fips_tables.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace textdes::bits {

// The 16 subkeys K1..K16 of one DES key, 48 bit elements each.
using KeySchedule = std::array<std::array<std::uint8_t, 48>, 16>;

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

// The eight S-boxes: 48 elements in, 32 out. For each box the outer bits of its
// six pick the row and the inner four the column.
constexpr void substitute(const std::uint8_t* input, std::uint8_t* output)
{
    for (std::size_t box = 0; box < 8; ++box) {
        const std::uint8_t* x = input + 6 * box;
        const unsigned row = 2u * x[0] + x[5];
        const unsigned column = 8u * x[1] + 4u * x[2] + 2u * x[3] + x[4];
        const unsigned value = fips::S[64 * box + 16 * row + column];
        for (std::size_t k = 0; k < 4; ++k)
            output[4 * box + k] = static_cast<std::uint8_t>((value >> (3 - k)) & 1u);
    }
}

// f(R, K) in place of the 32-element right half R.
constexpr void roundFunction(std::uint8_t* right, const std::uint8_t* subkey)
{
    std::uint8_t expanded[48] = {};
    permute(expanded, right, fips::E.data(), 48);
    xorBytes(expanded, subkey, 48);
    substitute(expanded, right);
    permute(right, right, fips::P.data(), 32);
}

// The 16 subkeys of the 8 key bytes. PC-1 drops the parity bits, so keys that
// differ only in the low bit of their bytes are the same key.
constexpr KeySchedule buildKeySchedule(const std::uint8_t* key)
{
    std::uint8_t keyBits[64] = {};
    bytesToBits(key, 64, keyBits);
    std::uint8_t cd[56] = {}; // C is elements 0..27, D is 28..55
    permute(cd, keyBits, fips::PC1.data(), 56);
    KeySchedule schedule{};
    for (std::size_t i = 0; i < 16; ++i) {
        rotateLeft(cd, 28, fips::Shifts[i]);
        rotateLeft(cd + 28, 28, fips::Shifts[i]);
        permute(schedule[i].data(), cd, fips::PC2.data(), 48);
    }
    return schedule;
}

// One block. Decrypt runs the inverse transform (subkeys K16 down to K1). The
// input is wholly read before the output is written, so both may be one buffer.
constexpr void desBlock(const std::uint8_t* input, const KeySchedule& schedule, CipherDirection direction,
                        std::uint8_t* output)
{
    std::uint8_t block[64] = {};
    bytesToBits(input, 64, block);
    permute(block, block, fips::IP.data(), 64);
    std::uint8_t* left = block;
    std::uint8_t* right = block + 32;
    for (std::size_t round = 0; round < 16; ++round) {
        const std::size_t k = direction == CipherDirection::Encrypt ? round : 15 - round;
        std::uint8_t f[32] = {};
        for (std::size_t i = 0; i < 32; ++i)
            f[i] = right[i];
        roundFunction(f, schedule[k].data());
        for (std::size_t i = 0; i < 32; ++i) {
            const std::uint8_t newRight = static_cast<std::uint8_t>(left[i] ^ f[i]);
            left[i] = right[i];
            right[i] = newRight;
        }
    }
    rotateLeft(block, 64, 32); // the last round's halves are not exchanged: R16 L16
    permute(block, block, fips::IPInverse.data(), 64);
    bitsToBytes(block, 64, output);
}

} // namespace textdes::bits
