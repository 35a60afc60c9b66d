// SPDX-License-Identifier: MIT

#include "core/encoding/white_space.h"

#if defined(TEXTDES_WHITE_SPACE_SIMD)
#include "core/encoding/white_space_simd_p.h"

#include <emmintrin.h>
#endif

namespace textdes {

namespace {

std::size_t findPlain(const char* text, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && !isWhiteSpace(text[i]))
        ++i;
    return i;
}

#if defined(TEXTDES_WHITE_SPACE_SIMD)
// '\t'..'\r' are the bytes that stay at most 4 once 9 is taken off, in
// unsigned bytes: SSE2 compares those only through the minimum.
std::size_t findSse2(const char* text, std::size_t size)
{
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i four = _mm_set1_epi8(4);
    const __m128i space = _mm_set1_epi8(' ');
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i shifted = _mm_sub_epi8(bytes, nine);
        const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(shifted, four), shifted),
                                           _mm_cmpeq_epi8(bytes, space));
        if (const int mask = _mm_movemask_epi8(found); mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    return i + findPlain(text + i, size - i);
}

// __builtin_cpu_supports also checks that the system saves the AVX registers.
bool hasAvx2()
{
    __builtin_cpu_init(); // in case the first call comes from a static constructor
    return __builtin_cpu_supports("avx2");
}

using Find = std::size_t (*)(const char*, std::size_t);

Find widest()
{
    static const Find chosen = hasAvx2() ? whitespacesimd::findAvx2 : findSse2;
    return chosen;
}
#endif

} // namespace

std::size_t findWhiteSpace(const char* text, std::size_t size)
{
#if defined(TEXTDES_WHITE_SPACE_SIMD)
    return widest()(text, size);
#else
    return findPlain(text, size);
#endif
}

std::vector<WhiteSpaceScan> whiteSpaceScans()
{
    std::vector<WhiteSpaceScan> scans{{"plain", findPlain}};
#if defined(TEXTDES_WHITE_SPACE_SIMD)
    scans.push_back({"SSE2", findSse2});
    if (hasAvx2())
        scans.push_back({"AVX2", whitespacesimd::findAvx2});
#endif
    return scans;
}

} // namespace textdes
