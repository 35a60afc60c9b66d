// SPDX-License-Identifier: MIT

#pragma once

// The working form ("domain") of the fast transform, which its key schedule
// and the bitsliced transform's subkeys share.
//
// The domain of a 32-bit half h, in bit order as FIPS numbers it (bit 1 =
// most significant), is the 64-bit word
//     D(h) = rotl(h, 9) << 32 | rotl(h, 5).
// In it the eight 6-bit groups that the expansion E makes of h lie at the
// bottom of the eight bytes, so XOR with a subkey laid out the same way and
// eight byte extractions give the S-box indices without any shift of the half
// itself. D is linear, so the round function's tables can hold D of their
// results, and halves stay in the domain for a whole call: the initial and
// final permutations, and with them the CBC chaining, happen outside the
// rounds.

#include "core/cipher/bit_array.h"
#include "core/cipher/fips_tables.h"

#include <cstddef>
#include <cstdint>

namespace textdes::fast {

constexpr std::uint32_t rotl(std::uint32_t value, unsigned shift)
{
    shift &= 31;
    return shift == 0 ? value : (value << shift) | (value >> (32 - shift));
}

constexpr std::uint64_t domainOf(std::uint32_t half)
{
    return std::uint64_t{rotl(half, 9)} << 32 | rotl(half, 5);
}

// The S-box whose input group lies in byte `byte` of the domain.
constexpr std::size_t boxOfByte(std::size_t byte)
{
    return byte < 4 ? 2 * ((4 - byte) % 4) : 2 * ((8 - byte) % 4) + 1;
}

// A 48-bit subkey (bit array) in the domain layout: group b of it in the
// bottom six bits of the byte that holds box b.
constexpr std::uint64_t subkeyOf(const std::uint8_t* subkeyBits)
{
    std::uint64_t word = 0;
    for (std::size_t byte = 0; byte < 8; ++byte) {
        const std::size_t box = boxOfByte(byte);
        word |= bits::wordOf<6>(subkeyBits + 6 * box) << (8 * byte);
    }
    return word;
}

namespace detail {

// Checked bit by bit against E: the domain puts the expansion's groups where
// the subkeys and the S-box tables expect them.
constexpr bool layoutMatchesExpansion()
{
    for (std::size_t bit = 0; bit < 32; ++bit) {
        std::uint8_t half[32] = {};
        half[bit] = 1;
        std::uint8_t expanded[48] = {};
        bits::permute(expanded, half, fips::E.data(), 48);
        const std::uint64_t domain = domainOf(std::uint32_t{1} << (31 - bit));
        if (domain != subkeyOf(expanded) + (domain & 0xC0C0C0C0C0C0C0C0u))
            return false;
    }
    return true;
}

} // namespace detail

static_assert(detail::layoutMatchesExpansion(), "the domain must hold the expansion's groups in its bytes");

} // namespace textdes::fast
