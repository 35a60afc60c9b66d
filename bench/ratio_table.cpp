// SPDX-License-Identifier: MIT

#include "ratio_table.h"

#include "allocation_count.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#endif

namespace textdes::bench {

namespace {

// The minor page faults of the calling thread so far: the kernel handing a
// fresh page, zero-filled, to memory first touched.
long minorFaults()
{
#if defined(__linux__)
    rusage usage{};
    // Asks for this thread's own count, so that threads running side by side do not count each
    // other's faults.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// Keeps a benchmark thread on one processor of those the process may use,
// the `index`th, for as long as it lives.
class ProcessorPin {
public:
    explicit ProcessorPin(int index)
    {
#if defined(__linux__)
        // Read once, by the first pin, before that pin narrows its own thread's mask; a later
        // reading on a pinned thread would find a single processor.
        static const std::vector<int> allowed = [] {
            cpu_set_t set;
            CPU_ZERO(&set);
            std::vector<int> processors;
            if (sched_getaffinity(0, sizeof set, &set) == 0)
                for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                    if (CPU_ISSET(cpu, &set))
                        processors.push_back(cpu);
            return processors;
        }();
        // The old mask is saved first, and without it nothing is pinned, as the destructor could
        // not restore it.
        m_pinned
            = !allowed.empty() && pthread_getaffinity_np(pthread_self(), sizeof m_before, &m_before) == 0;
        if (!m_pinned)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        // Indices wrap around: with four processors allowed, threads 0 and 4 share the first one.
        CPU_SET(allowed[static_cast<std::size_t>(index) % allowed.size()], &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
#else
        (void)index;
#endif
    }
    ProcessorPin(const ProcessorPin&) = delete;
    ProcessorPin& operator=(const ProcessorPin&) = delete;
    ~ProcessorPin()
    {
#if defined(__linux__)
        // The thread can go on to run other benchmarks, and threads it starts inherit its mask, so
        // a pin left in place would spoil the unpinned runs.
        if (m_pinned)
            pthread_setaffinity_np(pthread_self(), sizeof m_before, &m_before);
#endif
    }

private:
#if defined(__linux__)
    cpu_set_t m_before{};
    bool m_pinned = false;
#endif
};

// The thread table relies on these four values in this order: its headings, its arrays of four and
// the index 3 for eight threads all have to change with them.
constexpr int threadCounts[] = {1, 2, 4, 8};

// Passes every run on to the console and keeps the medians of the
// throughputs and of the allocation counts.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class prints the runs; the loop below only picks values out of them.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single repetitions and the other aggregates, such as the mean, are passed over. A
            // benchmark without a median therefore leaves no entry and looks filtered out to the
            // tables.
            if (run.aggregate_name != "median")
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            // The key is the name as registered, without the suffixes that the library adds for
            // repetitions or threads, so the tables can look it up with the same name functions.
            if (rate != run.counters.end())
                m_medians[run.run_name.function_name] = rate->second.value;
            const auto allocations = run.counters.find("allocations");
            if (allocations != run.counters.end())
                m_allocations[run.run_name.function_name] = allocations->second.value;
            const auto faults = run.counters.find("faults");
            if (faults != run.counters.end())
                m_faults[run.run_name.function_name] = faults->second.value;
            // Per call: the processor time of all threads, and the wall
            // time over all threads' calls.
            m_times[run.run_name.function_name] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
        }
    }

