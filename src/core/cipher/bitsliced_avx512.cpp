// SPDX-License-Identifier: MIT
//
// The bitsliced batch on 512-bit words. Built with AVX-512F enabled, this
// file holds only that batch; the engine calls it when the processor has
// AVX-512F. Its S-boxes are the ternary circuits, one vpternlog a gate.

#include "core/cipher/bitsliced_rounds.h"

#include <immintrin.h>

#include <cstring>

namespace textdes::sliced {

namespace {

// The block's big-endian word, with the compiler's byte swap: block_bytes.h
// is shared with code not built for AVX-512, so it is not included here.
std::uint64_t loadWord(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// A word of 512 lanes, one per block: word k holds blocks k, 64 + k, ...,
// 448 + k.
struct Avx512Lanes {
    __m512i v;

    static constexpr std::size_t blocks = 512;
    static constexpr bool ternaryGates = true;

    friend Avx512Lanes operator^(Avx512Lanes a, Avx512Lanes b) { return {_mm512_xor_si512(a.v, b.v)}; }
    friend Avx512Lanes operator&(Avx512Lanes a, Avx512Lanes b) { return {_mm512_and_si512(a.v, b.v)}; }
    template <std::uint8_t Function>
    static Avx512Lanes ternary(Avx512Lanes a, Avx512Lanes b, Avx512Lanes c)
    {
        return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, Function)};
    }
    static Avx512Lanes ones() { return {_mm512_set1_epi32(-1)}; }
    static Avx512Lanes zero() { return {_mm512_setzero_si512()}; }
    static Avx512Lanes mask(std::uint64_t m) { return {_mm512_set1_epi64(static_cast<long long>(m))}; }
    // A subkey bit is the same in all lanes.
    static Avx512Lanes key(const KeyBit& bit)
    {
        return {_mm512_set1_epi64(static_cast<long long>(bit.lanes[0]))};
    }
    // The masked forms with every lane chosen: GCC 12 warns that the plain
    // ones read an undefined vector, which they do not.
    template <int Count>
    static Avx512Lanes shiftRight(Avx512Lanes a)
    {
        return {_mm512_maskz_srli_epi64(0xff, a.v, Count)};
    }
    template <int Count>
    static Avx512Lanes shiftLeft(Avx512Lanes a)
    {
        return {_mm512_maskz_slli_epi64(0xff, a.v, Count)};
    }
    static Avx512Lanes gather(const std::uint8_t* source, std::size_t k)
    {
        alignas(64) std::uint64_t lanes[8];
        for (std::size_t i = 0; i < 8; ++i)
            lanes[i] = loadWord(source + 8 * (64 * i + k));
        return {_mm512_load_si512(lanes)};
    }
    static void scatter(Avx512Lanes word, std::uint8_t* target, std::size_t k)
    {
        alignas(64) std::uint64_t lanes[8];
        _mm512_store_si512(lanes, word.v);
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint64_t swapped = __builtin_bswap64(lanes[i]);
            std::memcpy(target + 8 * (64 * i + k), &swapped, 8);
        }
    }
};

} // namespace

void avx512Batch(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
                 std::uint8_t* target)
{
    batch<Avx512Lanes>(passes, passCount, source, target);
}

} // namespace textdes::sliced
