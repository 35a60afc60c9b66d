#pragma once

// DES on 128 blocks at once, bitsliced: bit i of every block sits in one
// 128-bit word, so one SSE2 instruction works on that bit of all 128 blocks.
// The permutations and the expansion become a choice of words, and each S-box
// a boolean formula derived at compile time from the FIPS 46-3 S-box table
// (its algebraic normal form). For blocks that do not depend on one another:
// ECB and CBC decryption of long inputs.

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define TEXTDES_BITSLICED 1

#include "des/cipher/fast_transform.h"

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace textdes::sliced {

inline constexpr std::size_t batchBlocks = 128;

// A word of 128 lanes, one per block.
struct Lanes {
    __m128i v;
};

// One pass's 16 subkeys, bit by bit, each bit as a word of all ones or all
// zeros, in the order the rounds apply them.
using PassKeys = std::array<std::array<Lanes, 48>, 16>;

// The bitsliced form of a schedule of the fast transform, written in place
// so that no copy of the subkeys is left in a temporary.
void fillPassKeys(const fast::Schedule& schedule, PassKeys& keys);

// Runs the passes (one, or three for Triple-DES) over 128 blocks from
// `source` into `target`, XORing each result with the block before it in
// `source` (the first with `previous`) unless `previous` is null.
void passBatch(const PassKeys* passes, std::size_t passCount, const std::uint8_t* source,
               std::uint8_t* target, const std::uint8_t* previous);

} // namespace textdes::sliced

#endif
