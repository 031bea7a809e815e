// The exhaustive grid's time with a verdict per refused call (--refusals every) against one in 256
// judged so and the rest by their value (--refusals sampled), on a slice that holds the grid's
// patterns in the grid's proportions: the first 2^16 patterns of every 2^26, each of the four
// Single candidates. The share of the time that sampling saves is the share the x87 invalid
// flag's raises from clear (and their FNCLEX) take. The machine is shared: each figure is the
// median of alternating runs, and every line names the processor.
//
//   refusals_bench [--runs N] [--threads N]

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/Statistics.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t SliceEvery = std::uint64_t{1} << 26;
constexpr std::uint64_t SliceLength = std::uint64_t{1} << 16;
constexpr std::uint64_t Slices = (std::uint64_t{1} << 32) / SliceEvery;

struct Walked {
    double seconds = 0;
    std::uint64_t checked = 0, refused = 0, disagreements = 0;
};

Walked WalkGridSlice(const std::vector<NamedRoutine>& candidates, RefusalJudging refusals, unsigned threads)
{
    WideOptions options;
    options.settings = {Setting{2, 0}};
    options.threads = threads;
    options.baseWord = Default8087CW;
    options.refusals = refusals;
    Walked walked;
    const auto start = Clock::now();
    for (std::uint64_t k = 0; k < Slices; ++k)
        for (const ValidationResult& r : ValidateSingles(candidates, k * SliceEvery, k * SliceEvery + SliceLength - 1, options)) {
            walked.checked += r.valuesChecked;
            walked.refused += r.refused;
            walked.disagreements += r.disagreements + !r.error.empty();
        }
    walked.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return walked;
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    int runs = 9;
    unsigned threads = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else {
            std::fprintf(stderr, "usage: refusals_bench [--runs N] [--threads N]\n");
            return 2;
        }
    }
    std::vector<NamedRoutine> candidates;
    for (const Candidate& c : Candidates().Of(InputType::Single))
        candidates.push_back({c.name, c.routine, c.contract});
    std::vector<double> every, sampled, ratios;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        const Walked perCall = WalkGridSlice(candidates, RefusalJudging::Every, threads);
        const Walked bySample = WalkGridSlice(candidates, RefusalJudging::Sampled, threads);
        same = same && perCall.checked == bySample.checked && perCall.refused == bySample.refused && perCall.disagreements == 0
            && bySample.disagreements == 0;
        every.push_back(perCall.seconds);
        sampled.push_back(bySample.seconds);
        ratios.push_back(perCall.seconds / bySample.seconds);
    }
    const double patterns = static_cast<double>(Slices * SliceLength * candidates.size());
    const double ratio = Median(ratios);
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("The grid's slice: the first %llu patterns of every %llu, %zu candidates, one setting, %u thread(s), medians of %d "
                "alternating runs\n",
        static_cast<unsigned long long>(SliceLength), static_cast<unsigned long long>(SliceEvery), candidates.size(), threads, runs);
    std::printf("  --refusals every   %6.3f s, %5.2f ns per candidate and pattern\n", Median(every), Median(every) * 1e9 * threads / patterns);
    std::printf("  --refusals sampled %6.3f s, %5.2f ns per candidate and pattern\n", Median(sampled),
        Median(sampled) * 1e9 * threads / patterns);
    std::printf("  every / sampled %.2f (goal about 2.5); the time sampling saves, %.0f %% of every's [%s]\n", ratio,
        100.0 * (1.0 - 1.0 / ratio), ProcessorText().c_str());
    if (!same)
        std::printf("  THE TWO DISAGREE on the counts, or a candidate disagreed\n");
    return same ? 0 : 1;
}
