// Exhaustive single validation: its rate on one thread against an independent loop that calls
// the candidate alone inside the same calling-convention frame with the same per-call verdict
// (the goal: at most 1.3 times its time), against the loop of candidate and reference calls the
// walk made before the oracle, and its scaling with threads. The engine's time for a candidate is
// the run with it less the run without it, which walks only the reference against the oracle (once
// per setting, whatever the number of candidates). The machine is shared: each figure is the
// median of alternating runs, and every line names the processor.
//
//   exhaustive_bench [--runs N] [--max-threads N] [--scaling-runs N] [--scaling-only] [--full]
//   --scaling-runs sets the scaling's runs (runs / 7 by default), --scaling-only skips the one-thread
//   comparisons, --full also walks every pattern of the four candidates once, on every processor.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/Statistics.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/IntegerOverflow.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/RtlTrunc.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

extern "C" {
// The candidate and the reference inside a calling-convention frame of its own, each refusal
// judged by its call; how many patterns failed, or -1 when a call broke the frame.
std::int64_t FramedBareLoop(TTrunc32SingleFunction candidate, std::uint64_t first, std::uint64_t last, const std::uint64_t* noted);
// The candidate alone in such a frame, in range compared with the truncation from the bits.
std::int64_t FramedCandidateLoop(TTrunc32SingleFunction candidate, std::uint64_t first, std::uint64_t last, const std::uint64_t* noted);
}

namespace {

using Clock = std::chrono::steady_clock;

// Short slices, so that many runs alternate. In range: 8192 to 16384, most with fractions.
struct Slice {
    const char* name;
    std::uint64_t first, last;
};
constexpr Slice InRange{"in range", 0x46000000, 0x463FFFFF};
// Half below 2^31, half from 2^31 up: every other call refused.
constexpr Slice HalfRefused{"half refused", 0x4EE00000, 0x4F1FFFFF};

// The leanest loop of the candidate alone: no frame, no verdict but a sum of its results.
[[gnu::noinline]] std::int64_t PlainLoop(TTrunc32SingleFunction candidate, std::uint64_t first, std::uint64_t last)
{
    std::int64_t sum = 0;
    for (std::uint64_t p = first; p <= last; ++p)
        sum += candidate(std::bit_cast<float>(static_cast<std::uint32_t>(p)));
    return sum;
}

WideOptions OnThreads(unsigned threads)
{
    WideOptions options;
    options.settings = {Setting{2, 0}};
    options.threads = threads;
    options.baseWord = Default8087CW;
    return options;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A loop under the walk's masked word, with the thrower's refusals noted as on a worker.
template <class Loop> auto OnWalkWord(Loop loop)
{
    const std::uint16_t before = Get8087CW();
    LoadThreadControl(static_cast<std::uint16_t>(SettingWord(Default8087CW, Setting{2, 0}) | 0x0001), 0x1F80);
    decltype(loop()) result;
    {
        const RecordIntegerOverflows record;
        result = loop();
    }
    LoadThreadControl(before, 0x1F80);
    return result;
}

void CompareWithYardsticks(const NamedRoutine& candidate, const Slice& slice, int runs)
{
    const auto routine = std::get<TTrunc32SingleFunction>(candidate.routine);
    const double count = static_cast<double>(slice.last - slice.first + 1);
    std::vector<double> walk, reference, framed, before, plain, goalRatios, wholeRatios, beforeRatios;
    std::uint64_t unexpected = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const auto results = ValidateSingles({&candidate, 1}, slice.first, slice.last, OnThreads(1));
        const double engineSeconds = Seconds(start);
        start = Clock::now();
        const auto referenceAlone = ValidateSingles({}, slice.first, slice.last, OnThreads(1));
        const double referenceSeconds = Seconds(start);
        start = Clock::now();
        const std::int64_t framedFailures =
            OnWalkWord([&] { return FramedCandidateLoop(routine, slice.first, slice.last, RecordIntegerOverflows::Count()); });
        const double framedSeconds = Seconds(start);
        start = Clock::now();
        const std::int64_t beforeFailures =
            OnWalkWord([&] { return FramedBareLoop(routine, slice.first, slice.last, RecordIntegerOverflows::Count()); });
        const double beforeSeconds = Seconds(start);
        start = Clock::now();
        volatile std::int64_t sum = OnWalkWord([&] { return PlainLoop(routine, slice.first, slice.last); });
        (void)sum;
        const double plainSeconds = Seconds(start);
        unexpected += results.size() != 1 || results[0].disagreements != 0 || !referenceAlone.empty() || framedFailures != 0
            || beforeFailures != 0;
        const double walkSeconds = engineSeconds - referenceSeconds;
        walk.push_back(walkSeconds / count * 1e9);
        reference.push_back(referenceSeconds / count * 1e9);
        framed.push_back(framedSeconds / count * 1e9);
        before.push_back(beforeSeconds / count * 1e9);
        plain.push_back(plainSeconds / count * 1e9);
        goalRatios.push_back(walkSeconds / framedSeconds);
        wholeRatios.push_back(engineSeconds / framedSeconds);
        beforeRatios.push_back(engineSeconds / beforeSeconds);
    }
    if (unexpected != 0)
        std::printf("  (%llu runs gave disagreements or a broken frame)\n", static_cast<unsigned long long>(unexpected));
    std::printf("%-22s %-12s ns/pattern: walk %5.2f, framed candidate loop %5.2f (walk / it %.3f, goal at most 1.3), with the "
                "reference's walk %.3f; reference walk %5.2f; plain loop %5.2f; framed candidate+reference loop %5.2f (whole / it %.3f) [%s]\n",
        candidate.name.c_str(), slice.name, Median(walk), Median(framed), Median(goalRatios), Median(wholeRatios), Median(reference),
        Median(plain), Median(before), Median(beforeRatios), ProcessorText().c_str());
}

// The load of the machine as the kernel counts it: other work shares the processors.
std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five;
    file >> one >> five;
    return one + " " + five;
}

