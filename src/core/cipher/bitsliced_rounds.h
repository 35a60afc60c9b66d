// SPDX-License-Identifier: MIT

#pragma once

// The bitsliced rounds over any width of lanes: the S-box circuits checked
// against the FIPS table, the round, the transposes in and out, and one batch.
// Each translation unit that builds a width instantiates these templates with
// a word type of its own, in an anonymous namespace, so code compiled for AVX2
// never stands in for the SSE2 code of the same template.
//
// A word type L offers ^ and &, L::ones(), L::zero(), L::ternaryGates and,
// where that is true, L::ternary<f>(a, b, c) (bit (a << 2 | b << 1 | c) of
// f, as vpternlog), else | and L::andNot(a, b) (a & ~b); L::key(bit) (a subkey
// bit for every lane), L::mask(m) (m in every 64-bit lane), L::shiftRight<n>
// and L::shiftLeft<n> within each 64-bit lane, and L::blocks, 64 times its
// 64-bit lanes. It goes in and out either by byte interleaves (gatherBytes)
// or, without them, by L::gather and L::scatter: word k holds blocks k,
// 64 + k, 128 + k, ... (gatherWords).

#include "core/cipher/bitsliced_schedule.h"
#include "core/cipher/compiler_hints.h"
#include "core/cipher/fips_tables.h"
#include "core/cipher/sbox_circuits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace textdes::sliced {

using KeyBits = std::array<KeyBit, 48>;

// --- The S-boxes as circuits ------------------------------------------------
//
// sbox_circuits.h holds two circuits for each box, found by tools/sbox_search
// from the FIPS table: one of AND, OR, XOR, AND-NOT and NOT, and one of
// ternary gates for AVX-512. Each box takes some of its inputs complemented
// (`polarities`: the subkey bits absorb that, see bitsliced.cpp), as its
// circuits were searched for.

using circuits::polarities;

// Output bit `bit` (0 = most significant) of box `box` as a truth table on
// its six input bits, b1 the most significant: bit y is the value on input y.
constexpr std::uint64_t truthTable(std::size_t box, std::size_t bit)
{
    std::uint64_t table = 0;
    for (unsigned input = 0; input < 64; ++input) {
        const unsigned row = (input >> 4 & 2) | (input & 1);
        const unsigned value = fips::S[64 * box + 16 * row + (input >> 1 & 15)];
        table |= std::uint64_t{value >> (3 - bit) & 1} << input;
    }
    return table;
}

// A circuit evaluated on all 64 inputs at once, one truth table a node.
constexpr bool givesTheTable(const circuits::BoxCircuit& circuit, std::size_t box)
{
    using circuits::Op;
    std::uint64_t node[6 + circuits::maxGates] = {};
    for (unsigned t = 0; t < 6; ++t) {
        for (unsigned y = 0; y < 64; ++y)
            node[t] |= std::uint64_t{y >> (5 - t) & 1} << y;
    }
    for (std::size_t i = 0; i < circuit.size; ++i) {
        const circuits::Gate& gate = circuit.gates[i];
        const std::uint64_t a = node[gate.a], b = node[gate.b], c = node[gate.c];
        std::uint64_t value = 0;
        switch (gate.op) {
        case Op::And:
            value = a & b;
            break;
        case Op::Or:
            value = a | b;
            break;
        case Op::Xor:
            value = a ^ b;
            break;
        case Op::AndNot:
            value = a & ~b;
            break;
        case Op::Not:
            value = ~a;
            break;
        case Op::Ternary:
            for (unsigned m = 0; m < 8; ++m) {
                if ((gate.function >> m & 1) != 0)
                    value |= ((m & 4) != 0 ? a : ~a) & ((m & 2) != 0 ? b : ~b) & ((m & 1) != 0 ? c : ~c);
            }
            break;
        }
        node[6 + i] = value;
    }
    // The nodes see the input y; the box's input is y complemented by its
    // polarity.
    for (std::size_t bit = 0; bit < 4; ++bit) {
        const std::uint64_t expected = truthTable(box, bit);
        for (unsigned y = 0; y < 64; ++y) {
            if ((node[circuit.outputs[bit]] >> y & 1) != (expected >> (y ^ polarities[box]) & 1))
                return false;
        }
    }
    return true;
}

