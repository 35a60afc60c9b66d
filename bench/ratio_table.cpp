// SPDX-License-Identifier: MIT

#include "ratio_table.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace textdes::bench {

namespace {

// Passes every run on to the console and keeps the medians' throughputs.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.aggregate_name == "median" && rate != run.counters.end())
                m_medians[run.run_name.function_name] = rate->second.value;
        }
    }

    double median(const std::string& name) const
    {
        const auto found = m_medians.find(name);
        return found == m_medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_medians;
};

std::string oursName(const Comparison& c)
{
    return c.row + " [textdes]";
}

std::string theirsName(const Comparison& c)
{
    return c.row + " [" + c.peer + "]";
}

} // namespace

int runComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons)
{
    // Many short repetitions in random order give the medians: on a shared
    // machine whose speed drifts, both sides of a row then see the same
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

    for (const Comparison& c : comparisons) {
        benchmark::RegisterBenchmark(oursName(c).c_str(), c.ours)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(theirsName(c).c_str(), c.theirs)->Unit(benchmark::kMicrosecond);
    }
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    bool allReached = true;
    std::printf("\n%-40s %9s %9s %7s %5s  %s\n", "median of repetitions, MB/s", "textdes", "peer", "ratio",
                "mark", "peer");
    for (const Comparison& c : comparisons) {
        const double ours = collector.median(oursName(c)) / 1e6;
        const double theirs = collector.median(theirsName(c)) / 1e6;
        if (ours == 0.0 || theirs == 0.0)
            continue; // filtered out
        const double ratio = ours / theirs;
        const bool reached = c.mark == 0.0 || ratio >= c.mark;
        allReached = allReached && reached;
        char mark[16] = "-";
        if (c.mark != 0.0)
            std::snprintf(mark, sizeof mark, "%.1f", c.mark);
        std::printf("%-40s %9.1f %9.1f %7.2f %5s  %s%s\n", c.row.c_str(), ours, theirs, ratio, mark,
                    c.peer.c_str(), reached ? "" : "  << below the mark");
    }
    return allReached ? 0 : 1;
}

} // namespace textdes::bench
