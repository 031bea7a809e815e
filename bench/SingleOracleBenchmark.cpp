// The single oracle's throughput on one thread, on each vector path, against the reference alone
// over the same patterns (patterns per second per thread, medians of alternating runs). The exit
// status says whether the oracle and the reference agreed on every timed pattern.
//
//   single_oracle_bench [--runs N]

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/ProcessorInfo.h"
#include "fpcontrol/RtlTrunc.h"
#include "validation/wide/SingleOracle.h"

using namespace trunc32;

namespace {

using Clock = std::chrono::steady_clock;

// 2^24 patterns from 8192 up: in range, most with fractions, none that the reference faults on.
constexpr std::uint64_t First = 0x46000000;
constexpr std::uint64_t Count = std::uint64_t{1} << 24;
constexpr std::uint64_t Chunk = std::uint64_t{1} << 16;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The oracle over the range a chunk at a time, as the walk would call it; the results are summed
// so that none is dropped.
double TimeOracle(SingleOraclePath path, std::int64_t& sum)
{
    std::vector<std::int32_t> results(Chunk);
    std::vector<std::uint64_t> refused(Chunk / 64);
    sum = 0;
    const auto start = Clock::now();
    for (std::uint64_t first = First; first < First + Count; first += Chunk) {
        TruncateSingles(path, first, Chunk, results.data(), refused.data());
        for (std::int32_t r : results)
            sum += r;
    }
    return Seconds(start);
}

double TimeReference(std::int64_t& sum)
{
    sum = 0;
    const auto start = Clock::now();
    for (std::uint64_t p = First; p < First + Count; ++p)
        sum += RtlTruncSingle(std::bit_cast<float>(static_cast<std::uint32_t>(p)));
    return Seconds(start);
}

// Patterns of the range on which the path and the reference differ (the range holds no refusal).
std::uint64_t Disagreements(SingleOraclePath path)
{
    std::vector<std::int32_t> results(Chunk);
    std::vector<std::uint64_t> refused(Chunk / 64);
    std::uint64_t disagreements = 0;
    for (std::uint64_t first = First; first < First + Count; first += Chunk) {
        TruncateSingles(path, first, Chunk, results.data(), refused.data());
        for (std::uint64_t i = 0; i < Chunk; ++i) {
            const bool isRefused = (refused[i / 64] >> (i % 64)) & 1;
            disagreements += isRefused || results[i] != RtlTruncSingle(std::bit_cast<float>(static_cast<std::uint32_t>(first + i)));
        }
    }
    return disagreements;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    StartFloatingPointControl();

    const std::optional<ProcessorInfo> processor = ReadProcessorInfo();
    if (!processor) {
        std::fprintf(stderr, "cannot read /proc/cpuinfo\n");
        return 2;
    }

    std::vector<SingleOraclePath> paths = {SingleOraclePath::Sse2};
    if (ProcessorHasAvx2())
        paths.push_back(SingleOraclePath::Avx2);
    std::vector<std::vector<double>> oracleSeconds(paths.size());
    std::vector<double> referenceSeconds;
    for (int run = 0; run < runs; ++run) {
        std::int64_t referenceSum = 0;
        referenceSeconds.push_back(TimeReference(referenceSum));
        for (std::size_t k = 0; k < paths.size(); ++k) {
            std::int64_t oracleSum = 0;
            oracleSeconds[k].push_back(TimeOracle(paths[k], oracleSum));
        }
    }

    std::printf("Single oracle against the reference alone, one thread, %llu patterns from 0x%08llX (median of %d alternating runs)\n",
        static_cast<unsigned long long>(Count), static_cast<unsigned long long>(First), runs);
    std::printf("Processor: %s (family %d, model %d)\n", processor->model.c_str(), processor->family, processor->model_number);
    std::printf("  %-10s %14s %12s\n", "", "M patterns/s", "x reference");
    const double reference = Median(referenceSeconds);
    const auto row = [&](const char* what, double seconds) {
        std::printf("  %-10s %14.1f %12.1f   family %d model %d\n", what, static_cast<double>(Count) / seconds / 1e6, reference / seconds,
            processor->family, processor->model_number);
    };
    row("reference", reference);
    for (std::size_t k = 0; k < paths.size(); ++k)
        row(paths[k] == SingleOraclePath::Avx2 ? "AVX2" : "SSE2", Median(oracleSeconds[k]));
    bool agreed = true;
    for (SingleOraclePath path : paths) {
        const std::uint64_t disagreements = Disagreements(path);
        std::printf("  %s: %llu patterns on which it and the reference disagree\n", path == SingleOraclePath::Avx2 ? "AVX2" : "SSE2",
            static_cast<unsigned long long>(disagreements));
        agreed = agreed && disagreements == 0;
    }
    return agreed ? 0 : 1;
}
