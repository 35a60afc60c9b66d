// SPDX-License-Identifier: MIT

#include "core/cipher/bitsliced.h"

// The condition of SlicedTransform::available, which the static_asserts
// below hold to this one.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)

#include "core/cipher/bitsliced_rounds.h"
#include "core/cipher/key_schedule.h"
#include "core/memory/secure_zero.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>

// Ciphers many DES blocks at once in bitsliced form: a vector word holds one bit from each of 128
// or more blocks, so one logic instruction acts on all of them. buildSchedule turns a key into
// words of key bits, and cipherBlocks runs those schedules over the data, taking the widest
// batches the chosen lanes allow and stepping down to narrower ones for the rest. The same
// schedules serve every width. The choice of lanes is one atomic shared by all threads, set on
// first use and replaced through useLanes.
static_assert(textdes::SlicedTransform::available);

namespace textdes {

namespace {

// A word of 128 lanes, one per block (see gatherBytes for which).
struct Sse2Lanes {
    __m128i v;

    static constexpr std::size_t blocks = 128;

    friend Sse2Lanes operator^(Sse2Lanes a, Sse2Lanes b) { return {_mm_xor_si128(a.v, b.v)}; }
    friend Sse2Lanes operator&(Sse2Lanes a, Sse2Lanes b) { return {_mm_and_si128(a.v, b.v)}; }
    friend Sse2Lanes operator|(Sse2Lanes a, Sse2Lanes b) { return {_mm_or_si128(a.v, b.v)}; }
    // a & ~b: the instruction complements its first operand, hence the swapped arguments.
    static Sse2Lanes andNot(Sse2Lanes a, Sse2Lanes b) { return {_mm_andnot_si128(b.v, a.v)}; }
    static constexpr bool ternaryGates = false;
    static Sse2Lanes ones() { return {_mm_set1_epi32(-1)}; }
    static Sse2Lanes zero() { return {_mm_setzero_si128()}; }
    static Sse2Lanes mask(std::uint64_t m) { return {_mm_set1_epi64x(static_cast<long long>(m))}; }
    // An aligned load, so bit.lanes must lie on a 16-byte boundary.
    static Sse2Lanes key(const SlicedTransform::KeyBit& bit)
    {
        return {_mm_load_si128(reinterpret_cast<const __m128i*>(bit.lanes))};
    }
    // Shifts each 64-bit half by itself; no bit crosses from one half to the other.
    template <int Count>
    static Sse2Lanes shiftRight(Sse2Lanes a)
    {
        return {_mm_srli_epi64(a.v, Count)};
    }
    template <int Count>
    static Sse2Lanes shiftLeft(Sse2Lanes a)
    {
        return {_mm_slli_epi64(a.v, Count)};
    }
    static Sse2Lanes load(const std::uint8_t* bytes)
    {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))};
    }
    static void store(Sse2Lanes word, std::uint8_t* bytes)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), word.v);
    }
    static Sse2Lanes interleaveLow(Sse2Lanes a, Sse2Lanes b) { return {_mm_unpacklo_epi8(a.v, b.v)}; }
    static Sse2Lanes interleaveHigh(Sse2Lanes a, Sse2Lanes b) { return {_mm_unpackhi_epi8(a.v, b.v)}; }
};

// __builtin_cpu_supports also checks that the system saves the registers.
bool processorHas(SlicedTransform::Lanes lanes)
{
    switch (lanes) {
    case SlicedTransform::Lanes::Sse2:
        return true;
    case SlicedTransform::Lanes::Avx2:
#if defined(TEXTDES_SLICED_AVX2)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        // A build without the AVX2 batch refuses these lanes whatever the processor can do.
        return false;
#endif
    case SlicedTransform::Lanes::Avx512:
#if defined(TEXTDES_SLICED_AVX512)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
#else
        return false;
#endif
    }
    return false;
}

// Chosen once, on first use; a test may choose again.
std::atomic<SlicedTransform::Lanes>& chosenLanes()
{
    using Lanes = SlicedTransform::Lanes;
    // The initialisation of a local static runs once even when several threads arrive together.
    static std::atomic<Lanes> chosen{processorHas(Lanes::Avx512)     ? Lanes::Avx512
                                         : processorHas(Lanes::Avx2) ? Lanes::Avx2
                                                                     : Lanes::Sse2};
    return chosen;
}

} // namespace