constexpr bool circuitsGiveTheTable(const std::array<circuits::BoxCircuit, 8>& set, bool ternaryGates)
{
    for (std::size_t box = 0; box < 8; ++box) {
        if (!givesTheTable(set[box], box))
            return false;
        for (std::size_t i = 0; i < set[box].size; ++i) {
            if ((set[box].gates[i].op == circuits::Op::Ternary) != ternaryGates)
                return false;
        }
    }
    return true;
}
static_assert(circuitsGiveTheTable(circuits::twoInput, false),
              "the two-input S-box circuits must give the FIPS table");
static_assert(circuitsGiveTheTable(circuits::ternary, true),
              "the ternary S-box circuits must give the FIPS table");

// --- The round ---------------------------------------------------------------

// The circuits a word type takes: ternary ones where it has such gates.
template <typename Lanes>
constexpr const std::array<circuits::BoxCircuit, 8>& circuitsFor()
{
    return Lanes::ternaryGates ? circuits::ternary : circuits::twoInput;
}

template <std::size_t Box, std::size_t G, typename Lanes>
inline Lanes gate(const Lanes* node)
{
    using circuits::Op;
    constexpr circuits::Gate g = circuitsFor<Lanes>()[Box].gates[G];
    if constexpr (g.op == Op::And)
        return node[g.a] & node[g.b];
    else if constexpr (g.op == Op::Or)
        return node[g.a] | node[g.b];
    else if constexpr (g.op == Op::Xor)
        return node[g.a] ^ node[g.b];
    else if constexpr (g.op == Op::AndNot)
        return Lanes::andNot(node[g.a], node[g.b]);
    else if constexpr (g.op == Op::Not)
        return node[g.a] ^ Lanes::ones();
    else
        return Lanes::template ternary<g.function>(node[g.a], node[g.b], node[g.c]);
}

template <std::size_t Box, typename Lanes, std::size_t... G>
inline void evaluate(Lanes* node, std::index_sequence<G...>)
{
    ((node[6 + G] = gate<Box, G>(node)), ...);
}

// Which S-box output bit lands where after P.
constexpr std::array<std::uint8_t, 32> makePInverse()
{
    std::array<std::uint8_t, 32> inverse{};
    for (std::size_t i = 0; i < 32; ++i)
        inverse[fips::P[i] - 1] = static_cast<std::uint8_t>(i);
    return inverse;
}
inline constexpr std::array<std::uint8_t, 32> pInverse = makePInverse();

// left ^= the part of f(right) that box `Box` makes.
template <std::size_t Box, typename Lanes>
inline void boxRound(const Lanes* right, Lanes* left, const KeyBits& key)
{
    constexpr std::size_t size = circuitsFor<Lanes>()[Box].size;
    Lanes node[6 + size];
    TEXTDES_UNROLLED
    for (std::size_t t = 0; t < 6; ++t)
        node[t] = right[fips::E[6 * Box + t] - 1] ^ Lanes::key(key[6 * Box + t]);
    evaluate<Box>(node, std::make_index_sequence<size>{});
    TEXTDES_UNROLLED
    for (std::size_t bit = 0; bit < 4; ++bit)
        left[pInverse[4 * Box + bit]]
            = left[pInverse[4 * Box + bit]] ^ node[circuitsFor<Lanes>()[Box].outputs[bit]];
}

template <typename Lanes, std::size_t... Box>
inline void feistel(const Lanes* right, Lanes* left, const KeyBits& key, std::index_sequence<Box...>)
{
    (boxRound<Box>(right, left, key), ...);
}

// --- Into and out of the sliced form ---------------------------------------

// One step of the transpose: exchanges the Width x Width sub-blocks that lie
// off the diagonal between words a and b (b is a's partner Width words on).
template <unsigned Width, typename Lanes>
inline void exchange(Lanes& a, Lanes& b)
{
    // Width set bits, Width clear, and so on: 0x5555..., 0x3333..., 0x0F0F...
    constexpr std::uint64_t mask = ~std::uint64_t{0} / ((std::uint64_t{1} << Width) + 1);
    const Lanes t = (a ^ Lanes::template shiftRight<Width>(b)) & Lanes::mask(mask);
    a = a ^ t;
    b = b ^ Lanes::template shiftLeft<Width>(t);
}

