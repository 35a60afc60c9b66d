// SPDX-License-Identifier: MIT

#pragma once

// DES exactly as FIPS 46-3 states it, over bit arrays of one byte per bit
// (see bit_array.h). It is the library's reference definition of DES: slow
// and plain on purpose, and usable at compile time so that faster tables can
// be derived from it.

#include "core/cipher/bit_array.h"
#include "core/cipher/block_bytes.h"
#include "core/cipher/cipher_types.h"
#include "core/cipher/fips_tables.h"
#include "core/cipher/key_schedule.h"

#include <cstddef>
#include <cstdint>

namespace textdes::bits {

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

namespace textdes {

// The reference in the shape of every transform (see triple_des.h): each
// pass a whole DES block, its permutations included, on blocks as they are.
struct BitTransform {
    struct Schedule {
        bits::KeySchedule subkeys;
        CipherDirection direction;
    };
    static constexpr bool available = true;
    static constexpr std::size_t width = 1;

    static constexpr void buildSchedule(const std::uint8_t* key, CipherDirection direction,
                                        Schedule& schedule)
    {
        schedule = {bits::buildKeySchedule(key), direction};
    }

    using Block = std::uint64_t;
    static constexpr Block enter(std::uint64_t block) { return block; }
    static constexpr std::uint64_t leave(Block block) { return block; }
    static constexpr Block feedback(Block ciphered) { return ciphered; }

    static constexpr void cipherBlock(const Schedule* passes, std::size_t passCount, Block& block)
    {
        std::uint8_t bytes[8] = {};
        storeBlock(block, bytes);
        for (std::size_t pass = 0; pass < passCount; ++pass)
            bits::desBlock(bytes, passes[pass].subkeys, passes[pass].direction, bytes);
        block = loadBlock(bytes);
    }

    static constexpr void cipherBlocks(const Schedule* passes, std::size_t passCount,
                                       const std::uint8_t* source, std::uint8_t* target, std::size_t count)
    {
        for (std::size_t j = 0; j < count; ++j) {
            Block block = loadBlock(source + 8 * j);
            cipherBlock(passes, passCount, block);
            storeBlock(block, target + 8 * j);
        }
    }
};

namespace detail {

// The worked example of DES that textbooks trace step by step.
constexpr bool referenceKnownAnswer()
{
    constexpr std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    constexpr std::uint8_t plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    constexpr std::uint8_t expected[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    const bits::KeySchedule schedule = bits::buildKeySchedule(key);
    std::uint8_t block[8] = {};
    bits::desBlock(plain, schedule, CipherDirection::Encrypt, block);
    for (std::size_t i = 0; i < 8; ++i) {
        if (block[i] != expected[i])
            return false;
    }
    bits::desBlock(block, schedule, CipherDirection::Decrypt, block);
    for (std::size_t i = 0; i < 8; ++i) {
        if (block[i] != plain[i])
            return false;
    }
    return true;
}

} // namespace detail

static_assert(detail::referenceKnownAnswer(), "DES must reproduce its known answer");

} // namespace textdes
