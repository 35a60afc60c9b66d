// SPDX-License-Identifier: MIT

#pragma once

// The bitsliced rounds over any width of lanes: the S-box formulas derived
// from the FIPS table, the round, the transposes in and out, and one batch.
// Each translation unit that builds a width instantiates these templates with
// a word type of its own, in an anonymous namespace, so code compiled for AVX2
// never stands in for the SSE2 code of the same template.
//
// A word type L offers ^ and &, L::ones(), L::zero(), L::key(bit) (a subkey
// bit for every lane), L::mask(m) (m in every 64-bit lane), L::shiftRight<n>
// and L::shiftLeft<n> within each 64-bit lane, and L::blocks, 64 times its
// 64-bit lanes: word k holds blocks k, 64 + k, 128 + k, ... (L::gather and
// L::scatter).

#include "core/cipher/bitsliced.h"
#include "core/cipher/compiler_hints.h"
#include "core/cipher/fips_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace textdes::sliced {

using KeyBits = std::array<SlicedTransform::KeyBit, 48>;

// --- The S-boxes as boolean formulas --------------------------------------
//
// With b1..b6 an S-box's input bits, each output bit is
//     h0 ^ b6 h1 ^ b1 (h2 ^ b6 h3)
// where the h are functions of the four inner bits b2..b5 (the column):
// h0 is row 0's bit, h1 = rows 0 ^ 1, h2 = rows 0 ^ 2, h3 = all four rows.
// Each h is a XOR of products of inner bits, its algebraic normal form: bit m
// of `terms` says whether the product of the inner bits set in m is part of
// it (m = 0 is the constant 1; bit 3 of m stands for b2, bit 0 for b5).

struct BoxForms {
    std::uint16_t terms[4][4]; // [output bit, most significant first][h]
};

// Truth tables and normal forms are bit masks below: bit m of a mask stands
// for the input m, or for the product of the variables set in m.

constexpr unsigned popCount(std::uint64_t x)
{
    unsigned count = 0;
    for (; x != 0; x &= x - 1)
        ++count;
    return count;
}

// The entries m that have variable v (bit v of m) set.
constexpr std::array<std::uint64_t, 6> makeVariableMasks()
{
    std::array<std::uint64_t, 6> masks{};
    for (unsigned v = 0; v < 6; ++v) {
        for (unsigned m = 0; m < 64; ++m)
            masks[v] |= std::uint64_t{m >> v & 1} << m;
    }
    return masks;
}
inline constexpr std::array<std::uint64_t, 6> withVariable = makeVariableMasks();

// Output bit `bit` (0 = most significant) of box `box` as a truth table on
// its six input bits, b1 the most significant.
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

// The algebraic normal form of a truth table (its Moebius transform).
constexpr std::uint64_t normalForm(std::uint64_t table)
{
    for (unsigned v = 0; v < 6; ++v)
        table ^= (table & ~withVariable[v]) << (1u << v);
    return table;
}

// The normal form of f(x ^ polarity) from that of f: complementing variable
// v adds, for every product with v, the same product without it.
constexpr std::uint64_t complemented(std::uint64_t form, unsigned polarity)
{
    for (unsigned v = 0; v < 6; ++v) {
        if ((polarity >> v & 1) != 0)
            form ^= (form & withVariable[v]) >> (1u << v);
    }
    return form;
}

// Complementing some input bits costs nothing (the subkey bits absorb it) and
// changes how many products the formulas need: each box takes its inputs
// complemented as its shortest formulas want them.
constexpr std::array<unsigned, 8> makePolarities()
{
    std::array<unsigned, 8> polarities{};
    for (std::size_t box = 0; box < 8; ++box) {
        std::uint64_t forms[4] = {};
        for (std::size_t bit = 0; bit < 4; ++bit)
            forms[bit] = normalForm(truthTable(box, bit));
        unsigned best = 64 * 4 + 1;
        for (unsigned polarity = 0; polarity < 64; ++polarity) {
            unsigned count = 0;
            for (const std::uint64_t form : forms)
                count += popCount(complemented(form, polarity));
            if (count < best) {
                best = count;
                polarities[box] = polarity;
            }
        }
    }
    return polarities;
}
inline constexpr std::array<unsigned, 8> polarities = makePolarities();

// The h of each output bit are the products of its normal form grouped by
// the outer bits they hold: none, b6, b1, both.
constexpr std::array<BoxForms, 8> makeForms()
{
    std::array<BoxForms, 8> forms{};
    for (std::size_t box = 0; box < 8; ++box) {
        for (std::size_t bit = 0; bit < 4; ++bit) {
            const std::uint64_t form = complemented(normalForm(truthTable(box, bit)), polarities[box]);
            for (unsigned m = 0; m < 64; ++m) {
                const unsigned part = (m & 1) | (m >> 4 & 2);
                const unsigned inner = m >> 1 & 15;
                forms[box].terms[bit][part]
                    = static_cast<std::uint16_t>(forms[box].terms[bit][part] | (form >> m & 1) << inner);
            }
        }
    }
    return forms;
}
inline constexpr std::array<BoxForms, 8> forms = makeForms();