// The four candidates over 2^28 patterns, as in a whole run: the reference walked once, then each
// candidate; the efficiency is the speed-up over the threads. The thread counts alternate run by run.
void Scaling(const std::vector<NamedRoutine>& candidates, unsigned maxThreads, int runs)
{
    constexpr std::uint64_t first = 0x48000000, last = 0x57FFFFFF;
    const double count = static_cast<double>(last - first + 1);
    std::printf("The %zu candidates over 0x%08llX..0x%08llX (%.0f M patterns), medians of %d alternating runs, load average %s [%s]:\n",
        candidates.size(), static_cast<unsigned long long>(first), static_cast<unsigned long long>(last), count / 1e6, runs,
        LoadAverage().c_str(), ProcessorText().c_str());
    std::printf("  threads  M patterns/s  speed-up  efficiency (goal at least 0.85)  processor-s per 2^32\n");
    std::vector<unsigned> counts;
    for (unsigned threads = 1; threads < maxThreads; threads *= 2)
        counts.push_back(threads);
    if (maxThreads > 4)
        counts.push_back(maxThreads - 1);
    counts.push_back(maxThreads);
    std::vector<std::vector<double>> rates(counts.size()), cpu(counts.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const double cpuStart = ProcessorSeconds();
            const auto start = Clock::now();
            ValidateSingles(candidates, first, last, OnThreads(counts[i]));
            rates[i].push_back(count / Seconds(start));
            cpu[i].push_back((ProcessorSeconds() - cpuStart) * 4294967296.0 / count);
        }
    const double single = Median(rates[0]);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double rate = Median(rates[i]);
        std::printf("  %7u  %12.1f  %8.2f  %10.3f  %8.1f\n", counts[i], rate / 1e6, rate / single, rate / single / counts[i],
            Median(cpu[i]));
    }
    std::printf("  load average at the end %s\n", LoadAverage().c_str());
}

void Full(const std::vector<NamedRoutine>& candidates)
{
    const double cpuStart = ProcessorSeconds();
    const auto start = Clock::now();
    const auto results = ValidateSingles(candidates, 0, 0xFFFFFFFF, OnThreads(0));
    std::uint64_t disagreements = 0;
    for (const ValidationResult& result : results)
        disagreements += result.disagreements;
    std::printf("The %zu candidates and the reference's walk, all 2^32 patterns under one setting on %u threads: %.1f s wall, "
                "%.1f processor-s, %llu disagreements [%s]\n",
        candidates.size(), std::max(1u, std::thread::hardware_concurrency()), Seconds(start), ProcessorSeconds() - cpuStart,
        static_cast<unsigned long long>(disagreements), ProcessorText().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    int runs = 21;
    unsigned maxThreads = std::max(1u, std::thread::hardware_concurrency());
    bool full = false;
    bool yardsticks = true;
    int scalingRuns = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--max-threads") == 0 && i + 1 < argc)
            maxThreads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--full") == 0)
            full = true;
        else if (std::strcmp(argv[i], "--scaling-only") == 0)
            yardsticks = false;
        else if (std::strcmp(argv[i], "--scaling-runs") == 0 && i + 1 < argc)
            scalingRuns = std::max(1, std::atoi(argv[++i]));
    }
    std::vector<NamedRoutine> candidates;
    for (const Candidate& candidate : Candidates().Of(InputType::Single))
        candidates.push_back({candidate.name, candidate.routine});
    std::printf("Processor: %s; load average %s\n", ProcessorText().c_str(), LoadAverage().c_str());
    for (const Slice& slice : {InRange, HalfRefused}) {
        if (!yardsticks)
            break;
        std::printf("Medians of %d alternating runs over 0x%08llX..0x%08llX (%s):\n", runs, static_cast<unsigned long long>(slice.first),
            static_cast<unsigned long long>(slice.last), slice.name);
        for (const NamedRoutine& candidate : candidates)
            CompareWithYardsticks(candidate, slice, runs);
    }
    Scaling(candidates, maxThreads, scalingRuns != 0 ? scalingRuns : std::max(1, runs / 7));
    if (full)
        Full(candidates);
    return 0;
}
