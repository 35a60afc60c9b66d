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
    int repetitions = 0; // 0: the run's own; fewer for long calls
};

struct Comparison {
    std::string row; // what is measured
    double mark;     // the ratio to reach, ours / the fastest peer's; 0 for none
    Side ours;
    std::vector<Side> peers;
};

// Counts the heap allocations (see allocation_count.h) and the minor page
// faults of a timed loop's thread, reported per iteration; ours report both
// in the table.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state);
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    ~AllocationCounter();

private:
    benchmark::State& m_state;
    std::size_t m_start;
    long m_faultsAtStart;
};

// The cost per byte of a long input against a short one, each its own side
// run as a comparison's are (their samples are not needed): the short one's
// throughput over the long one's, which may be at most `ceiling` (0 for
// none).
struct Scaling {
    std::string row;
    double ceiling;
    Side small;
    Side large;
};

// One side's loop run on 1, 2, 4 and 8 threads at once, each thread with
// its own state, unpinned and then each pinned to its own processor: the
// table gives the throughput of all threads together and the efficiency,
// that over the thread count times one thread's. The first side is ours,
// whose efficiency on 8 threads must reach `floor` and the peer's.
struct ThreadScaling {
    std::string row;
    double floor;
    std::vector<Side> sides; // ours first; a sample is not needed
};

struct Tables {
    std::vector<Comparison> comparisons;
    std::vector<Scaling> scalings;
    std::vector<ThreadScaling> threads;
};

// Checks every peer's sample against ours, registers all sides, runs them
// with repetitions, and prints, after Google Benchmark's own output, one line
// per row: the median throughput of ours and of the fastest peer, their
// ratio, the mark, our allocations per call and the fastest peer's name.
// Returns 0 when every output matched and every ratio reached its mark, 1
// otherwise.
// Then the scalings' table and the threads' table, likewise.
int runComparisons(int argc, char** argv, const Tables& tables);

} // namespace textdes::bench