// The formulas against the table, every box, input and output bit, evaluated
// as the rounds do: on the input complemented by the box's polarity they give
// the table's value.
constexpr bool formsMatchTheTable()
{
    std::uint16_t productsOf[16] = {}; // the products that are 1 for a column
    for (unsigned column = 0; column < 16; ++column) {
        for (unsigned m = 0; m < 16; ++m) {
            if ((column & m) == m)
                productsOf[column] = static_cast<std::uint16_t>(productsOf[column] | 1u << m);
        }
    }
    for (std::size_t box = 0; box < 8; ++box) {
        for (std::size_t bit = 0; bit < 4; ++bit) {
            const std::uint64_t expected = truthTable(box, bit);
            for (unsigned input = 0; input < 64; ++input) {
                const unsigned y = input ^ polarities[box];
                const unsigned b1 = y >> 5 & 1;
                const unsigned b6 = y & 1;
                unsigned h[4] = {};
                for (std::size_t part = 0; part < 4; ++part)
                    h[part] = popCount(forms[box].terms[bit][part] & productsOf[y >> 1 & 15]) & 1;
                const unsigned value = h[0] ^ (b6 & h[1]) ^ (b1 & (h[2] ^ (b6 & h[3])));
                if (value != (expected >> input & 1))
                    return false;
            }
        }
    }
    return true;
}
static_assert(formsMatchTheTable(), "the S-box formulas must give the FIPS table");

// --- The round ---------------------------------------------------------------

// The XOR of the products that `Terms` selects.
template <std::uint16_t Terms, typename Lanes, std::size_t... M>
inline Lanes sum(const Lanes (&products)[16], std::index_sequence<M...>)
{
    Lanes result = Lanes::zero();
    ((result = (Terms >> M & 1) != 0 ? result ^ products[M] : result), ...);
    return result;
}

template <std::size_t Box, std::size_t Bit, typename Lanes>
inline Lanes outputBit(const Lanes (&x)[6], const Lanes (&products)[16])
{
    constexpr const std::uint16_t(&terms)[4] = forms[Box].terms[Bit];
    constexpr auto all = std::make_index_sequence<16>{};
    const Lanes h0 = sum<terms[0]>(products, all);
    const Lanes h1 = sum<terms[1]>(products, all);
    const Lanes h2 = sum<terms[2]>(products, all);
    const Lanes h3 = sum<terms[3]>(products, all);
    return h0 ^ (x[5] & h1) ^ (x[0] & (h2 ^ (x[5] & h3)));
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
    Lanes x[6];
    TEXTDES_UNROLLED
    for (std::size_t t = 0; t < 6; ++t)
        x[t] = right[fips::E[6 * Box + t] - 1] ^ Lanes::key(key[6 * Box + t]);
    // Products of the inner bits x[1] (b2) to x[4] (b5); bit 3 of the index
    // stands for b2.
    Lanes products[16];
    products[0] = Lanes::ones();
    products[1] = x[4];
    products[2] = x[3];
    products[4] = x[2];
    products[8] = x[1];
    TEXTDES_UNROLLED
    for (std::size_t m = 3; m < 16; ++m) {
        const std::size_t lowest = m & (~m + 1);
        if (m != lowest)
            products[m] = products[m ^ lowest] & products[lowest];
    }
    left[pInverse[4 * Box + 0]] = left[pInverse[4 * Box + 0]] ^ outputBit<Box, 0>(x, products);
    left[pInverse[4 * Box + 1]] = left[pInverse[4 * Box + 1]] ^ outputBit<Box, 1>(x, products);
    left[pInverse[4 * Box + 2]] = left[pInverse[4 * Box + 2]] ^ outputBit<Box, 2>(x, products);
    left[pInverse[4 * Box + 3]] = left[pInverse[4 * Box + 3]] ^ outputBit<Box, 3>(x, products);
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

// Three steps on the eight words first, first + Stride, ..., first + 7 Stride,
// held in registers: the steps of widths 4, 2 and 1 times Stride.
template <unsigned Stride, typename Lanes>
inline void exchangeEight(Lanes (&words)[64], std::size_t first)
{
    Lanes w[8];
    for (std::size_t i = 0; i < 8; ++i)
        w[i] = words[first + Stride * i];
    for (std::size_t i = 0; i < 4; ++i)
        exchange<4 * Stride>(w[i], w[i + 4]);
    for (std::size_t i : {0, 1, 4, 5})
        exchange<2 * Stride>(w[i], w[i + 2]);
    for (std::size_t i : {0, 2, 4, 6})
        exchange<Stride>(w[i], w[i + 1]);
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

// The passes (one, or three for Triple-DES) over Lanes::blocks blocks from
// `source` into `target`, which may be the same.
template <typename Lanes>
void batch(const SlicedTransform::Schedule* passes, std::size_t passCount, const std::uint8_t* source,
           std::uint8_t* target)
{
    // Once transposed, word i holds bit i + 1 (as FIPS counts) of every block.
    Lanes words[64];
    for (std::size_t k = 0; k < 64; ++k)
        words[k] = Lanes::gather(source, k);
    transpose(words);

    Lanes first[32];
    Lanes second[32];
    for (std::size_t i = 0; i < 32; ++i) {
        first[i] = words[fips::IP[i] - 1];
        second[i] = words[fips::IP[32 + i] - 1];
    }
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
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t from = fips::IPInverse[i] - 1u;
        words[i] = from < 32 ? right[from] : left[from - 32];
    }
    transpose(words);

    for (std::size_t k = 0; k < 64; ++k)
        Lanes::scatter(words[k], target, k);
}

} // namespace textdes::sliced

namespace textdes::sliced {

#if defined(TEXTDES_SLICED_AVX2)
// One batch of 256 blocks with AVX2 (bitsliced_avx2.cpp, built for AVX2 alone).
void avx2Batch(const SlicedTransform::Schedule* passes, std::size_t passCount, const std::uint8_t* source,
               std::uint8_t* target);
#endif

} // namespace textdes::sliced
