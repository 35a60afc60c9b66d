// SPDX-License-Identifier: MIT

#pragma once

// The tables of FIPS 46-3 (Data Encryption Standard), exactly as printed:
// 1-based source positions, one printed row per line. Both DES transforms and
// every derived table are built from these; nothing else holds DES constants.

#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes::fips {

// clang-format off

// Initial permutation IP.
inline constexpr std::array<std::uint8_t, 64> IP = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7,
};

// Inverse initial permutation IP^-1.
inline constexpr std::array<std::uint8_t, 64> IPInverse = {
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25,
};

// E bit-selection table: the 32-bit half expanded to 48 bits.
inline constexpr std::array<std::uint8_t, 48> E = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1,
};

// Permutation P applied to the S-box output.
inline constexpr std::array<std::uint8_t, 32> P = {
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25,
};

// Permuted choice 1: 56 of the key's 64 bits, the parity bits left out.
inline constexpr std::array<std::uint8_t, 56> PC1 = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4,
};

// Permuted choice 2: the 48 subkey bits taken from C and D.
inline constexpr std::array<std::uint8_t, 48> PC2 = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

// Left shifts of C and D before each of the 16 subkeys.
inline constexpr std::array<std::uint8_t, 16> Shifts = {
    1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1,
};

// S-boxes S1 to S8: box b, row r, column c at index 64 * b + 16 * r + c.
inline constexpr std::array<std::uint8_t, 8 * 64> S = {
    // S1
    14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
     0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
     4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
    15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13,
    // S2
    15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
     3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
     0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
    13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9,
    // S3
    10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
    13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
    13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
     1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12,
    // S4
     7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
    13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
    10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
     3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14,
    // S5
     2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
    14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
     4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
    11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3,
    // S6
    12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
    10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
     9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
     4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13,
    // S7
     4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
    13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
     1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
     6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12,
    // S8
    13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
     1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
     7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
     2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11,
};

// clang-format on

namespace detail {

// True when the table holds every position 1..N exactly once.
template <std::size_t N>
constexpr bool isPermutation(const std::array<std::uint8_t, N>& table)
{
    std::array<bool, N + 1> seen{};
    for (std::uint8_t position : table) {
        if (position < 1 || position > N || seen[position])
            return false;
        seen[position] = true;
    }
    return true;
}

// True when every entry names a distinct position in 1..sourceSize, none of
// them in the excluded set (a multiple of `excludedStep`, if nonzero).
template <std::size_t N>
constexpr bool isSelection(const std::array<std::uint8_t, N>& table, std::size_t sourceSize,
                           std::size_t excludedStep = 0)
{
    std::array<bool, 65> seen{};
    for (std::uint8_t position : table) {
        if (position < 1 || position > sourceSize || seen[position])
            return false;
        if (excludedStep != 0 && position % excludedStep == 0)
            return false;
        seen[position] = true;
    }
    return true;
}

constexpr bool invertsInitialPermutation()
{
    for (std::size_t i = 0; i < 64; ++i) {
        if (IPInverse[IP[i] - 1] != i + 1)
            return false;
    }
    return true;
}

constexpr bool sBoxRowsArePermutations()
{
    for (std::size_t row = 0; row < 8 * 4; ++row) {
        unsigned seen = 0;
        for (std::size_t column = 0; column < 16; ++column)
            seen |= 1u << S[16 * row + column];
        if (seen != 0xFFFFu)
            return false;
    }
    return true;
}

constexpr unsigned shiftTotal()
{
    unsigned total = 0;
    for (std::uint8_t shift : Shifts)
        total += shift;
    return total;
}

// Each E row repeats the last bit of the previous group and the first of the next.
constexpr bool expansionIsFipsShape()
{
    for (std::size_t group = 0; group < 8; ++group) {
        for (std::size_t k = 0; k < 6; ++k) {
            const int expected = (static_cast<int>(4 * group + k) - 1 + 32) % 32 + 1;
            if (E[6 * group + k] != expected)
                return false;
        }
    }
    return true;
}

} // namespace detail

// A typo in a table shows up here rather than as a wrong ciphertext.
static_assert(detail::isPermutation(IP), "IP must be a permutation");
static_assert(detail::isPermutation(IPInverse), "IP^-1 must be a permutation");
static_assert(detail::invertsInitialPermutation(), "IP^-1 must invert IP");
static_assert(detail::isPermutation(P), "P must be a permutation");
static_assert(detail::expansionIsFipsShape(), "E must expand the half in groups of six");
static_assert(detail::isSelection(PC1, 64, 8), "PC-1 must pick 56 distinct non-parity bits");
static_assert(detail::isSelection(PC2, 56), "PC-2 must pick 48 distinct bits of C and D");
static_assert(detail::shiftTotal() == 28, "the 16 shifts must turn C and D round once");
static_assert(detail::sBoxRowsArePermutations(), "every S-box row must hold 0..15 once");

} // namespace textdes::fips