SlicedTransform::Lanes SlicedTransform::lanes()
{
    return chosenLanes().load(std::memory_order_relaxed);
}

bool SlicedTransform::useLanes(Lanes lanes)
{
    if (!processorHas(lanes))
        return false;
    // Relaxed order is enough, as the value publishes no other data.
    chosenLanes().store(lanes, std::memory_order_relaxed);
    return true;
}

// The direction is settled here, by the subkeys buildSubkeys returns, so cipherBlocks needs none.
void SlicedTransform::buildSchedule(const std::uint8_t* key, CipherDirection direction, Schedule& schedule)
{
    fast::Subkeys subkeys = fast::buildSubkeys(key, direction);
    const WipedOnExit wipeSubkeys(subkeys);
    // In the domain layout, box b's six bits are the low six of one byte.
    std::size_t byteOfBox[8] = {};
    // Inverts boxOfByte, to find a box's byte from its number.
    for (std::size_t byte = 0; byte < 8; ++byte)
        byteOfBox[fast::boxOfByte(byte)] = byte;
    for (std::size_t round = 0; round < 16; ++round) {
        for (std::size_t box = 0; box < 8; ++box) {
            // t = 0 takes the highest of the six bits: for a box in byte 3, shifts run from 29
            // down to 24.
            for (std::size_t t = 0; t < 6; ++t) {
                // The box's polarity complements some of its inputs.
                const unsigned bit = static_cast<unsigned>(subkeys[round] >> (8 * byteOfBox[box] + 5 - t) & 1)
                    ^ (sliced::polarities[box] >> (5 - t) & 1);
                // All ones or all zeros, because every block in the batch uses the same key.
                const std::uint64_t lanes = bit != 0 ? ~std::uint64_t{0} : 0;
                schedule[round][6 * box + t] = {{lanes, lanes}};
            }
        }
    }
}

// With AVX-512 chosen and AVX2 present, 1000 blocks go as 512, then 256, then 128, and the last
// 104 through the buffer.
void SlicedTransform::cipherBlocks(const Schedule* passes, std::size_t passCount, const std::uint8_t* source,
                                   std::uint8_t* target, std::size_t count)
{
    [[maybe_unused]] const Lanes chosen = lanes();
#if defined(TEXTDES_SLICED_AVX512)
    if (chosen == Lanes::Avx512) {
        for (; count >= 512; count -= 512, source += 8 * 512, target += 8 * 512)
            sliced::avx512Batch(passes, passCount, source, target);
    }
#endif
#if defined(TEXTDES_SLICED_AVX2)
    // The rest of an AVX-512 run goes as AVX2 where the processor has it.
    static const bool hasAvx2 = processorHas(Lanes::Avx2);
    if (chosen != Lanes::Sse2 && hasAvx2) {
        for (; count >= 256; count -= 256, source += 8 * 256, target += 8 * 256)
            sliced::avx2Batch(passes, passCount, source, target);
    }
#endif
    for (; count >= width; count -= width, source += 8 * width, target += 8 * width)
        sliced::batch<Sse2Lanes>(passes, passCount, source, target);
    if (count == 0)
        return;
    // The blocks may be plaintext, so the buffer is cleared after.
    std::array<std::uint8_t, 8 * width> buffer{};
    const WipedOnExit wipeBuffer(buffer);
    std::copy_n(source, 8 * count, buffer.data());
    // A whole batch runs however few blocks remain; the unused places hold zero blocks.
    sliced::batch<Sse2Lanes>(passes, passCount, buffer.data(), buffer.data());
    // Copies back the real blocks alone, so nothing is written past the target's count.
    std::copy_n(buffer.data(), 8 * count, target);
}

} // namespace textdes

#else

// Without SSE2 nothing is defined here, so the build stops if the header still calls the transform
// available.
static_assert(!textdes::SlicedTransform::available);

#endif
