// SPDX-License-Identifier: MIT

#pragma once

// Benchmarks in pairs, ours and a peer's, and the table of their ratios.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace textdes::bench {

using Body = std::function<void(benchmark::State&)>;

struct Comparison {
    std::string row;  // what is measured
    std::string peer; // what it is measured against
    double mark;      // the ratio to reach, ours / peer's; 0 for none
    Body ours;
    Body theirs;
};

// Registers both sides of every comparison, runs them with repetitions, and
// prints, after Google Benchmark's own output, one line per row: the median
// throughput of each side and their ratio. Returns 0 when every ratio reached
// its mark, 1 otherwise.
int runComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons);

} // namespace textdes::bench
