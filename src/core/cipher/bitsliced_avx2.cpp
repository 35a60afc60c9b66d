// SPDX-License-Identifier: MIT
//
// The bitsliced batch on 256-bit words. Built with AVX2 enabled, this file
// holds only that batch; the engine calls it when the processor has AVX2.

#include "core/cipher/bitsliced_rounds.h"

#include <immintrin.h>

namespace textdes::sliced {

namespace {

// A word of 256 lanes, one per block (see gatherBytes for which).
struct Avx2Lanes {
    __m256i v;

    static constexpr std::size_t blocks = 256;

    friend Avx2Lanes operator^(Avx2Lanes a, Avx2Lanes b) { return {_mm256_xor_si256(a.v, b.v)}; }
    friend Avx2Lanes operator&(Avx2Lanes a, Avx2Lanes b) { return {_mm256_and_si256(a.v, b.v)}; }
    friend Avx2Lanes operator|(Avx2Lanes a, Avx2Lanes b) { return {_mm256_or_si256(a.v, b.v)}; }
    static Avx2Lanes andNot(Avx2Lanes a, Avx2Lanes b) { return {_mm256_andnot_si256(b.v, a.v)}; }
    static constexpr bool ternaryGates = false;
    static Avx2Lanes ones() { return {_mm256_set1_epi32(-1)}; }
    static Avx2Lanes zero() { return {_mm256_setzero_si256()}; }
    static Avx2Lanes mask(std::uint64_t m) { return {_mm256_set1_epi64x(static_cast<long long>(m))}; }
    // A subkey bit is the same in all lanes, so SSE2's 128 bits serve twice.
    static Avx2Lanes key(const KeyBit& bit)
    {
        return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bit.lanes)))};
    }
    template <int Count>
    static Avx2Lanes shiftRight(Avx2Lanes a)
    {
        return {_mm256_srli_epi64(a.v, Count)};
    }
    template <int Count>
    static Avx2Lanes shiftLeft(Avx2Lanes a)
    {
        return {_mm256_slli_epi64(a.v, Count)};
    }
    static Avx2Lanes load(const std::uint8_t* bytes)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes))};
    }
    static void store(Avx2Lanes word, std::uint8_t* bytes)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), word.v);
    }
    static Avx2Lanes interleaveLow(Avx2Lanes a, Avx2Lanes b) { return {_mm256_unpacklo_epi8(a.v, b.v)}; }
    static Avx2Lanes interleaveHigh(Avx2Lanes a, Avx2Lanes b) { return {_mm256_unpackhi_epi8(a.v, b.v)}; }
};

} // namespace

void avx2Batch(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
               std::uint8_t* target)
{
    batch<Avx2Lanes>(passes, passCount, source, target);
}

} // namespace textdes::sliced
