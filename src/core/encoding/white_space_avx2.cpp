// SPDX-License-Identifier: MIT
//
// The white-space scan 32 bytes at a time, built with -mavx2 and run only
// where the processor has it.

#include "core/encoding/white_space.h"
#include "core/encoding/white_space_simd_p.h"

#include <immintrin.h>

namespace textdes::whitespacesimd {

std::size_t findAvx2(const char* text, std::size_t size)
{
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i four = _mm256_set1_epi8(4);
    const __m256i space = _mm256_set1_epi8(' ');
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        const __m256i shifted = _mm256_sub_epi8(bytes, nine);
        const __m256i found = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(shifted, four), shifted),
                                              _mm256_cmpeq_epi8(bytes, space));
        if (const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(found)); mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    for (; i < size; ++i)
        if (isWhiteSpace(text[i]))
            return i;
    return size;
}

} // namespace textdes::whitespacesimd
