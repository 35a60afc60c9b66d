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

// Short loops with fixed counts (over blocks, groups of bits, subkeys) are
// unrolled whole, so that values stay in registers and shifts are constants.
// (Unrolling the rounds as well made GCC's code for several blocks slower.)
#if defined(__GNUC__)
#define TEXTDES_UNROLLED _Pragma("GCC unroll 16")
#else
#define TEXTDES_UNROLLED
#endif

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
        TEXTDES_UNROLLED
        for (std::size_t g = 0; g < groups; ++g)
            output ^= table[g][input >> (InputBits - GroupBits * (g + 1)) & (values - 1)];
        return output;
    }
};

// The initial and final permutations through the bit arrays, on blocks and
// on L0 << 32 | R0 (R16 << 32 | L16 for the final one) as 64-bit words.
constexpr std::uint64_t referencePermutation(std::uint64_t block, const std::array<std::uint8_t, 64>& table)
{
    std::uint8_t bitArray[64] = {};
    bitsOf<64>(block, bitArray);
    bits::permute(bitArray, bitArray, table.data(), 64);
    return wordOf<64>(bitArray);
}

// Exchanges the bits of `b` that `mask` selects with those of `a` `shift`
// places above them: one step of a bit permutation network.
constexpr void deltaSwap(std::uint32_t& a, std::uint32_t& b, unsigned shift, std::uint32_t mask)
{
    const std::uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

constexpr std::uint32_t byteSwap(std::uint32_t x)
{
    return x >> 24 | (x >> 8 & 0xFF00u) | (x << 8 & 0xFF0000u) | x << 24;
}

// The initial permutation is a transpose of the block's 8 x 8 bit matrix with
// its rows and columns reordered: five exchanges on the two words, then a
// byte swap. The final permutation runs the same steps backwards. Both are
// checked against the FIPS tables bit by bit (see des_cipher.cpp).
constexpr void initialPermutation(std::uint32_t& high, std::uint32_t& low)
{
    std::uint32_t l = low;
    std::uint32_t r = high;
    deltaSwap(r, l, 4, 0x0F0F0F0Fu);
    deltaSwap(l, r, 16, 0x0000FFFFu);
    deltaSwap(r, l, 2, 0x33333333u);
    deltaSwap(l, r, 8, 0x00FF00FFu);
    deltaSwap(r, l, 1, 0x55555555u);
    high = byteSwap(r);
    low = byteSwap(l);
}

constexpr void finalPermutation(std::uint32_t& high, std::uint32_t& low)
{
    std::uint32_t r = byteSwap(high);
    std::uint32_t l = byteSwap(low);
    deltaSwap(r, l, 1, 0x55555555u);
    deltaSwap(l, r, 8, 0x00FF00FFu);
    deltaSwap(r, l, 2, 0x33333333u);
    deltaSwap(l, r, 16, 0x0000FFFFu);
    deltaSwap(r, l, 4, 0x0F0F0F0Fu);
    high = r;
    low = l;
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
inline constexpr auto pc1Table = LinearMap<64, 4>::of(permutedChoice1);
inline constexpr auto pc2Table = LinearMap<56, 7>::of(permutedChoice2);

// `partner` XOR the S-box and P step of `x`, a half already mixed with its
// subkey.
constexpr std::uint64_t substitute(std::uint64_t x, std::uint64_t partner)
{
    // Each byte is taken from x by its own shift, so no extraction waits for
    // another; the XORs form a shallow tree with `partner`, ready long
    // before, at its first level.
    const std::uint64_t a = spTable[0][x & 0xFF] ^ spTable[4][x >> 32 & 0xFF];
    const std::uint64_t b = spTable[1][x >> 8 & 0xFF] ^ spTable[5][x >> 40 & 0xFF];
    const std::uint64_t c = spTable[2][x >> 16 & 0xFF] ^ spTable[6][x >> 48 & 0xFF];
    const std::uint64_t d = spTable[3][static_cast<std::uint32_t>(x) >> 24] ^ spTable[7][x >> 56];
    return ((partner ^ a) ^ b) ^ (c ^ d);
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
    TEXTDES_UNROLLED
    for (std::size_t i = 0; i < 8; ++i)
        keyWord = keyWord << 8 | key[i];
    const std::uint64_t cd = detail::pc1Table(keyWord);
    auto c = static_cast<std::uint32_t>(cd >> 28);
    auto d = static_cast<std::uint32_t>(cd & 0x0FFFFFFFu);
    Schedule schedule{};
    TEXTDES_UNROLLED
    for (std::size_t i = 0; i < 16; ++i) {
        c = detail::rotate28(c, fips::Shifts[i]);
        d = detail::rotate28(d, fips::Shifts[i]);
        const std::size_t slot = direction == CipherDirection::Encrypt ? i : 15 - i;
        schedule[slot] = detail::pc2Table(std::uint64_t{c} << 28 | d);
    }
    return schedule;
}

// A schedule as the rounds apply it (see rounds): k_0 on the way in, then
// k_(i-1) ^ k_(i+1) for each round i, and k_15 on the way out.
struct RoundKeys {
    std::uint64_t first;
    std::array<std::uint64_t, 16> mixed;
    std::uint64_t last;
};

constexpr RoundKeys roundKeys(const Schedule& k)
{
    RoundKeys keys{k[0], {}, k[15]};
    for (std::size_t i = 0; i < 16; ++i)
        keys.mixed[i] = (i == 0 ? 0 : k[i - 1]) ^ (i == 15 ? 0 : k[i + 1]);
    return keys;
}

// Halves of a block in the domain: `left` and `right` are D(L) and D(R).
struct Halves {
    std::uint64_t left;
    std::uint64_t right;
};

// The initial permutation of a block given as a big-endian word.
constexpr Halves enterDomain(std::uint64_t block)
{
    auto high = static_cast<std::uint32_t>(block >> 32);
    auto low = static_cast<std::uint32_t>(block);
    detail::initialPermutation(high, low);
    return {detail::domainOf(high), detail::domainOf(low)};
}

// The final permutation of the halves after the last round, as they stand
// (the output is R16 L16), to a big-endian word.
constexpr std::uint64_t leaveDomain(const Halves& halves)
{
    // The low word of D(h) is rotl(h, 5).
    std::uint32_t high = detail::rotl(static_cast<std::uint32_t>(halves.right), 27);
    std::uint32_t low = detail::rotl(static_cast<std::uint32_t>(halves.left), 27);
    detail::finalPermutation(high, low);
    return std::uint64_t{high} << 32 | low;
}

// The 16 rounds of one DES pass on N blocks at once; independent blocks
// interleave so the processor overlaps their table lookups. The halves are
// left as the rounds leave them (L16, R16): the next pass of Triple-DES takes
// them exchanged, as the final and initial permutations between passes cancel.
//
// The rounds carry the S-box inputs x_i = R_i ^ k_i rather than the halves, so
// that the subkey XOR leaves the chain from one round to the next:
//     x_(i+1) = x_(i-1) ^ (k_(i-1) ^ k_(i+1)) ^ SP(x_i),
// with x_(-1) = L0 and k_(-1) = k_16 = 0, which makes x_16 = R16.
template <std::size_t N>
constexpr void rounds(const RoundKeys& keys, Halves (&blocks)[N])
{
    std::uint64_t previous[N] = {};
    std::uint64_t current[N] = {};
    TEXTDES_UNROLLED
    for (std::size_t j = 0; j < N; ++j) {
        previous[j] = blocks[j].left;
        current[j] = blocks[j].right ^ keys.first;
    }
    for (std::size_t i = 0; i < 16; i += 2) {
        const std::uint64_t even = keys.mixed[i];
        const std::uint64_t odd = keys.mixed[i + 1];
        TEXTDES_UNROLLED
        for (std::size_t j = 0; j < N; ++j)
            previous[j] = detail::substitute(current[j], previous[j] ^ even);
        TEXTDES_UNROLLED
        for (std::size_t j = 0; j < N; ++j)
            current[j] = detail::substitute(previous[j], current[j] ^ odd);
    }
    TEXTDES_UNROLLED
    for (std::size_t j = 0; j < N; ++j)
        blocks[j] = {previous[j] ^ keys.last, current[j]}; // L16 = R15 = x_15 ^ k_15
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
constexpr void passes(const RoundKeys* schedules, std::size_t passCount, Halves (&blocks)[N])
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
    rounds(roundKeys(schedule), halves);
    return leaveDomain(halves[0]);
}

} // namespace textdes::fast
