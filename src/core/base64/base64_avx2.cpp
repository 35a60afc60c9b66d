// SPDX-License-Identifier: MIT
//
// The codec's kernels on 256-bit words, built with AVX2 enabled; the codec
// calls them when the processor has AVX2. Each 128-bit half works as the
// SSSE3 kernels do, so a block is two of theirs.

#include "core/base64/base64_simd.h"

#include <immintrin.h>

#include <cstring>

namespace textdes::base64simd {

namespace {

// Turns bytes into Base64 characters and back, 24 bytes or 32 characters a step, and reports how
// far it got so that the caller can finish the tail. Encoding goes from loadGroups to encodeBlock;
// decoding goes from lookUp to pack to store, with lenientValues between where foreign characters
// are tolerated. The kernels keep no state between calls and are reached through the table
// avx2Kernels returns.
__m256i table(const std::array<std::uint8_t, 16>& t)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data())));
}

// The byte shuffle looks up within each 128-bit half, so both halves need their own copy of the 16
// entries.
__m256i table(const std::array<std::int8_t, 16>& t)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data())));
}

// Eight groups of three bytes, four in the low 12 bytes of each half, to 32
// characters.
__m256i encodeBlock(__m256i in)
{
    in = _mm256_shuffle_epi8(in,
                             _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, //
                                              1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    // The high multiply acts as a right shift, by 10 for a group's first field and by 6 for its
    // third. Bytes 4D 61 6E give the word 0x4D61; masked to 0x4C00 and shifted by 10, it is 19.
    const __m256i high = _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00)),
                                            _mm256_set1_epi32(0x04000040));
    // The low multiply shifts left, by 4 for the second field and by 8 for the fourth, into the
    // odd bytes that high leaves zero. The same group gives 22 and 46, and with the third field,
    // 5, reads "TWFu".
    const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0)),
                                           _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(high, low);
    // Saturation sends 0..51 to row 0 and 52..63 to rows 1..12; values below 26 then move to row
    // 13. So 62 takes row 11 and becomes '+'.
    __m256i rows = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    const __m256i below26 = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    rows = _mm256_or_si256(rows, _mm256_and_si256(below26, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(table(characterOffsets), rows));
}

// 24 bytes, read as two overlapping halves of 16: bytes 0..27.
__m256i loadGroups(const std::uint8_t* bytes)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

struct Values {
    __m256i values;
    __m256i classes; // zero in the bytes of alphabet characters
};

Values lookUp(__m256i in)
{
    // The shift works on 32-bit lanes and drags in bits of the neighbouring byte, which the mask
    // removes.
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(in, 4), _mm256_set1_epi8(0x0F));
    const __m256i lowNibbles = _mm256_and_si256(in, _mm256_set1_epi8(0x0F));
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(table(lowNibbleClasses), lowNibbles),
                                             _mm256_shuffle_epi8(table(highNibbleClasses), highNibbles));
    // A match is -1, which moves '/' from row 2 to row 1: 47 + 16 = 63, while '+' stays on row 2:
    // 43 + 19 = 62.
    const __m256i isSlash = _mm256_cmpeq_epi8(in, _mm256_set1_epi8('/'));
    const __m256i offsets = _mm256_shuffle_epi8(table(valueOffsets), _mm256_add_epi8(highNibbles, isSlash));
    return {_mm256_add_epi8(in, offsets), classes};
}

// 32 values of 6 bits to 24 bytes, in the low 24.
__m256i pack(__m256i values)
{
    // Two joins by multiply-add: first * 64 + second, then pair * 4096 + pair. Values 19, 22, 5,
    // 46 become 0x4D6 and 0x16E, then 0x4D616E, whose bytes the shuffle puts in reading order.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i halves
        = _mm256_shuffle_epi8(groups,
                              _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, //
                                               2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    // Each half ends in four zero bytes; moving lanes 3 and 7 to the top closes the gap between
    // the two runs of 12.
    return _mm256_permutevar8x32_epi32(halves, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

// The 24 bytes; all 32 where a later store overwrites the last 8.
void store(std::uint8_t* bytes, __m256i packed, bool roomForAll)
{
    if (roomForAll) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), packed);
        return;
    }
    // 16 bytes and then 8, so nothing past the 24th is touched.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + 16), _mm256_extracti128_si256(packed, 1));
}

__m256i lenientValues(__m256i in)
{
    const Values v = lookUp(in);
    // A character outside the alphabet counts as value 0, so '=' decodes like 'A'.
    return _mm256_and_si256(v.values, _mm256_cmpeq_epi8(v.classes, _mm256_setzero_si256()));
}

std::size_t encode(const std::uint8_t* bytes, std::size_t length, std::uint8_t* text)
{
    std::size_t i = 0;
    // The bound is 28, not 24, because loadGroups reads four bytes beyond those used: a length of
    // 27 encodes nothing here, 28 encodes 24.
    for (; i + 28 <= length; i += 24, text += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(text), encodeBlock(loadGroups(bytes + i)));
    return i;
}

std::size_t encodeWide(const std::uint8_t* bytes, std::size_t length, char16_t* text)
{
    std::size_t i = 0;
    for (; i + 28 <= length; i += 24, text += 32) {
        const __m256i characters = encodeBlock(loadGroups(bytes + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(text),
                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(characters)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(text + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(characters, 1)));
    }
    return i;
}

std::size_t decodeLenient(const std::uint8_t* text, std::size_t groups, std::uint8_t* bytes)
{
    std::size_t g = 0;
    for (; g + 8 <= groups; g += 8, text += 32, bytes += 24) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
        // A full store needs another whole block after this one. With 20 groups, the first block
        // stores 32 bytes, the second exactly 24, and 16 is returned.
        store(bytes, pack(lenientValues(in)), g + 16 <= groups);
    }
    return g;
}

std::size_t decodeLenientWide(const char16_t* text, std::size_t groups, std::uint8_t* bytes, bool& foreign)
{
    std::size_t g = 0;
    __m256i any = _mm256_setzero_si256();
    for (; g + 8 <= groups; g += 8, text += 32, bytes += 24) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 16));
        any = _mm256_or_si256(any, _mm256_or_si256(first, second));
        // The pack works in halves: its result's middle quarters change places.
        const __m256i in = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
        store(bytes, pack(lenientValues(in)), g + 16 <= groups);
    }
    // The units were gathered by OR, so one test after the loop covers every block read.
    if (!_mm256_testz_si256(any, _mm256_set1_epi16(static_cast<short>(0xFF80))))
        foreign = true;
    return g;
}

std::size_t decodeStrict(const std::uint8_t* text, std::size_t length, std::uint8_t* bytes)
{
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32, bytes += 24) {
        const Values v = lookUp(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i)));
        // Leaves before storing, with i still at the start of the offending block, so the caller
        // can resume there.
        if (!_mm256_testz_si256(v.classes, v.classes))
            break;
        store(bytes, pack(v.values), i + 64 <= length);
    }
    return i;
}

} // namespace

const Kernels& avx2Kernels()
{
    static constexpr Kernels kernels{encode, encodeWide, decodeLenient, decodeLenientWide, decodeStrict};
    return kernels;
}

} // namespace textdes::base64simd
