// SPDX-License-Identifier: MIT

#pragma once

// DES on 128, 256 or 512 blocks at once, bitsliced: bit i of every block sits
// in one 128-bit (SSE2), 256-bit (AVX2) or 512-bit (AVX-512F) word, so one
// instruction works on that bit of all the blocks.
// The permutations and the expansion become a choice of words, and each S-box
// a circuit of gates searched for from the FIPS 46-3 S-box table
// (sbox_circuits.h) and checked against it at compile time. For blocks that
// do not depend on one another: ECB and CBC decryption of long inputs.

#include "core/cipher/bitsliced_schedule.h"
#include "core/cipher/cipher_types.h"

#include <cstddef>
#include <cstdint>

namespace textdes {

// The bitsliced transform in the shape of every transform (see
// triple_des.h), for blocks on their own only: no chain goes through it.
struct SlicedTransform {
    // SSE2, which every x86-64 processor has, gives the 128-bit words.
    // Elsewhere this transform is declared but not built, and the engine goes
    // without it.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    static constexpr bool available = true;
#else
    static constexpr bool available = false;
#endif
    // The smallest batch; with AVX2 runs of 256 go as one, with AVX-512 runs
    // of 512.
    static constexpr std::size_t width = 128;
    static constexpr std::size_t widest = 512;

    // The widest batches the build and the processor have (chosen on first
    // use); shorter runs go as the narrower ones.
    enum class Lanes : std::uint8_t { Sse2, Avx2, Avx512 };
    static Lanes lanes();
    // For tests, which run each on one machine: every later call uses
    // `lanes`. False, changing nothing, for lanes that cannot run here.
    static bool useLanes(Lanes lanes);

    // The subkeys bit by bit, as the rounds apply them.
    using KeyBit = sliced::KeyBit;
    using Schedule = sliced::Schedule;

    static void buildSchedule(const std::uint8_t* key, CipherDirection direction, Schedule& schedule);

    // Any number of blocks, 512, 256 or 128 at a time as far as the chosen
    // lanes go; a last, shorter batch goes through a zeroed buffer of 128.
    // Source and target may be the same buffer.
    static void cipherBlocks(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
                             std::uint8_t* target, std::size_t count);
};

} // namespace textdes
