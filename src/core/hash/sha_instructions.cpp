// SPDX-License-Identifier: MIT
//
// The rounds run in groups of four, one instruction each (SHA-1) or two
// (SHA-256), the message schedule four words to a vector beside them. Each
// group is a template on its number, so its round function, constants and
// vectors are fixed at compile time and the vectors stay in registers.

#include "core/hash/sha_instructions.h"

#include "core/hash/sha256.h"

#include <immintrin.h>

#include <utility>

namespace textdes {

namespace {

// Words of a block as the instructions take them: big-endian, and for
// SHA-1 the first word in the highest lane.
inline __m128i loadWords(const std::uint8_t* bytes, __m128i order)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), order);
}

struct Sha1Rounds {
    __m128i abcd;
    __m128i previous; // abcd before the last group, whose a gives the next group's e
    __m128i w[4];     // the schedule's last sixteen words
};

template <int Group>
inline void sha1Group(Sha1Rounds& r, const std::uint8_t* block, __m128i order, __m128i e)
{
    __m128i& w = r.w[Group % 4];
    if constexpr (Group < 4)
        w = loadWords(block + 16 * Group, order);
    else
        w = _mm_sha1msg2_epu32(
            _mm_xor_si128(_mm_sha1msg1_epu32(w, r.w[(Group + 1) % 4]), r.w[(Group + 2) % 4]),
            r.w[(Group + 3) % 4]);
    const __m128i ew = Group == 0 ? _mm_add_epi32(e, w) : _mm_sha1nexte_epu32(r.previous, w);
    r.previous = r.abcd;
    r.abcd = _mm_sha1rnds4_epu32(r.abcd, ew, Group / 5);
}

template <std::size_t... Groups>
inline void sha1Groups(Sha1Rounds& r, const std::uint8_t* block, __m128i order, __m128i e,
                       std::index_sequence<Groups...>)
{
    (sha1Group<static_cast<int>(Groups)>(r, block, order, e), ...);
}

struct Sha256Rounds {
    __m128i abef;
    __m128i cdgh;
    __m128i w[4]; // the schedule's last sixteen words
};

template <int Group>
inline void sha256Group(Sha256Rounds& r, const std::uint8_t* block, __m128i order)
{
    __m128i& w = r.w[Group % 4];
    if constexpr (Group < 4) {
        w = loadWords(block + 16 * Group, order);
    } else {
        const __m128i sevenBack = _mm_alignr_epi8(r.w[(Group + 3) % 4], r.w[(Group + 2) % 4], 4);
        w = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w, r.w[(Group + 1) % 4]), sevenBack),
                                 r.w[(Group + 3) % 4]);
    }
    const __m128i kw = _mm_add_epi32(
        w, _mm_load_si128(reinterpret_cast<const __m128i*>(sha256RoundConstants + 4 * Group)));
    r.cdgh = _mm_sha256rnds2_epu32(r.cdgh, r.abef, kw);
    r.abef = _mm_sha256rnds2_epu32(r.abef, r.cdgh, _mm_shuffle_epi32(kw, 0x0E));
}

template <std::size_t... Groups>
inline void sha256Groups(Sha256Rounds& r, const std::uint8_t* block, __m128i order,
                         std::index_sequence<Groups...>)
{
    (sha256Group<static_cast<int>(Groups)>(r, block, order), ...);
}

} // namespace

void sha1CompressInstructions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count)
{
    const __m128i order = _mm_set_epi64x(0x0001020304050607, 0x08090A0B0C0D0E0F);
    // a in the highest lane, e alone in the highest lane of its own.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count != 0; --count, blocks += 64) {
        Sha1Rounds r{abcd, abcd, {}};
        sha1Groups(r, blocks, order, e, std::make_index_sequence<20>());
        e = _mm_sha1nexte_epu32(r.previous, e);
        abcd = _mm_add_epi32(r.abcd, abcd);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

void sha256CompressInstructions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count)
{
    const __m128i order = _mm_set_epi64x(0x0C0D0E0F08090A0B, 0x0405060700010203);
    // The instructions keep the words as ABEF and CDGH.
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count != 0; --count, blocks += 64) {
        Sha256Rounds r{abef, cdgh, {}};
        sha256Groups(r, blocks, order, std::make_index_sequence<16>());
        abef = _mm_add_epi32(r.abef, abef);
        cdgh = _mm_add_epi32(r.cdgh, cdgh);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

} // namespace textdes