// The steps of widths 4, 2 and 1 times Stride on eight words held in
// registers. With Stride 1 it transposes the 8 x 8 bits of each byte across
// the eight: afterwards bit 7 - c of a byte of w[r] is bit 7 - r of that byte
// of the old w[c].
template <unsigned Stride, typename Lanes>
inline void exchangeThree(Lanes (&w)[8])
{
    for (std::size_t i = 0; i < 4; ++i)
        exchange<4 * Stride>(w[i], w[i + 4]);
    for (std::size_t i : {0, 1, 4, 5})
        exchange<2 * Stride>(w[i], w[i + 2]);
    for (std::size_t i : {0, 2, 4, 6})
        exchange<Stride>(w[i], w[i + 1]);
}

// Three steps on the eight words first, first + Stride, ..., first + 7 Stride.
template <unsigned Stride, typename Lanes>
inline void exchangeEight(Lanes (&words)[64], std::size_t first)
{
    Lanes w[8];
    for (std::size_t i = 0; i < 8; ++i)
        w[i] = words[first + Stride * i];
    exchangeThree<Stride>(w);
    for (std::size_t i = 0; i < 8; ++i)
        words[first + Stride * i] = w[i];
}

// Transposes the 64 x 64 bit matrix in each 64-bit lane of the words, with
// bit 63 as column 0: afterwards bit 63 - c of word r is bit 63 - r of the
// old word c. Its own inverse. The six steps commute, so they go in two
// passes of three, each on eight words at a time.
template <typename Lanes>
inline void transpose(Lanes (&words)[64])
{
    for (std::size_t first = 0; first < 8; ++first)
        exchangeEight<8>(words, first);
    for (std::size_t first = 0; first < 64; first += 8)
        exchangeEight<1>(words, first);
}

// Where IP puts bit n + 1 (as FIPS counts): 0 to 31 in L0, 32 to 63 in R0.
constexpr std::array<std::uint8_t, 64> makeIPPlace()
{
    std::array<std::uint8_t, 64> place{};
    for (std::size_t i = 0; i < 64; ++i)
        place[fips::IP[i] - 1] = static_cast<std::uint8_t>(i);
    return place;
}
inline constexpr std::array<std::uint8_t, 64> ipPlace = makeIPPlace();

// In and out with Lanes::gather and Lanes::scatter, one 64-bit word of a
// block at a time, and the 64 x 64 transpose.
template <typename Lanes>
inline void gatherWords(const std::uint8_t* source, Lanes* first, Lanes* second)
{
    // Once transposed, word i holds bit i + 1 of every block.
    Lanes words[64];
    for (std::size_t k = 0; k < 64; ++k)
        words[k] = Lanes::gather(source, k);
    transpose(words);
    for (std::size_t i = 0; i < 32; ++i) {
        first[i] = words[fips::IP[i] - 1];
        second[i] = words[fips::IP[32 + i] - 1];
    }
}

template <typename Lanes>
inline void scatterWords(const Lanes* left, const Lanes* right, std::uint8_t* target)
{
    Lanes words[64];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t from = fips::IPInverse[i] - 1u;
        words[i] = from < 32 ? right[from] : left[from - 32];
    }
    transpose(words);
    for (std::size_t k = 0; k < 64; ++k)
        Lanes::scatter(words[k], target, k);
}

// Word types with byte interleaves (L::load, L::store of Lanes::blocks / 64
// whole blocks, L::interleaveLow and L::interleaveHigh as punpcklbw and
// punpckhbw within each 128 bits) go in and out a shorter way: the bytes
// first, by interleaves, then the bits within the bytes.
template <typename Lanes, typename = void>
struct InterleavesBytes : std::false_type {
};
template <typename Lanes>
struct InterleavesBytes<Lanes, std::void_t<decltype(Lanes::interleaveLow(Lanes{}, Lanes{}))>>
    : std::true_type {
};

// One step of interleaving eight registers. Read as the index of a register
// (3 bits) above the index of a byte in 128 bits (4 bits), every byte moves
// to the place of those 7 bits rotated left by one.
template <typename Lanes>
inline void interleaveEight(Lanes (&rows)[8])
{
    const Lanes from[8] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]};
    for (std::size_t i = 0; i < 4; ++i) {
        rows[2 * i] = Lanes::interleaveLow(from[i], from[i + 4]);
        rows[2 * i + 1] = Lanes::interleaveHigh(from[i], from[i + 4]);
    }
}

