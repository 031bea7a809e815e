// --compare at scale: two result files of N distinct run names each, read, compared and printed
// as the runner does. The goal is 10^6 names (one round each) within 10 s; the time per name at
// N and at N/10 shows whether the work grows linearly (a ratio near 1). --rounds 4 gives every
// name a verdict (files four times the size). Each figure is the median of alternating runs of
// the two sizes.
//
//   compare_bench [--runs N] [--names N] [--rounds N]

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "fpcontrol/ProcessorInfo.h"
#include "results/Comparison.h"

using namespace trunc32;

namespace {

using Clock = std::chrono::steady_clock;
int Rounds = 1;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A file as the runner writes it, reduced to what --compare reads.
QByteArray ResultFile(std::size_t names, double scale, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    QByteArray json = "{\"benchmarks\": [\n";
    char entry[160];
    for (std::size_t n = 0; n < names; ++n)
        for (int round = 0; round < Rounds; ++round) {
            const double ns = scale * (1 + static_cast<double>(n % 97)) * (1 + static_cast<double>(random() % 1000) / 1e4);
            std::snprintf(entry, sizeof entry, "%s{\"run_name\": \"Candidate%zu/Extended/rmNearest\", \"run_type\": \"iteration\", "
                "\"real_time\": %.6g}", n == 0 && round == 0 ? "" : ",\n", n, ns);
            json += entry;
        }
    json += "\n]}\n";
    return json;
}

// Seconds for the runner's work on the two files: read both, compare, print the table.
double CompareSeconds(const QByteArray& before, const QByteArray& after, std::size_t& rows)
{
    const auto start = Clock::now();
    const std::vector<ComparedFile> files{ReadComparedFile("before.json", before), ReadComparedFile("after.json", after)};
    const std::vector<ComparedRow> compared = Compare(files);
    const QString table = ComparisonTable(files, compared);
    rows = compared.size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return table.isEmpty() ? 0 : seconds;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    std::size_t names = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--names") == 0)
            names = static_cast<std::size_t>(std::max(10, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            Rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const ProcessorInfo processor = ReadProcessorInfo().value_or(ProcessorInfo{});
    std::printf("Processor: %s (family %d, model %d)\n", processor.model.c_str(), processor.family,
        processor.model_number);
    std::printf("--compare of two files, %d round(s) per run name; median of %d alternating runs; goal: %zu names below 10 s\n\n",
        Rounds, runs, names);

    const std::size_t sizes[] = {names / 10, names};
    std::vector<double> seconds[2];
    std::size_t rows[2] = {};
    const QByteArray before[2] = {ResultFile(sizes[0], 10, 1), ResultFile(sizes[1], 10, 1)};
    const QByteArray after[2] = {ResultFile(sizes[0], 11, 2), ResultFile(sizes[1], 11, 2)};
    for (int run = 0; run < runs; ++run)
        for (int s = 0; s < 2; ++s)
            seconds[s].push_back(CompareSeconds(before[s], after[s], rows[s]));
    std::printf("file size at %zu names: %.1f MB\n\n", sizes[1], static_cast<double>(before[1].size()) / 1e6);
    std::printf("%10s %10s %12s %14s\n", "names", "rows", "seconds", "us per name");
    for (int s = 0; s < 2; ++s)
        std::printf("%10zu %10zu %12.3f %14.3f\n", sizes[s], rows[s], Median(seconds[s]), 1e6 * Median(seconds[s]) / sizes[s]);
    const double ratio = (Median(seconds[1]) / sizes[1]) / (Median(seconds[0]) / sizes[0]);
    std::printf("\ntime per name at %zu over that at %zu: %.2f (1: linear; 10: quadratic)\n", sizes[1], sizes[0], ratio);
    const bool inTime = Median(seconds[1]) < 10;
    std::printf("%s\n", inTime ? "within 10 s" : "NOT within 10 s");
    return inTime ? 0 : 1;
}
