#pragma once

// DES on 32-bit halves, for speed. Every table here is computed at compile
// time from the FIPS 46-3 tables through the bit-array routines, so those
// tables remain the one statement of DES and nothing is typed in twice.
//
// The working form ("domain") of a 32-bit half h, in bit order as FIPS
// numbers it (bit 1 = most significant), is the 64-bit word
//     D(h) = rotl(h, 9) << 32 | rotl(h, 5).
// In it the eight 6-bit groups that the expansion E makes of h lie at the
// bottom of the eight bytes, so XOR with a subkey laid out the same way and
// eight byte extractions give the S-box indices without any shift of the half
// itself. D is linear, so the round function's tables can hold D of their
// results, and halves stay in the domain for a whole call: the initial and
// final permutations, and with them the CBC chaining, happen outside the
// rounds.

#include "des/cipher/bit_transform.h"
#include "des/cipher/fips_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes::fast {

// 16 subkeys in the order the rounds apply them, laid out as the domain.
using Schedule = std::array<std::uint64_t, 16>;

namespace detail {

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

// Bit arrays (one element per bit, most significant first) to words and back.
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

// A 48-bit subkey (bit array) in the domain layout: group b of it in the
// bottom six bits of the byte that holds box b.
constexpr std::uint64_t subkeyOf(const std::uint8_t* subkeyBits)
{
    std::uint64_t word = 0;
    for (std::size_t byte = 0; byte < 8; ++byte) {
        const std::size_t box = boxOfByte(byte);
        word |= wordOf<6>(subkeyBits + 6 * box) << (8 * byte);
    }
    return word;
}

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
        for (std::size_t g = 0; g < groups; ++g)
            output ^= table[g][input >> (InputBits - GroupBits * (g + 1)) & (values - 1)];
        return output;
    }
};

// The initial permutation of a block (read as a big-endian word), giving
// rotl(L0, 5) << 32 | rotl(R0, 5).
constexpr std::uint64_t initialPermutation(std::uint64_t block)
{
    std::uint8_t bitArray[64] = {};
    bitsOf<64>(block, bitArray);
    bits::permute(bitArray, bitArray, fips::IP.data(), 64);
    const auto left = static_cast<std::uint32_t>(wordOf<32>(bitArray));
    const auto right = static_cast<std::uint32_t>(wordOf<32>(bitArray + 32));
    return std::uint64_t{rotl(left, 5)} << 32 | rotl(right, 5);
}

// The final permutation from rotl(R16, 5) << 32 | rotl(L16, 5), the low halves
// of the two domain words, to the output block as a big-endian word.
constexpr std::uint64_t finalPermutation(std::uint64_t halves)
{
    const std::uint32_t right = rotl(static_cast<std::uint32_t>(halves >> 32), 27);
    const std::uint32_t left = rotl(static_cast<std::uint32_t>(halves), 27);
    std::uint8_t bitArray[64] = {};
    bitsOf<64>(std::uint64_t{right} << 32 | left, bitArray);
    bits::permute(bitArray, bitArray, fips::IPInverse.data(), 64);
    return wordOf<64>(bitArray);
}

// PC-1 of a key (a big-endian word) as C << 28 | D.
constexpr std::uint64_t permutedChoice1(std::uint64_t key)
{
    std::uint8_t keyBits[64] = {};
    bitsOf<64>(key, keyBits);
    std::uint8_t cd[56] = {};
    bits::permute(cd, keyBits, fips::PC1.data(), 56);
    return wordOf<56>(cd);
}

// PC-2 of C << 28 | D, as a subkey in the domain layout.
constexpr std::uint64_t permutedChoice2(std::uint64_t cd)
{
    std::uint8_t cdBits[56] = {};
    bitsOf<56>(cd, cdBits);
    std::uint8_t subkeyBits[48] = {};
    bits::permute(subkeyBits, cdBits, fips::PC2.data(), 48);
    return subkeyOf(subkeyBits);
}

// The round function's S-box and P step for one box, in the domain: the entry
// for v is D(P(S_box(v))) with the box's output alone, for any byte value v
// (the two top bits of a byte are not part of the group and are ignored).
using SpTable = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr SpTable makeSpTable()
{
    SpTable table{};
    for (std::size_t byte = 0; byte < 8; ++byte) {
        const std::size_t box = boxOfByte(byte);
        for (std::size_t v = 0; v < 64; ++v) {
            std::uint8_t expanded[48] = {};
            bitsOf<6>(v, expanded + 6 * box);
            std::uint8_t output[32] = {};
            bits::substitute(expanded, output);
            for (std::size_t i = 0; i < 32; ++i) {
                if (i / 4 != box)
                    output[i] = 0;
            }
            bits::permute(output, output, fips::P.data(), 32);
            const std::uint64_t entry = domainOf(static_cast<std::uint32_t>(wordOf<32>(output)));
            for (std::size_t top = 0; top < 4; ++top)
                table[byte][top << 6 | v] = entry;
        }
    }
    return table;
}

inline constexpr SpTable spTable = makeSpTable();
inline constexpr auto ipTable = LinearMap<64, 4>::of(initialPermutation);
inline constexpr auto fpTable = LinearMap<64, 4>::of(finalPermutation);
inline constexpr auto pc1Table = LinearMap<64, 4>::of(permutedChoice1);
inline constexpr auto pc2Table = LinearMap<56, 7>::of(permutedChoice2);