    // A missing throughput reads as 0, which the tables take as not run. The counts below use -1
    // instead, as 0 is a real result for them.
    double median(const std::string& name) const { return find(m_medians, name, 0.0); }
    double allocations(const std::string& name) const { return find(m_allocations, name, -1.0); }
    double faults(const std::string& name) const { return find(m_faults, name, -1.0); }
    // Processor time first, then wall time; both are 0 for a benchmark that did not run.
    std::pair<double, double> times(const std::string& name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? std::pair<double, double>{0.0, 0.0} : found->second;
    }

private:
    static double find(const std::map<std::string, double>& values, const std::string& name, double none)
    {
        const auto found = values.find(name);
        return found == values.end() ? none : found->second;
    }

    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_allocations;
    std::map<std::string, double> m_faults;
    std::map<std::string, std::pair<double, double>> m_times;
};

// Used both to register a benchmark and to find its median, so the two always agree. Two sides
// with the same row and name would overwrite each other's results.
std::string benchmarkName(const Comparison& c, const Side& side)
{
    return c.row + " [" + side.name + "]";
}

std::string benchmarkName(const std::string& row, const Side& side)
{
    return row + " [" + side.name + "]";
}

// Gives names such as "CBC [Botan] 8 pinned", so each thread count and pinning has an entry of its
// own.
std::string threadName(const ThreadScaling& t, const Side& side, int threads, bool pinned)
{
    return t.row + " [" + side.name + "] " + std::to_string(threads) + (pinned ? " pinned" : " unpinned");
}

void registerSide(const std::string& name, const Side& side)
{
    benchmark::internal::Benchmark* b
        = benchmark::RegisterBenchmark(name.c_str(), side.body)->Unit(benchmark::kMicrosecond);
    // Zero leaves the number to the command line's flag; any other value overrides the flag for
    // this side.
    if (side.repetitions != 0)
        b->Repetitions(side.repetitions);
}

// "  3.2" and the like for a count per call, "-" where none was counted.
std::string perCall(double value)
{
    char text[16] = "-";
    // One decimal below 100 and none from there on: 3.24 prints as "3.2" and 150 as "150". The -1
    // of a missing count keeps the dash.
    if (value >= 0.0)
        std::snprintf(text, sizeof text, value < 100.0 ? "%.1f" : "%.0f", value);
    return text;
}

} // namespace

// The counters are made before counting starts, so that making them is not
// counted; setting them later allocates nothing.
AllocationCounter::AllocationCounter(benchmark::State& state)
    : m_state(state)
    , m_start((countsAllocations() ? void(state.counters["allocations"]) : void(),
               void(state.counters["faults"]), state.SetBytesProcessed(0), allocationCount()))
    , m_faultsAtStart(minorFaults())
{
}

// Publishes the differences since construction, averaged over the iterations. The faults belong to
// the calling thread, so the object has to be destroyed on the thread that made it.
AllocationCounter::~AllocationCounter()
{
    m_state.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - m_faultsAtStart),
                                                    benchmark::Counter::kAvgIterations);
    // Leaves the counter out altogether in a build that does not count, so the table shows a dash
    // and not a misleading 0.
    if (!countsAllocations())
        return;
    m_state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocationCount() - m_start),
                                                         benchmark::Counter::kAvgIterations);
}

