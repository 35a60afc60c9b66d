// SPDX-License-Identifier: MIT

#pragma once

// Benchmarks in rows, ours against each peer's, and the table of the ratios
// to the fastest peer.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace textdes::bench {

using Body = std::function<void(benchmark::State&)>;

// One side of a row: what it is, its timed loop, and the output of one call
// on the row's first input, which must be ours before anything is timed.
struct Side {
    std::string name;
    Body body;
    std::function<std::string()> sample;
};

struct Comparison {
    std::string row; // what is measured
    double mark;     // the ratio to reach, ours / the fastest peer's; 0 for none
    Side ours;
    std::vector<Side> peers;
};

// Counts the heap allocations of a timed loop, reported per iteration (see
// allocation_count.h); ours report them in the table.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state);
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    ~AllocationCounter();

private:
    benchmark::State& m_state;
    std::size_t m_start;
};

// Checks every peer's sample against ours, registers all sides, runs them
// with repetitions, and prints, after Google Benchmark's own output, one line
// per row: the median throughput of ours and of the fastest peer, their
// ratio, the mark, our allocations per call and the fastest peer's name.
// Returns 0 when every output matched and every ratio reached its mark, 1
// otherwise.
int runComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons);

} // namespace textdes::bench