// The batch as 8 groups of 8 registers, two blocks in each 128 bits. In a
// group, four steps take the 16 blocks of each 128 bits (blocks 2 i and
// 2 i + 1 in register i) to byte j of all 16 in register j, block p in byte
// p. Then, for each j, the bits within the bytes of the 8 groups' register j
// are transposed: the word from bit 7 - r holds bit 8 j + r + 1 (as FIPS
// counts) of every block, group c's in bit 7 - c of each byte.
template <typename Lanes>
inline void gatherBytes(const std::uint8_t* source, Lanes* first, Lanes* second)
{
    constexpr std::size_t bytes = Lanes::blocks / 8;
    Lanes planes[64]; // byte j of group g at 8 j + g
    for (std::size_t group = 0; group < 8; ++group) {
        Lanes rows[8];
        for (std::size_t i = 0; i < 8; ++i)
            rows[i] = Lanes::load(source + bytes * (8 * group + i));
        for (int step = 0; step < 4; ++step)
            interleaveEight(rows);
        for (std::size_t j = 0; j < 8; ++j)
            planes[8 * j + group] = rows[j];
    }
    TEXTDES_UNROLLED
    for (std::size_t j = 0; j < 8; ++j) {
        Lanes bits[8];
        for (std::size_t c = 0; c < 8; ++c)
            bits[c] = planes[8 * j + c];
        exchangeThree<1>(bits);
        TEXTDES_UNROLLED
        for (std::size_t r = 0; r < 8; ++r) {
            const std::size_t to = ipPlace[8 * j + r];
            (to < 32 ? first[to] : second[to - 32]) = bits[r];
        }
    }
}

// The way back: the bits, then three steps, which turn byte j of the 16
// blocks in register j back into the blocks.
template <typename Lanes>
inline void scatterBytes(const Lanes* left, const Lanes* right, std::uint8_t* target)
{
    constexpr std::size_t bytes = Lanes::blocks / 8;
    Lanes planes[64]; // byte j of group g at 8 g + j
    TEXTDES_UNROLLED
    for (std::size_t j = 0; j < 8; ++j) {
        Lanes bits[8];
        TEXTDES_UNROLLED
        for (std::size_t r = 0; r < 8; ++r) {
            const std::size_t from = fips::IPInverse[8 * j + r] - 1u;
            bits[r] = from < 32 ? right[from] : left[from - 32];
        }
        exchangeThree<1>(bits);
        for (std::size_t c = 0; c < 8; ++c)
            planes[8 * c + j] = bits[c];
    }
    for (std::size_t group = 0; group < 8; ++group) {
        Lanes rows[8];
        for (std::size_t j = 0; j < 8; ++j)
            rows[j] = planes[8 * group + j];
        for (int step = 0; step < 3; ++step)
            interleaveEight(rows);
        for (std::size_t i = 0; i < 8; ++i)
            Lanes::store(rows[i], target + bytes * (8 * group + i));
    }
}

// The passes (one, or three for Triple-DES) over Lanes::blocks blocks from
// `source` into `target`, which may be the same.
template <typename Lanes>
void batch(const Schedule* passes, std::size_t passCount, const std::uint8_t* source, std::uint8_t* target)
{
    Lanes first[32];
    Lanes second[32];
    if constexpr (InterleavesBytes<Lanes>::value)
        gatherBytes(source, first, second);
    else
        gatherWords(source, first, second);

    Lanes* left = first;
    Lanes* right = second;
    constexpr auto boxes = std::make_index_sequence<8>{};
    for (std::size_t pass = 0; pass < passCount; ++pass) {
        if (pass > 0)
            std::swap(left, right); // the next pass starts from R16 L16
        for (std::size_t round = 0; round < 16; round += 2) {
            feistel(right, left, passes[pass][round], boxes);
            feistel(left, right, passes[pass][round + 1], boxes);
        }
    }
    // The output is the final permutation of R16 L16.
    if constexpr (InterleavesBytes<Lanes>::value)
        scatterBytes(left, right, target);
    else
        scatterWords(left, right, target);
}

} // namespace textdes::sliced

namespace textdes::sliced {

#if defined(TEXTDES_SLICED_AVX2)
// One batch of 256 blocks with AVX2 (bitsliced_avx2.cpp, built for AVX2 alone).
void avx2Batch(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
               std::uint8_t* target);
#endif
#if defined(TEXTDES_SLICED_AVX512)
// One batch of 512 blocks with AVX-512F (bitsliced_avx512.cpp).
void avx512Batch(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
                 std::uint8_t* target);
#endif

} // namespace textdes::sliced