constexpr std::uint64_t roundFunction(std::uint64_t right, std::uint64_t subkey)
{
    // Two bytes at a time from the bottom of a word that shifts down, which
    // compilers turn into one byte move each; and a balanced tree of XORs, so
    // that the lookups add the latency of three XORs, not eight.
    std::uint64_t x = right ^ subkey;
    const std::uint64_t a = spTable[0][x & 0xFF] ^ spTable[1][x >> 8 & 0xFF];
    x >>= 16;
    const std::uint64_t b = spTable[2][x & 0xFF] ^ spTable[3][x >> 8 & 0xFF];
    x >>= 16;
    const std::uint64_t c = spTable[4][x & 0xFF] ^ spTable[5][x >> 8 & 0xFF];
    x >>= 16;
    const std::uint64_t d = spTable[6][x & 0xFF] ^ spTable[7][x >> 8 & 0xFF];
    return (a ^ b) ^ (c ^ d);
}

constexpr std::uint32_t rotate28(std::uint32_t half, unsigned shift)
{
    return (half << shift | half >> (28 - shift)) & 0x0FFFFFFFu;
}

} // namespace detail

// The subkeys of an 8-byte key, K1..K16 to encrypt or K16..K1 to decrypt.
constexpr Schedule buildSchedule(const std::uint8_t* key, CipherDirection direction)
{
    std::uint64_t keyWord = 0;
    for (std::size_t i = 0; i < 8; ++i)
        keyWord = keyWord << 8 | key[i];
    const std::uint64_t cd = detail::pc1Table(keyWord);
    auto c = static_cast<std::uint32_t>(cd >> 28);
    auto d = static_cast<std::uint32_t>(cd & 0x0FFFFFFFu);
    Schedule schedule{};
    for (std::size_t i = 0; i < 16; ++i) {
        c = detail::rotate28(c, fips::Shifts[i]);
        d = detail::rotate28(d, fips::Shifts[i]);
        const std::size_t slot = direction == CipherDirection::Encrypt ? i : 15 - i;
        schedule[slot] = detail::pc2Table(std::uint64_t{c} << 28 | d);
    }
    return schedule;
}

// Halves of a block in the domain: `left` and `right` are D(L) and D(R).
struct Halves {
    std::uint64_t left;
    std::uint64_t right;
};

// The initial permutation of a block given as a big-endian word.
constexpr Halves enterDomain(std::uint64_t block)
{
    const std::uint64_t permuted = detail::ipTable(block);
    const auto widen
        = [](std::uint32_t rotated) { return std::uint64_t{detail::rotl(rotated, 4)} << 32 | rotated; };
    return {widen(static_cast<std::uint32_t>(permuted >> 32)), widen(static_cast<std::uint32_t>(permuted))};
}

// The final permutation of the halves after the last round, as they stand
// (the output is R16 L16), to a big-endian word.
constexpr std::uint64_t leaveDomain(const Halves& halves)
{
    return detail::fpTable(halves.right << 32 | (halves.left & 0xFFFFFFFFu));
}

// Loops over blocks are unrolled whole, so that the halves live in registers
// rather than in memory between rounds. (Unrolling the rounds as well made
// GCC's code for several blocks slower.)
#if defined(__GNUC__)
#define TEXTDES_UNROLLED _Pragma("GCC unroll 16")
#else
#define TEXTDES_UNROLLED
#endif

// The 16 rounds of one DES pass on N blocks at once; independent blocks
// interleave so the processor overlaps their table lookups. The halves are
// left as the rounds leave them (L16, R16): the next pass of Triple-DES takes
// them exchanged, as the final and initial permutations between passes cancel.
template <std::size_t N>
constexpr void rounds(const Schedule& schedule, Halves (&blocks)[N])
{
    std::uint64_t left[N] = {};
    std::uint64_t right[N] = {};
    TEXTDES_UNROLLED
    for (std::size_t j = 0; j < N; ++j) {
        left[j] = blocks[j].left;
        right[j] = blocks[j].right;
    }
    for (std::size_t round = 0; round < 16; round += 2) {
        const std::uint64_t even = schedule[round];
        const std::uint64_t odd = schedule[round + 1];
        TEXTDES_UNROLLED
        for (std::size_t j = 0; j < N; ++j)
            left[j] ^= detail::roundFunction(right[j], even);
        TEXTDES_UNROLLED
        for (std::size_t j = 0; j < N; ++j)
            right[j] ^= detail::roundFunction(left[j], odd);
    }
    TEXTDES_UNROLLED
    for (std::size_t j = 0; j < N; ++j)
        blocks[j] = {left[j], right[j]};
}

template <std::size_t N>
constexpr void exchange(Halves (&blocks)[N])
{
    for (std::size_t j = 0; j < N; ++j) {
        const std::uint64_t left = blocks[j].left;
        blocks[j].left = blocks[j].right;
        blocks[j].right = left;
    }
}

// One or three passes (Triple-DES EDE, the schedules in order of use) from
// the state after the initial permutation to the state before the final one.
template <std::size_t N>
constexpr void passes(const Schedule* schedules, std::size_t passCount, Halves (&blocks)[N])
{
    for (std::size_t pass = 0; pass < passCount; ++pass) {
        if (pass > 0)
            exchange(blocks);
        rounds(schedules[pass], blocks);
    }
}

// One block of single DES through the fast path, for checks.
constexpr std::uint64_t desBlock(std::uint64_t block, const Schedule& schedule)
{
    Halves halves[1] = {enterDomain(block)};
    rounds(schedule, halves);
    return leaveDomain(halves[0]);
}

} // namespace textdes::fast
