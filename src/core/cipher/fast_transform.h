// SPDX-License-Identifier: MIT

#pragma once

// DES on 32-bit halves, for speed, in the domain form of domain.h. Every
// table here is computed at compile time from the FIPS 46-3 tables through
// the bit-array routines, so those tables remain the one statement of DES and
// nothing is typed in twice.

#include "core/cipher/bit_array.h"
#include "core/cipher/bit_transform.h"
#include "core/cipher/block_bytes.h"
#include "core/cipher/cipher_types.h"
#include "core/cipher/compiler_hints.h"
#include "core/cipher/domain.h"
#include "core/cipher/fips_tables.h"
#include "core/cipher/key_schedule.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes::fast {

namespace detail {

// The initial and final permutations through the bit arrays, on blocks and
// on L0 << 32 | R0 (R16 << 32 | L16 for the final one) as 64-bit words.
constexpr std::uint64_t referencePermutation(std::uint64_t block, const std::array<std::uint8_t, 64>& table)
{
    std::uint8_t bitArray[64] = {};
    bits::bitsOf<64>(block, bitArray);
    bits::permute(bitArray, bitArray, table.data(), 64);
    return bits::wordOf<64>(bitArray);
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
// checked against the FIPS tables bit by bit below.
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
            bits::bitsOf<6>(v, expanded + 6 * box);
            std::uint8_t output[32] = {};
            bits::substitute(expanded, output);
            for (std::size_t i = 0; i < 32; ++i) {
                if (i / 4 != box)
                    output[i] = 0;
            }
            bits::permute(output, output, fips::P.data(), 32);
            const std::uint64_t entry = domainOf(static_cast<std::uint32_t>(bits::wordOf<32>(output)));
            for (std::size_t top = 0; top < 4; ++top)
                table[byte][top << 6 | v] = entry;
        }
    }
    return table;
}

inline constexpr SpTable spTable = makeSpTable();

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

} // namespace detail

// A key's subkeys as the rounds apply them (see rounds): k_0 on the way in,
// then k_(i-1) ^ k_(i+1) for each round i, and k_15 on the way out.
struct RoundKeys {
    std::uint64_t first;
    std::array<std::uint64_t, 16> mixed;
    std::uint64_t last;
};

constexpr RoundKeys roundKeys(const Subkeys& k)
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

// D is linear, so XOR in the domain is XOR of the blocks.
constexpr Halves operator^(const Halves& a, const Halves& b)
{
    return {a.left ^ b.left, a.right ^ b.right};
}

// The initial permutation of a block given as a big-endian word.
constexpr Halves enterDomain(std::uint64_t block)
{
    auto high = static_cast<std::uint32_t>(block >> 32);
    auto low = static_cast<std::uint32_t>(block);
    detail::initialPermutation(high, low);
    return {domainOf(high), domainOf(low)};
}

// The final permutation of the halves after the last round, as they stand
// (the output is R16 L16), to a big-endian word.
constexpr std::uint64_t leaveDomain(const Halves& halves)
{
    // The low word of D(h) is rotl(h, 5).
    std::uint32_t high = rotl(static_cast<std::uint32_t>(halves.right), 27);
    std::uint32_t low = rotl(static_cast<std::uint32_t>(halves.left), 27);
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
constexpr void rounds(const RoundKeys& keys, Halves* blocks)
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

// One or three passes (Triple-DES EDE, the keys in order of use) from the
// state after the initial permutation to the state before the final one.
template <std::size_t N>
constexpr void passes(const RoundKeys* keys, std::size_t passCount, Halves* blocks)
{
    for (std::size_t pass = 0; pass < passCount; ++pass) {
        if (pass > 0) {
            TEXTDES_UNROLLED
            for (std::size_t j = 0; j < N; ++j)
                blocks[j] = {blocks[j].right, blocks[j].left};
        }
        rounds<N>(keys[pass], blocks);
    }
}

} // namespace textdes::fast

namespace textdes {

// The fast transform in the shape of every transform (see triple_des.h):
// blocks in the domain, four at a time when they do not depend on one another.
struct FastTransform {
    using Schedule = fast::RoundKeys;
    static constexpr bool available = true;
    static constexpr std::size_t width = 4;

    static constexpr void buildSchedule(const std::uint8_t* key, CipherDirection direction,
                                        Schedule& schedule)
    {
        schedule = fast::roundKeys(fast::buildSubkeys(key, direction));
    }

