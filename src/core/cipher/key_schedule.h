// SPDX-License-Identifier: MIT

#pragma once

// The DES key schedule: the 16 subkeys of an 8-byte key through PC-1, the
// shifts of C and D, and PC-2. Two forms: bit arrays exactly as FIPS 46-3
// states it, for the reference transform; and words in the domain layout
// (see domain.h) for the fast and bitsliced transforms, through PC-1 and PC-2
// lookup tables computed at compile time from the bit-array permutations.
// PC-1 drops the parity bits, so keys that differ only in the low bit of
// their bytes are the same key.

#include "core/cipher/bit_array.h"
#include "core/cipher/cipher_types.h"
#include "core/cipher/compiler_hints.h"
#include "core/cipher/domain.h"
#include "core/cipher/fips_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes::bits {

// The 16 subkeys K1..K16 of one DES key, 48 bit elements each.
using KeySchedule = std::array<std::array<std::uint8_t, 48>, 16>;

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

} // namespace textdes::bits

namespace textdes::fast {

// 16 subkeys in the order the rounds apply them, laid out as the domain.
using Subkeys = std::array<std::uint64_t, 16>;

namespace detail {

// A linear bit map, given on a set bit at a time, as lookup tables on groups
// of `GroupBits` input bits: table[g][v] is the image of an input holding v in
// group g (counted from the most significant end) and zero elsewhere.
template <std::size_t InputBits, std::size_t GroupBits>
struct LinearMap {
    static constexpr std::size_t groups = InputBits / GroupBits;
    static constexpr std::size_t values = std::size_t{1} << GroupBits;
    std::array<std::array<std::uint64_t, values>, groups> table{};

    template <typename Map>
    static constexpr LinearMap of(Map map)
    {
        LinearMap result{};
        for (std::size_t g = 0; g < groups; ++g) {
            for (std::size_t v = 0; v < values; ++v)
                result.table[g][v] = map(std::uint64_t{v} << (InputBits - GroupBits * (g + 1)));
        }
        return result;
    }

    constexpr std::uint64_t operator()(std::uint64_t input) const
    {
        std::uint64_t output = 0;
        TEXTDES_UNROLLED
        for (std::size_t g = 0; g < groups; ++g)
            output ^= table[g][input >> (InputBits - GroupBits * (g + 1)) & (values - 1)];
        return output;
    }
};

// PC-1 of a key (a big-endian word) as C << 28 | D.
constexpr std::uint64_t permutedChoice1(std::uint64_t key)
{
    std::uint8_t keyBits[64] = {};
    bits::bitsOf<64>(key, keyBits);
    std::uint8_t cd[56] = {};
    bits::permute(cd, keyBits, fips::PC1.data(), 56);
    return bits::wordOf<56>(cd);
}

// PC-2 of C << 28 | D, as a subkey in the domain layout.
constexpr std::uint64_t permutedChoice2(std::uint64_t cd)
{
    std::uint8_t cdBits[56] = {};
    bits::bitsOf<56>(cd, cdBits);
    std::uint8_t subkeyBits[48] = {};
    bits::permute(subkeyBits, cdBits, fips::PC2.data(), 48);
    return subkeyOf(subkeyBits);
}

inline constexpr auto pc1Table = LinearMap<64, 4>::of(permutedChoice1);
inline constexpr auto pc2Table = LinearMap<56, 7>::of(permutedChoice2);

constexpr std::uint32_t rotate28(std::uint32_t half, unsigned shift)
{
    return (half << shift | half >> (28 - shift)) & 0x0FFFFFFFu;
}

} // namespace detail

// The subkeys of an 8-byte key, K1..K16 to encrypt or K16..K1 to decrypt.
constexpr Subkeys buildSubkeys(const std::uint8_t* key, CipherDirection direction)
{
    std::uint64_t keyWord = 0;
    TEXTDES_UNROLLED
    for (std::size_t i = 0; i < 8; ++i)
        keyWord = keyWord << 8 | key[i];
    const std::uint64_t cd = detail::pc1Table(keyWord);
    auto c = static_cast<std::uint32_t>(cd >> 28);
    auto d = static_cast<std::uint32_t>(cd & 0x0FFFFFFFu);
    Subkeys subkeys{};
    TEXTDES_UNROLLED
    for (std::size_t i = 0; i < 16; ++i) {
        c = detail::rotate28(c, fips::Shifts[i]);
        d = detail::rotate28(d, fips::Shifts[i]);
        const std::size_t slot = direction == CipherDirection::Encrypt ? i : 15 - i;
        subkeys[slot] = detail::pc2Table(std::uint64_t{c} << 28 | d);
    }
    return subkeys;
}

namespace detail {

// The tables against the bit-array schedule. The schedule is linear in the
// key, so agreeing on every key with one bit set is agreeing on all keys.
constexpr bool wordsMatchTheBitArrays()
{
    for (std::size_t bit = 0; bit < 64; ++bit) {
        std::uint8_t key[8] = {};
        key[bit / 8] = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        const bits::KeySchedule reference = bits::buildKeySchedule(key);
        const Subkeys encrypt = buildSubkeys(key, CipherDirection::Encrypt);
        const Subkeys decrypt = buildSubkeys(key, CipherDirection::Decrypt);
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint64_t expected = subkeyOf(reference[i].data());
            if (encrypt[i] != expected || decrypt[15 - i] != expected)
                return false;
        }
    }
    return true;
}

} // namespace detail

static_assert(detail::wordsMatchTheBitArrays(), "the PC-1 and PC-2 tables must give the FIPS key schedule");

} // namespace textdes::fast
