// SPDX-License-Identifier: MIT
//
// The bitsliced batch on 256-bit words. Built with AVX2 enabled, this file
// holds only that batch; the engine calls it when the processor has AVX2.

#include "core/cipher/bitsliced_rounds.h"

#include <immintrin.h>

#include <cstring>

namespace textdes::sliced {

namespace {

// The block's big-endian word, with the compiler's byte swap: block_bytes.h
// is shared with code not built for AVX2, so it is not included here.
std::uint64_t loadWord(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// A word of 256 lanes, one per block: word k holds blocks k, 64 + k,
// 128 + k and 192 + k.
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
    static Avx2Lanes gather(const std::uint8_t* source, std::size_t k)
    {
        return {_mm256_set_epi64x(static_cast<long long>(loadWord(source + 8 * (192 + k))),
                                  static_cast<long long>(loadWord(source + 8 * (128 + k))),
                                  static_cast<long long>(loadWord(source + 8 * (64 + k))),
                                  static_cast<long long>(loadWord(source + 8 * k)))};
    }
    static void scatter(Avx2Lanes word, std::uint8_t* target, std::size_t k)
    {
        alignas(32) std::uint64_t quarters[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(quarters), word.v);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint64_t swapped = __builtin_bswap64(quarters[i]);
            std::memcpy(target + 8 * (64 * i + k), &swapped, 8);
        }
    }
};

} // namespace

void avx2Batch(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
               std::uint8_t* target)
{
    batch<Avx2Lanes>(passes, passCount, source, target);
}

} // namespace textdes::sliced
