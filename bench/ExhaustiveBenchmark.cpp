// Exhaustive single validation: its rate on one thread against a bare loop that calls the same
// candidate and reference through pointers over the same patterns, against an independent loop
// that makes the same calls inside the same calling-convention frame, and its scaling with threads.
// The machine is shared: each figure is the median of alternating runs.
//
//   exhaustive_bench [--runs N] [--max-threads N] [--full]
//   --full also times every pattern of one candidate once, on every processor.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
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
#include "validation/WideValidation.h"

using namespace trunc32;

extern "C" {
// The same calls inside a calling-convention frame of its own, each refusal judged by its call;
// how many patterns failed, or -1 when a call broke the frame.
std::int64_t FramedBareLoop(TTrunc32SingleFunction candidate, std::uint64_t first, std::uint64_t last, const std::uint64_t* noted);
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

// The yardstick: the leanest loop that does the same work, the two calls and a comparison.
[[gnu::noinline]] std::uint64_t BareLoop(TTrunc32SingleFunction candidate, std::int64_t (*reference)(float), std::uint64_t first,
    std::uint64_t last)
{
    std::uint64_t disagreements = 0;
    for (std::uint64_t p = first; p <= last; ++p) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(p));
        disagreements += candidate(x) != reference(x);
    }
    return disagreements;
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

void CompareWithBareLoop(const NamedRoutine& candidate, const Slice& slice, int runs)
{
    const auto routine = std::get<TTrunc32SingleFunction>(candidate.routine);
    const double count = static_cast<double>(slice.last - slice.first + 1);
    const bool inRange = slice.last < 0x4F000000;
    std::vector<double> engine, bare, framed, ratios, framedRatios;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const auto results = ValidateSingles({&candidate, 1}, slice.first, slice.last, OnThreads(1));
        const double engineSeconds = Seconds(start);
        start = Clock::now();
        // Out of range the bare loop counts every refusal: its count says nothing there.
        const std::uint64_t disagreements = OnWalkWord([&] { return BareLoop(routine, RtlTruncSingle, slice.first, slice.last); });
        const double bareSeconds = Seconds(start);
        start = Clock::now();
        const std::int64_t framedFailures =
            OnWalkWord([&] { return FramedBareLoop(routine, slice.first, slice.last, RecordIntegerOverflows::Count()); });
        const double framedSeconds = Seconds(start);
        if (results.at(0).disagreements != 0 || (inRange && disagreements != 0) || framedFailures != 0)
            std::printf("  (unexpected disagreements: %llu, %llu and %lld)\n", static_cast<unsigned long long>(results[0].disagreements),
                static_cast<unsigned long long>(disagreements), static_cast<long long>(framedFailures));
        engine.push_back(count / engineSeconds);
        bare.push_back(count / bareSeconds);
        framed.push_back(count / framedSeconds);
        ratios.push_back(engineSeconds / bareSeconds);
        framedRatios.push_back(engineSeconds / framedSeconds);
    }
    std::printf("%-24s %-12s one thread: %6.1f M inputs/s; bare loop %6.1f M/s (ratio %.3f); framed loop %6.1f M/s (ratio %.3f, "
                "goal at most 1.3) [%s]\n",
        candidate.name.c_str(), slice.name, Median(engine) / 1e6, Median(bare) / 1e6, Median(ratios), Median(framed) / 1e6,
        Median(framedRatios), ProcessorText().c_str());
}

void Scaling(const NamedRoutine& candidate, unsigned maxThreads, int runs)
{
    // 2^27 patterns from 2^25 to 2^41: in range up to 2^31, refused beyond, as in the whole space.
    constexpr std::uint64_t first = 0x4C000000, last = 0x53FFFFFF;
    const double count = static_cast<double>(last - first + 1);
    std::printf("%s over 0x%08llX..0x%08llX (%.0f M patterns):\n", candidate.name.c_str(), static_cast<unsigned long long>(first),
        static_cast<unsigned long long>(last), count / 1e6);
    std::printf("  threads  M inputs/s  per thread  speed-up  processor-s per 2^32\n");
    double single = 0;
    for (unsigned threads = 1; threads <= maxThreads; ++threads) {
        std::vector<double> rates, cpu;
        for (int run = 0; run < runs; ++run) {
            const double cpuStart = ProcessorSeconds();
            const auto start = Clock::now();
            ValidateSingles({&candidate, 1}, first, last, OnThreads(threads));
            rates.push_back(count / Seconds(start));
            cpu.push_back((ProcessorSeconds() - cpuStart) * 4294967296.0 / count);
        }
        const double rate = Median(rates);
        if (threads == 1)
            single = rate;
        std::printf("  %7u  %10.1f  %10.1f  %8.2f  %8.1f\n", threads, rate / 1e6, rate / threads / 1e6, rate / single, Median(cpu));
    }
}

void Full(const NamedRoutine& candidate)
{
    const double cpuStart = ProcessorSeconds();
    const auto start = Clock::now();
    const auto results = ValidateSingles({&candidate, 1}, 0, 0xFFFFFFFF, OnThreads(0));
    std::printf("%s, all 2^32 patterns on %u threads: %.1f s wall, %.1f processor-s (goal at most 150), %llu disagreements\n",
        candidate.name.c_str(), std::max(1u, std::thread::hardware_concurrency()), Seconds(start), ProcessorSeconds() - cpuStart,
        static_cast<unsigned long long>(results.at(0).disagreements));
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    int runs = 21;
    unsigned maxThreads = std::max(1u, std::thread::hardware_concurrency());
    bool full = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--max-threads") == 0 && i + 1 < argc)
            maxThreads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--full") == 0)
            full = true;
    }
    std::vector<NamedRoutine> candidates;
    for (const Candidate& candidate : Candidates().Of(InputType::Single))
        candidates.push_back({candidate.name, candidate.routine});
    std::printf("Processor: %s\n", ProcessorText().c_str());
    for (const Slice& slice : {InRange, HalfRefused}) {
        std::printf("Medians of %d alternating runs over 0x%08llX..0x%08llX (%s):\n", runs, static_cast<unsigned long long>(slice.first),
            static_cast<unsigned long long>(slice.last), slice.name);
        for (const NamedRoutine& candidate : candidates)
            CompareWithBareLoop(candidate, slice, runs);
    }
    Scaling(candidates.back(), maxThreads, std::max(1, runs / 7));
    if (full)
        for (const NamedRoutine& candidate : candidates)
            Full(candidate);
    return 0;
}
