// SPDX-License-Identifier: MIT

#pragma once

// The codec's vector kernels, one set per instruction set (SSSE3 in
// base64_ssse3.cpp, AVX2 in base64_avx2.cpp, each file built for its own
// instructions). A kernel does the bulk of a call in whole blocks and says
// how far it got; the scalar code of base64.cpp does the rest, and alone is
// the reference the tests and the fuzzer compare every kernel with.
//
// The lookups are the nibble tables of Muła and Lemire's vectorised Base64
// (2016-2018): a character's class from its low and high nibble, its value
// by adding an offset chosen by the high nibble, and the packing of four
// 6-bit values into three bytes by multiply-add.

#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes::base64simd {

struct Kernels {
    // Blocks of three bytes into four characters while a whole vector can be
    // read; returns the bytes read, a multiple of 3.
    std::size_t (*encode)(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text);
    std::size_t (*encodeWide)(const std::uint8_t* bytes, std::size_t length, char16_t* text);
    // The lenient reading of `groups` groups of four; returns the groups read.
    // Stores stay inside the 3 * groups bytes.
    std::size_t (*decodeLenient)(const std::uint8_t* text, std::size_t groups, std::uint8_t* bytes);
    // The same from UTF-16 code units; `foreign` is set when one read is 0x80
    // or above (the bytes are then of no use), and never cleared.
    std::size_t (*decodeLenientWide)(const char16_t* text, std::size_t groups, std::uint8_t* bytes,
                                     bool& foreign);
    // Blocks of alphabet characters alone, stopping before the first block
    // that holds any other; returns the characters read, a multiple of 4.
    // Stores stay inside 3 / 4 of the characters read, plus 3 / 4 of one more
    // block where the text has one.
    std::size_t (*decodeStrict)(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes);
};

const Kernels& ssse3Kernels();
const Kernels& avx2Kernels();

// The nibble tables, checked below against the alphabet for every byte.
// A byte is in the alphabet when the classes of its low and its high nibble
// share no bit.
inline constexpr std::array<std::uint8_t, 16> lowNibbleClasses
    = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A};
inline constexpr std::array<std::uint8_t, 16> highNibbleClasses
    = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// What a character's high nibble adds to give its value; "/" takes the row
// before its nibble's, as it shares that nibble with "+".
inline constexpr std::array<std::int8_t, 16> valueOffsets
    = {0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0};
// Encoding: what a value adds to become its character, by the row
// encodeRow() picks.
inline constexpr std::array<std::int8_t, 16> characterOffsets
    = {'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
       '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A',      0,        0};

inline constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The rows as the vector code computes them: values 52 and up by a
// saturating subtraction of 51, values under 26 row 13, the rest row 0.
constexpr unsigned encodeRow(unsigned value)
{
    const unsigned row = value > 51 ? value - 51 : 0;
    return value < 26 ? row | 13u : row;
}

constexpr int alphabetValue(unsigned c)
{
    for (int value = 0; value < 64; ++value)
        if (static_cast<unsigned char>(alphabet[value]) == c)
            return value;
    return -1;
}

constexpr bool tablesMatchAlphabet()
{
    for (unsigned c = 0; c < 256; ++c) {
        const int value = alphabetValue(c);
        const bool inAlphabet = (lowNibbleClasses[c & 15] & highNibbleClasses[c >> 4]) == 0;
        if (inAlphabet != (value >= 0))
            return false;
        const unsigned row = (c >> 4) - (c == '/' ? 1 : 0);
        if (value >= 0
            && ((c + static_cast<unsigned>(valueOffsets[row])) & 255u) != static_cast<unsigned>(value))
            return false;
    }
    for (unsigned value = 0; value < 64; ++value) {
        const unsigned c = (value + static_cast<unsigned>(characterOffsets[encodeRow(value)])) & 255u;
        if (c != static_cast<unsigned char>(alphabet[value]))
            return false;
    }
    return true;
}
static_assert(tablesMatchAlphabet(), "the nibble tables must give the alphabet's classes and values");

} // namespace textdes::base64simd