// Compares the outputs first, then registers and runs every benchmark, and at last prints the
// tables from the collected medians. Returns 2 for an unknown flag, 1 for differing output or a
// missed mark, and 0 otherwise.
int runComparisons(int argc, char** argv, const Tables& tables)
{
    const std::vector<Comparison>& comparisons = tables.comparisons;
    // Many short repetitions in random order give the medians: on a shared
    // machine whose speed drifts, every side of a row then sees the same
    // drift. A caller's own flags come after and win.
    std::vector<char*> arguments = {argv[0]};
    // These strings are named locals because `arguments` holds bare pointers into them, which have
    // to stay valid through Initialize.
    std::string repetitions = "--benchmark_repetitions=40";
    std::string minimumTime = "--benchmark_min_time=0.05";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    for (std::string* flag : {&repetitions, &minimumTime, &interleaving, &aggregates})
        arguments.push_back(flag->data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    // Takes out the flags it knows and lowers `count`, so whatever is left besides the program's
    // name is an unknown argument.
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
                // Only noted here, so that one run reports all the peers that differ.
                allMatch = false;
            }
        }
    }
    if (!allMatch)
        return 1;

    // The order of registration does not matter to the tables, which find their results by name.
    for (const Comparison& c : comparisons) {
        registerSide(benchmarkName(c, c.ours), c.ours);
        for (const Side& peer : c.peers)
            registerSide(benchmarkName(c, peer), peer);
    }
    for (const Scaling& s : tables.scalings) {
        registerSide(benchmarkName(s.row, s.small), s.small);
        registerSide(benchmarkName(s.row, s.large), s.large);
    }
    for (const ThreadScaling& t : tables.threads) {
        for (const Side& side : t.sides) {
            for (const int threads : threadCounts) {
                for (const bool pinned : {false, true}) {
                    // The lambda captures its own copy of the body, so the registered function
                    // does not depend on this loop's variables.
                    const Body body = side.body;
                    const Body run = pinned ? Body([body](benchmark::State& state) {
                        // Each thread runs this lambda itself, so its index gives it its own
                        // processor, and the pin holds until the body returns.
                        const ProcessorPin pin(state.thread_index());
                        body(state);
                    })
                                            : body;
                    // With real time the rate is the bytes of all threads over the wall clock, so
                    // time that threads spend waiting lowers it.
                    benchmark::internal::Benchmark* b
                        = benchmark::RegisterBenchmark(threadName(t, side, threads, pinned).c_str(), run)
                              ->Unit(benchmark::kMicrosecond)
                              ->Threads(threads)
                              ->UseRealTime();
                    if (side.repetitions != 0)
                        b->Repetitions(side.repetitions);
                }
            }
        }
    }
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // Gathers the verdicts of all three tables; one missed mark is enough to make the exit code 1.
    bool allReached = true;
    std::printf("\n%-44s %9s %9s %7s %5s %7s %7s  %s\n", "median of repetitions, MB/s", "textdes", "peer",
                "ratio", "mark", "allocs", "faults", "fastest peer");
    for (const Comparison& c : comparisons) {
        const double ours = collector.median(benchmarkName(c, c.ours)) / 1e6;
        const Side* fastest = nullptr;
        double theirs = 0.0;
        for (const Side& peer : c.peers) {
            const double rate = collector.median(benchmarkName(c, peer)) / 1e6;
            // Being strictly greater than 0 keeps out peers that were not run, and ensures that
            // the ratio below never divides by zero.
            if (rate > theirs) {
                theirs = rate;
                fastest = &peer;
            }
        }
        if (ours == 0.0 || fastest == nullptr)
            continue; // filtered out
        // Above 1 textdes is the faster: 300 against 200 MB/s gives 1.5, which passes a mark of
        // 1.4. A mark of 0 means that the row is shown but not judged.
        const double ratio = ours / theirs;
        const bool reached = c.mark == 0.0 || ratio >= c.mark;
        allReached = allReached && reached;
        char mark[16] = "-";
        if (c.mark != 0.0)
            std::snprintf(mark, sizeof mark, "%.1f", c.mark);
        // The allocations and faults in this row are those of textdes, not of the peer.
        const std::string name = benchmarkName(c, c.ours);
        std::printf("%-44s %9.1f %9.1f %7.2f %5s %7s %7s  %s%s\n", c.row.c_str(), ours, theirs, ratio, mark,
                    perCall(collector.allocations(name)).c_str(), perCall(collector.faults(name)).c_str(),
                    fastest->name.c_str(), reached ? "" : "  << below the mark");
    }

    if (!tables.scalings.empty())
        std::printf("\n%-44s %9s %9s %7s %5s %7s %7s\n", "per byte against the short input, MB/s", "short",
                    "long", "cost", "mark", "faults", "long's");
    for (const Scaling& s : tables.scalings) {
        const double small = collector.median(benchmarkName(s.row, s.small)) / 1e6;
        const double large = collector.median(benchmarkName(s.row, s.large)) / 1e6;
        if (small == 0.0 || large == 0.0)
            continue; // filtered out
        // Dividing the rates this way round gives the long input's time per byte relative to the
        // short one's: 200 against 160 MB/s is a cost of 1.25. Lower is better, so the mark is a
        // ceiling, and 0 again means none.
        const double cost = small / large;
        const bool reached = s.ceiling == 0.0 || cost <= s.ceiling;
        allReached = allReached && reached;
        char mark[16] = "-";
        if (s.ceiling != 0.0)
            std::snprintf(mark, sizeof mark, "%.1f", s.ceiling);
        std::printf("%-44s %9.1f %9.1f %7.2f %5s %7s %7s%s\n", s.row.c_str(), small, large, cost, mark,
                    perCall(collector.faults(benchmarkName(s.row, s.small))).c_str(),
                    perCall(collector.faults(benchmarkName(s.row, s.large))).c_str(),
                    reached ? "" : "  << above the mark");
    }

    // The efficiency on 8 threads is the share of a processor each thread
    // had (its processor time over its wall time) over what a call cost on a
    // processor against one thread alone: a thread that waits, or that other
    // work displaces, lowers the first; caches and memory shared, the second.
    if (!tables.threads.empty())
        std::printf("\n%-44s %8s %8s %8s %8s %6s %6s %6s %6s %6s %7s  %s\n",
                    "threads at once, MB/s of all together", "1", "2", "4", "8", "eff 2", "eff 4", "eff 8",
                    "share", "cost", "faults", "mark");
    for (const ThreadScaling& t : tables.threads) {
        for (const bool pinned : {false, true}) {
            // The -1 stands for a row that was not run. The peers' best starts at 0, so without
            // peers the floor alone decides.
            double oursAtEight = -1.0;
            double bestPeerAtEight = 0.0;
            for (const Side& side : t.sides) {
                double rates[4] = {};
                for (std::size_t i = 0; i < 4; ++i)
                    rates[i] = collector.median(threadName(t, side, threadCounts[i], pinned)) / 1e6;
                // One thread's rate is the base of every efficiency, and without it the division
                // below would be by zero.
                if (rates[0] == 0.0)
                    continue; // filtered out
                double efficiency[4] = {};
                // The share of perfect scaling: 100 MB/s on one thread and 600 on eight give 600 /
                // (8 * 100) = 0.75. The first entry is 1 by definition and is not printed.
                for (std::size_t i = 0; i < 4; ++i)
                    efficiency[i] = rates[i] / (threadCounts[i] * rates[0]);
                // The first side in the list is taken as textdes, by its position and not its
                // name.
                const bool ours = &side == &t.sides.front();
                if (ours)
                    oursAtEight = efficiency[3];
                else
                    bestPeerAtEight = std::max(bestPeerAtEight, efficiency[3]);
                const std::string one = threadName(t, side, 1, pinned);
                const std::string eight = threadName(t, side, 8, pinned);
                const auto [cpuOne, wallOne] = collector.times(one);
                const auto [cpuEight, wallEight] = collector.times(eight);
                // Say a call costs 10 µs of processor time alone, and on eight threads 12 µs with
                // 2 µs of wall time per call. The share is 12 / (8 * 2) = 0.75 and the cost 12 /
                // 10 = 1.2, and 0.75 / 1.2 gives the efficiency of 0.625, provided the single
                // thread had a whole processor.
                const double share = wallEight == 0.0 ? 0.0 : cpuEight / (8 * wallEight);
                const double cost = cpuOne == 0.0 ? 0.0 : cpuEight / cpuOne;
                (void)wallOne;
                const std::string row = t.row + ", " + side.name + (pinned ? ", pinned" : ", unpinned");
                char mark[16] = "-";
                // The floor applies to textdes, so the peers' rows show a dash.
                if (ours && t.floor != 0.0)
                    std::snprintf(mark, sizeof mark, "%.2f", t.floor);
                std::printf("%-44s %8.1f %8.1f %8.1f %8.1f %6.2f %6.2f %6.2f %6.2f %6.2f %7s  %s\n",
                            row.c_str(), rates[0], rates[1], rates[2], rates[3], efficiency[1], efficiency[2],
                            efficiency[3], share, cost, perCall(collector.faults(eight)).c_str(), mark);
            }
            if (oursAtEight < 0.0)
                continue;
            // Pinned and unpinned runs are judged apart, and each has to reach the floor and also
            // scale at least as well as the best peer in the same setting.
            const bool reached = oursAtEight >= t.floor && oursAtEight >= bestPeerAtEight;
            allReached = allReached && reached;
            if (!reached)
                std::printf("%-44s  << textdes on 8 threads below the mark or the peer\n", t.row.c_str());
        }
    }
    return allReached ? 0 : 1;
}

} // namespace textdes::bench