    using Block = fast::Halves;
    static constexpr Block enter(std::uint64_t block) { return fast::enterDomain(block); }
    static constexpr std::uint64_t leave(const Block& block) { return fast::leaveDomain(block); }
    // The domain of the ciphertext a block leaves as: IP cancels the final
    // permutation, so it is the halves after the rounds, exchanged.
    static constexpr Block feedback(const Block& ciphered) { return {ciphered.right, ciphered.left}; }

    static constexpr void cipherBlock(const Schedule* passes, std::size_t passCount, Block& block)
    {
        fast::passes<1>(passes, passCount, &block);
    }

    static constexpr void cipherBlocks(const Schedule* passes, std::size_t passCount,
                                       const std::uint8_t* source, std::uint8_t* target, std::size_t count)
    {
        // A block alone waits on its own table loads, so a few together take
        // hardly longer than one: the rest goes as one group, and a rest of
        // one joins the four before it as three and two.
        for (; count >= width && count != width + 1; count -= width, source += 8 * width, target += 8 * width)
            cipherGroup<width>(passes, passCount, source, target);
        switch (count) {
        case 5:
            cipherGroup<3>(passes, passCount, source, target);
            cipherGroup<2>(passes, passCount, source + 24, target + 24);
            break;
        case 3:
            cipherGroup<3>(passes, passCount, source, target);
            break;
        case 2:
            cipherGroup<2>(passes, passCount, source, target);
            break;
        case 1:
            cipherGroup<1>(passes, passCount, source, target);
            break;
        default:
            break;
        }
    }

private:
    template <std::size_t N>
    static constexpr void cipherGroup(const Schedule* passes, std::size_t passCount,
                                      const std::uint8_t* source, std::uint8_t* target)
    {
        Block blocks[N] = {};
        TEXTDES_UNROLLED
        for (std::size_t j = 0; j < N; ++j)
            blocks[j] = enter(loadBlock(source + 8 * j));
        fast::passes<N>(passes, passCount, blocks);
        TEXTDES_UNROLLED
        for (std::size_t j = 0; j < N; ++j)
            storeBlock(leave(blocks[j]), target + 8 * j);
    }
};

namespace fast::detail {

// The permutation networks against the FIPS tables, one input bit at a time:
// both sides are linear, so agreeing on every single bit is agreeing on all.
constexpr bool permutationsMatchTheTables()
{
    for (std::size_t bit = 0; bit < 64; ++bit) {
        const std::uint64_t unit = std::uint64_t{1} << bit;
        const std::uint64_t permuted = referencePermutation(unit, fips::IP);
        const Halves halves = enterDomain(unit);
        if (halves.left != domainOf(static_cast<std::uint32_t>(permuted >> 32))
            || halves.right != domainOf(static_cast<std::uint32_t>(permuted)))
            return false;
        // The final permutation reads R16 from the right half, L16 from the left.
        const Halves preoutput
            = {domainOf(static_cast<std::uint32_t>(unit)), domainOf(static_cast<std::uint32_t>(unit >> 32))};
        if (leaveDomain(preoutput) != referencePermutation(unit, fips::IPInverse))
            return false;
    }
    return true;
}

// The textbook example, both ways, through the rounds and the round keys.
constexpr bool knownAnswer()
{
    constexpr std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    FastTransform::Schedule encrypt{};
    FastTransform::Schedule decrypt{};
    FastTransform::buildSchedule(key, CipherDirection::Encrypt, encrypt);
    FastTransform::buildSchedule(key, CipherDirection::Decrypt, decrypt);
    FastTransform::Block block = FastTransform::enter(0x0123456789ABCDEFu);
    FastTransform::cipherBlock(&encrypt, 1, block);
    if (FastTransform::leave(block) != 0x85E813540F0AB405u)
        return false;
    block = FastTransform::feedback(block);
    FastTransform::cipherBlock(&decrypt, 1, block);
    return FastTransform::leave(block) == 0x0123456789ABCDEFu;
}

} // namespace fast::detail

static_assert(fast::detail::permutationsMatchTheTables(), "the fast permutations must be those of FIPS 46-3");
static_assert(fast::detail::knownAnswer(), "the fast transform must reproduce the known answer");

} // namespace textdes
