// SPDX-License-Identifier: MIT
//
// The fast transform against the bit-array reference of FIPS 46-3 on any key
// and block, both ways; and the bitsliced one, on each lane width the machine
// has (with its own S-box circuits), against the fast one on variations of
// the block.
#include "core/cipher/bit_transform.h"
#include "core/cipher/bitsliced.h"
#include "core/cipher/block_bytes.h"
#include "core/cipher/fast_transform.h"
#include "fuzz_input.h"

#include <vector>

namespace {

using namespace textdes;

// Variations of the block, one batch of the widest lanes and a short rest,
// on every lane width the processor has. (The unit tests cover the widths
// mixed in one call.)
template <typename Sliced>
void checkBitsliced(const ByteVector& key, const ByteVector& block, CipherDirection direction)
{
    if constexpr (Sliced::available) {
        constexpr std::size_t count = Sliced::widest + 3;
        std::vector<std::uint8_t> source(8 * count);
        std::vector<std::uint8_t> expected(8 * count);
        for (std::size_t j = 0; j < count; ++j)
            storeBlock(loadBlock(block.data()) ^ (j * 0x9E3779B97F4A7C15u), source.data() + 8 * j);
        FastTransform::Schedule fast{};
        FastTransform::buildSchedule(key.data(), direction, fast);
        FastTransform::cipherBlocks(&fast, 1, source.data(), expected.data(), count);
        typename Sliced::Schedule sliced;
        Sliced::buildSchedule(key.data(), direction, sliced);
        const typename Sliced::Lanes chosen = Sliced::lanes();
        for (const auto lanes : {Sliced::Lanes::Sse2, Sliced::Lanes::Avx2, Sliced::Lanes::Avx512}) {
            if (!Sliced::useLanes(lanes))
                continue;
            std::vector<std::uint8_t> target(8 * count);
            Sliced::cipherBlocks(&sliced, 1, source.data(), target.data(), count);
            FUZZ_CHECK(target == expected);
        }
        Sliced::useLanes(chosen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput in(data, size);
    const ByteVector key = [&] {
        ByteVector bytes = in.bytes(8);
        bytes.resize(8);
        return bytes;
    }();
    ByteVector block = in.bytes(8);
    block.resize(8);

    const bits::KeySchedule reference = bits::buildKeySchedule(key.data());
    for (const CipherDirection direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
        std::uint8_t expected[8] = {};
        bits::desBlock(block.data(), reference, direction, expected);
        FastTransform::Schedule schedule{};
        FastTransform::buildSchedule(key.data(), direction, schedule);
        std::uint8_t actual[8] = {};
        FastTransform::cipherBlocks(&schedule, 1, block.data(), actual, 1);
        FUZZ_CHECK(loadBlock(actual) == loadBlock(expected));
        checkBitsliced<SlicedTransform>(key, block, direction);
    }
    return 0;
}
