// SPDX-License-Identifier: MIT
//
// What a block costs in the bitsliced batch on each lane width, and how much
// of it is the fixed cost (gather, transposes, scatter) rather than the
// rounds. Triple-DES runs the same fixed cost around three times the rounds,
// so the two split one another: rounds of one pass = (3DES - DES) / 2, and
// the fixed cost = DES - that.
//   textdes_batch_counts                  nanoseconds a block, each width here
//   textdes_batch_counts LANES PASSES     one run of 8192 blocks, for callgrind
// LANES is sse2, avx2 or avx512, PASSES 1 or 3; bench/batch_counts.sh counts
// the function count_batch in the second form.
#include "core/cipher/bitsliced.h"
#include "core/cipher/cipher_types.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using textdes::SlicedTransform;
using Lanes = SlicedTransform::Lanes;

constexpr std::size_t blockCount = 8192;

struct Batch {
    SlicedTransform::Schedule passes[3];
    std::vector<std::uint8_t> blocks = std::vector<std::uint8_t>(8 * blockCount);

    Batch()
    {
        for (std::size_t pass = 0; pass < 3; ++pass) {
            std::uint8_t key[8];
            for (std::size_t i = 0; i < 8; ++i)
                key[i] = static_cast<std::uint8_t>(37 * i + 11 * pass + 1);
            SlicedTransform::buildSchedule(key, textdes::CipherDirection::Decrypt, passes[pass]);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = static_cast<std::uint8_t>(131 * i + 7);
    }
};

} // namespace

extern "C" {

// Not inlined, so that callgrind can count it alone.
__attribute__((noinline)) void count_batch(Batch& batch, std::size_t passCount)
{
    SlicedTransform::cipherBlocks(batch.passes, passCount, batch.blocks.data(), batch.blocks.data(),
                                  blockCount);
}
}

namespace {

// The best of several runs, in nanoseconds a block.
double nanosecondsPerBlock(Batch& batch, std::size_t passCount)
{
    double best = 1e30;
    for (int run = 0; run < 200; ++run) {
        const auto start = std::chrono::steady_clock::now();
        count_batch(batch, passCount);
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / blockCount);
    }
    return best;
}

bool lanesNamed(const char* name, Lanes& lanes)
{
    const struct {
        const char* name;
        Lanes lanes;
    } names[] = {{"sse2", Lanes::Sse2}, {"avx2", Lanes::Avx2}, {"avx512", Lanes::Avx512}};
    for (const auto& entry : names) {
        if (std::strcmp(name, entry.name) == 0) {
            lanes = entry.lanes;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if constexpr (!SlicedTransform::available) {
        std::fprintf(stderr, "no bitsliced transform on this processor\n");
        return 1;
    }
    Batch batch;
    if (argc == 3) {
        Lanes lanes{};
        const int passCount = std::atoi(argv[2]);
        if (!lanesNamed(argv[1], lanes) || (passCount != 1 && passCount != 3)) {
            std::fprintf(stderr, "usage: %s [sse2|avx2|avx512 1|3]\n", argv[0]);
            return 2;
        }
        if (!SlicedTransform::useLanes(lanes)) {
            std::fprintf(stderr, "%s does not run here\n", argv[1]);
            return 1;
        }
        count_batch(batch, static_cast<std::size_t>(passCount));
        return 0;
    }
    std::printf("%-8s %10s %10s %12s %12s %8s\n", "ns/block", "DES", "3DES", "rounds(16)", "fixed cost",
                "share");
    for (const char* name : {"sse2", "avx2", "avx512"}) {
        Lanes lanes{};
        lanesNamed(name, lanes);
        if (!SlicedTransform::useLanes(lanes))
            continue;
        const double single = nanosecondsPerBlock(batch, 1);
        const double triple = nanosecondsPerBlock(batch, 3);
        const double rounds = (triple - single) / 2;
        std::printf("%-8s %10.3f %10.3f %12.3f %12.3f %7.1f%%\n", name, single, triple, rounds,
                    single - rounds, 100 * (single - rounds) / single);
    }
    return 0;
}
