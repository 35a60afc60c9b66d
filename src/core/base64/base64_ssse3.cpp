// SPDX-License-Identifier: MIT
//
// The codec's kernels on 128-bit words, built with SSSE3 enabled (for its
// byte shuffle); the codec calls them when the processor has SSSE3.

#include "core/base64/base64_simd.h"

#include <tmmintrin.h>

#include <cstring>

namespace textdes::base64simd {

namespace {

__m128i table(const std::array<std::uint8_t, 16>& t)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

__m128i table(const std::array<std::int8_t, 16>& t)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

// Four groups of three bytes, in the low 12 bytes, to 16 characters.
__m128i encodeBlock(__m128i in)
{
    // Each group's bytes a, b, c as b, a, c, b in its 32-bit lane, so that
    // one multiply each moves two of the four 6-bit fields into place.
    in = _mm_shuffle_epi8(in, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    const __m128i high
        = _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
    const __m128i low
        = _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    __m128i rows = _mm_subs_epu8(values, _mm_set1_epi8(51));
    const __m128i below26 = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    rows = _mm_or_si128(rows, _mm_and_si128(below26, _mm_set1_epi8(13)));
    return _mm_add_epi8(values, _mm_shuffle_epi8(table(characterOffsets), rows));
}

// 16 characters to their values, and a mask of those in the alphabet.
struct Values {
    __m128i values;
    __m128i classes; // zero in the bytes of alphabet characters
};

Values lookUp(__m128i in)
{
    const __m128i highNibbles = _mm_and_si128(_mm_srli_epi32(in, 4), _mm_set1_epi8(0x0F));
    const __m128i lowNibbles = _mm_and_si128(in, _mm_set1_epi8(0x0F));
    const __m128i classes = _mm_and_si128(_mm_shuffle_epi8(table(lowNibbleClasses), lowNibbles),
                                          _mm_shuffle_epi8(table(highNibbleClasses), highNibbles));
    const __m128i isSlash = _mm_cmpeq_epi8(in, _mm_set1_epi8('/'));
    const __m128i offsets = _mm_shuffle_epi8(table(valueOffsets), _mm_add_epi8(highNibbles, isSlash));
    return {_mm_add_epi8(in, offsets), classes};
}

// 16 values of 6 bits to 12 bytes, in the low 12.
__m128i pack(__m128i values)
{
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// The 12 bytes; all 16 where a later store overwrites the last 4.
void store(std::uint8_t* bytes, __m128i packed, bool roomForAll)
{
    if (roomForAll) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
        return;
    }
    alignas(16) std::uint8_t all[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(all), packed);
    std::memcpy(bytes, all, 12);
}

__m128i lenientValues(__m128i in)
{
    const Values v = lookUp(in);
    return _mm_and_si128(v.values, _mm_cmpeq_epi8(v.classes, _mm_setzero_si128()));
}

std::size_t encode(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text)
{
    std::size_t i = 0;
    for (; i + 16 <= length; i += 12, text += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text), encodeBlock(in));
    }
    return i;
}

std::size_t encodeWide(const std::uint8_t* bytes, std::size_t length, char16_t* text)
{
    std::size_t i = 0;
    for (; i + 16 <= length; i += 12, text += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i characters = encodeBlock(in);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text),
                         _mm_unpacklo_epi8(characters, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + 8),
                         _mm_unpackhi_epi8(characters, _mm_setzero_si128()));
    }
    return i;
}

std::size_t decodeLenient(const std::uint8_t* text, std::size_t groups, std::uint8_t* bytes)
{
    std::size_t g = 0;
    for (; g + 4 <= groups; g += 4, text += 16, bytes += 12) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        store(bytes, pack(lenientValues(in)), g + 8 <= groups);
    }
    return g;
}

std::size_t decodeLenientWide(const char16_t* text, std::size_t groups, std::uint8_t* bytes, bool& foreign)
{
    std::size_t g = 0;
    __m128i any = _mm_setzero_si128();
    for (; g + 4 <= groups; g += 4, text += 16, bytes += 12) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8));
        any = _mm_or_si128(any, _mm_or_si128(first, second));
        store(bytes, pack(lenientValues(_mm_packus_epi16(first, second))), g + 8 <= groups);
    }
    // Any unit with a bit set from 0x80 up.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(any, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                          _mm_setzero_si128()))
        != 0xFFFF)
        foreign = true;
    return g;
}

std::size_t decodeStrict(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes)
{
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16, bytes += 12) {
        const Values v = lookUp(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v.classes, _mm_setzero_si128())) != 0xFFFF)
            break;
        store(bytes, pack(v.values), i + 32 <= length);
    }
    return i;
}

} // namespace

const Kernels& ssse3Kernels()
{
    static constexpr Kernels kernels{encode, encodeWide, decodeLenient, decodeLenientWide, decodeStrict};
    return kernels;
}

} // namespace textdes::base64simd
