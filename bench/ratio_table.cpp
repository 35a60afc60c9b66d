// SPDX-License-Identifier: MIT

#include "ratio_table.h"

#include "allocation_count.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace textdes::bench {

namespace {

// Passes every run on to the console and keeps the medians of the
// throughputs and of the allocation counts.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                m_medians[run.run_name.function_name] = rate->second.value;
            const auto allocations = run.counters.find("allocations");
            if (allocations != run.counters.end())
                m_allocations[run.run_name.function_name] = allocations->second.value;
        }
    }

    double median(const std::string& name) const { return find(m_medians, name, 0.0); }
    double allocations(const std::string& name) const { return find(m_allocations, name, -1.0); }

private:
    static double find(const std::map<std::string, double>& values, const std::string& name, double none)
    {
        const auto found = values.find(name);
        return found == values.end() ? none : found->second;
    }

    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_allocations;
};

std::string benchmarkName(const Comparison& c, const Side& side)
{
    return c.row + " [" + side.name + "]";
}

} // namespace

// The counters are made before counting starts, so that making them is not
// counted; setting them later allocates nothing.
AllocationCounter::AllocationCounter(benchmark::State& state)
    : m_state(state)
    , m_start((countsAllocations() ? void(state.counters["allocations"]) : void(), state.SetBytesProcessed(0),
               allocationCount()))
{
}

AllocationCounter::~AllocationCounter()
{
    if (!countsAllocations())
        return;
    m_state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocationCount() - m_start),
                                                         benchmark::Counter::kAvgIterations);
}

int runComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons)
{
    // Many short repetitions in random order give the medians: on a shared
    // machine whose speed drifts, every side of a row then sees the same
    // drift. A caller's own flags come after and win.
    std::vector<char*> arguments = {argv[0]};
    std::string repetitions = "--benchmark_repetitions=40";
    std::string minimumTime = "--benchmark_min_time=0.05";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    for (std::string* flag : {&repetitions, &minimumTime, &interleaving, &aggregates})
        arguments.push_back(flag->data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;

    // Nothing is timed that does not give our output.
    bool allMatch = true;
    for (const Comparison& c : comparisons) {
        const std::string ours = c.ours.sample();
        for (const Side& peer : c.peers) {
            if (peer.sample() != ours) {
                std::fprintf(stderr, "%s: %s gives other output than textdes\n", c.row.c_str(),
                             peer.name.c_str());
                allMatch = false;
            }
        }
    }
    if (!allMatch)
        return 1;

    for (const Comparison& c : comparisons) {
        benchmark::RegisterBenchmark(benchmarkName(c, c.ours).c_str(), c.ours.body)
            ->Unit(benchmark::kMicrosecond);
        for (const Side& peer : c.peers)
            benchmark::RegisterBenchmark(benchmarkName(c, peer).c_str(), peer.body)
                ->Unit(benchmark::kMicrosecond);
    }
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    bool allReached = true;
    std::printf("\n%-44s %9s %9s %7s %5s %7s  %s\n", "median of repetitions, MB/s", "textdes", "peer",
                "ratio", "mark", "allocs", "fastest peer");
    for (const Comparison& c : comparisons) {
        const double ours = collector.median(benchmarkName(c, c.ours)) / 1e6;
        const Side* fastest = nullptr;
        double theirs = 0.0;
        for (const Side& peer : c.peers) {
            const double rate = collector.median(benchmarkName(c, peer)) / 1e6;
            if (rate > theirs) {
                theirs = rate;
                fastest = &peer;
            }
        }
        if (ours == 0.0 || fastest == nullptr)
            continue; // filtered out
        const double ratio = ours / theirs;
        const bool reached = c.mark == 0.0 || ratio >= c.mark;
        allReached = allReached && reached;
        char mark[16] = "-";
        if (c.mark != 0.0)
            std::snprintf(mark, sizeof mark, "%.1f", c.mark);
        char allocations[16] = "-";
        const double perCall = collector.allocations(benchmarkName(c, c.ours));
        if (perCall >= 0.0)
            std::snprintf(allocations, sizeof allocations, "%.1f", perCall);
        std::printf("%-44s %9.1f %9.1f %7.2f %5s %7s  %s%s\n", c.row.c_str(), ours, theirs, ratio, mark,
                    allocations, fastest->name.c_str(), reached ? "" : "  << below the mark");
    }
    return allReached ? 0 : 1;
}

} // namespace textdes::bench
