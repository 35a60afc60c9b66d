// SPDX-License-Identifier: MIT
//
// The row of the bit-array reference: single blocks through it against the
// fast transform.
#include "rows.h"

#include "core/cipher/bit_transform.h"
#include "core/cipher/fast_transform.h"

#include <cstdint>
#include <memory>

namespace textdes::bench {

// Both sides build their key schedule inside the timed call, so the row compares key setup plus
// one block, not the block transform alone.
Comparison referenceRow()
{
    // Shared, so the copies of the closures that capture it read one 8 KiB buffer of 1024 blocks.
    auto blocks = std::make_shared<ByteVector>(randomBytes(8 * 1024, 31));
    const ByteVector key = engineKey(1);
    const auto reference = [=](std::size_t offset, std::uint8_t* out) {
        const textdes::bits::KeySchedule schedule = textdes::bits::buildKeySchedule(key.data());
        textdes::bits::desBlock(blocks->data() + offset, schedule, textdes::CipherDirection::Encrypt, out);
    };
    const auto fast = [=](std::size_t offset, std::uint8_t* out) {
        using textdes::FastTransform;
        FastTransform::Schedule schedule{};
        FastTransform::buildSchedule(key.data(), textdes::CipherDirection::Encrypt, schedule);
        FastTransform::cipherBlocks(&schedule, 1, blocks->data() + offset, out, 1);
    };
    // Both transforms encrypt the block at offset 0 under the same key, so the two samples must be
    // equal bytes.
    const auto sample = [](auto transform) {
        std::uint8_t out[8];
        transform(0, out);
        return stringOf(out, 8);
    };
    const auto body = [=](auto transform) {
        return [=](benchmark::State& state) {
            std::uint8_t out[8];
            std::size_t offset = 0;
            for (auto _ : state) {
                transform(offset, out);
                benchmark::DoNotOptimize(out);
                // Steps one block and wraps: 8184 + 8 = 8192 gives 0. The offset stays a multiple
                // of 8 below the size, so each read of 8 bytes ends inside the buffer.
                offset = (offset + 8) % blocks->size();
            }
            setThroughput(state, 8);
        };
    };
    // A mark of 0.0 sets no ratio to reach, but the samples must still match, which checks the
    // fast transform against the reference.
    return {"reference desBlock, single blocks",
            0.0,
            {"textdes", body(reference), [=] { return sample(reference); }},
            {{"the fast transform", body(fast), [=] { return sample(fast); }}}};
}

} // namespace textdes::bench
