// The benchmark kernels against the leanest loop for their steps (LeanSweeps.S), as a ratio: near
// 1 means a kernel run costs what its steps cost and nothing more. Every run of the yardstick is
// checked against the kernel's results, so a fast wrong loop cannot pass. Then the scores of one
// Benchmark All beside each routine's nanoseconds per call as candidate_bench measures it, ranked
// both ways, so that one sees whether the score orders the routines as an independent
// measurement does.
//
//   kernel_bench                  both parts
//   kernel_bench ratios [text]    the kernels against the yardsticks only (those whose name
//                                 contains text); pin it to one processor with taskset -c N
//   kernel_bench ranking          the scores against candidate_bench only

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <algorithm>
#include <array>
#include <bit>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/BenchmarkSweeps.h"
#include "benchmark/KernelTable.h"
#include "benchmark/Statistics.h"
#include "candidates/ActiveCandidates.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/InputTypes.h"
#include "session/ProgramStart.h"
#include "session/Session.h"

using namespace trunc32;

extern "C" {
// Reset the yardstick's own set, then seven sweeps calling the routine in the type's slot, or the
// reference core.
void LeanSweepExtended();
void LeanSweepDouble();
void LeanSweepSingle();
void LeanSweepExtendedReference();
void LeanSweepDoubleReference();
void LeanSweepSingleReference();
extern Extended LeanExtendedSet[7];
extern double LeanDoubleSet[7];
extern float LeanSingleSet[7];
extern SweepResults LeanResults;
}

namespace {

constexpr int Runs = 5;   // alternating; the median counts

// Calls of one run under the start-up setting ("Extended", "rmNearest"): seven sweeps of two
// calls a step.
constexpr double ExtendedOrDoubleCalls = 7.0 * 2 * 34'251'758;
constexpr double SingleCalls = 7.0 * 2 * 34'256'675;

// Processor seconds of the process: on a shared machine, time given to others does not count.
double Seconds(const std::function<void()>& run)
{
    const std::clock_t start = std::clock();
    run();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}


template <class T> bool SameSet(const std::array<T, 7>& kernel, const T* lean)
{
    return std::equal(kernel.begin(), kernel.end(), lean, [](const T& a, const T& b) { return SameBits(a, b); });
}

// Each type's yardsticks, and whether its kernel's set ended where the yardstick's did.
struct Yardsticks {
    InputType type;
    void (*candidate)();
    void (*reference)();
    bool (*sameSet)();
};

const Yardsticks YardsticksOfTypes[] = {
    {InputType::Extended, LeanSweepExtended, LeanSweepExtendedReference, [] { return SameSet(ExtendedAccumulators, LeanExtendedSet); }},
    {InputType::Double, LeanSweepDouble, LeanSweepDoubleReference, [] { return SameSet(DoubleAccumulators, LeanDoubleSet); }},
    {InputType::Single, LeanSweepSingle, LeanSweepSingleReference, [] { return SameSet(SingleAccumulators, LeanSingleSet); }},
};

const Yardsticks& YardsticksOf(InputType type)
{
    return *std::find_if(std::begin(YardsticksOfTypes), std::end(YardsticksOfTypes), [type](const Yardsticks& y) { return y.type == type; });
}

bool SameResults(const SweepResults& a, const SweepResults& b) { return a.r1 == b.r1 && a.r2 == b.r2; }

// One routine's kernel against its yardstick: false when they computed different results.
bool CompareKernelWithYardstick(const KernelRow& kernel, const QString& routine)
{
    const Yardsticks& yardsticks = YardsticksOf(kernel.type);
    void (*const yardstick)() = kernel.kind == KernelKind::Reference ? yardsticks.reference : yardsticks.candidate;
    const ResultDisplay ignore = [](const QString&) {};
    // Asked between the sweeps as a command's stop point is, one that never stops.
    const BetweenSweeps goOn = [] {};
    // Untimed first: the kernel's exact last results against the yardstick's; also a warm-up.
    KernelRun run = kernel.time(SlotCells(), ignore, goOn);
    yardstick();
    bool same = SameResults(run.results, LeanResults) && yardsticks.sameSet();
    std::vector<double> kernelSeconds;
    std::vector<double> yardstickSeconds;
    std::vector<double> ratios;
    for (int i = 0; i < Runs && same; ++i) {
        double kernelTime = 0;
        double yardstickTime = 0;
        for (int half = 0; half < 2; ++half)
            if ((half == 0) == (i % 2 == 0))
                kernelTime = Seconds([&] { run = kernel.time(SlotCells(), ignore, goOn); });
            else
                yardstickTime = Seconds(yardstick);
        same = yardsticks.sameSet() && SameResults(run.results, LeanResults);
        kernelSeconds.push_back(kernelTime);
        yardstickSeconds.push_back(yardstickTime);
        ratios.push_back(kernelTime / yardstickTime);
    }
    const char* type = WordOf(kernel.type).data();
    if (!same) {
        std::printf("%-9s %-25s the kernel and the yardstick computed different results\n", type, routine.toLatin1().constData());
        return false;
    }
    const Spread ratio = SpreadOf(ratios);
    std::printf("%-9s %-25s %10.3f %10.3f %8.3f %8.3f %8.3f\n", type, routine.toLatin1().constData(), Median(kernelSeconds),
        Median(yardstickSeconds), ratio.median, ratio.min, ratio.max);
    std::fflush(stdout);
    return true;
}

// Entry i of the type's catalogue into its slot; returns its name.
QString PutInSlot(InputType type, std::size_t entry)
{
    WithValueType(type, [entry]<class T>() { *SlotCells().Of<T>() = Candidates().RoutineAt<T>(entry); });
    return QString::fromStdString(Candidates().Of(type)[entry].name);
}

std::size_t CatalogueSize(InputType type)
{
    return Candidates().Of(type).size();
}

// Every kernel of the table: a candidate kernel on each entry of its type's catalogue.
bool CompareKernelsWithYardsticks(const QString& filter)
{
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("Kernel run against the leanest loop of its steps (processor seconds, median of %d alternating runs)\n", Runs);
    std::printf("%-9s %-25s %10s %10s %8s %8s %8s\n", "type", "routine", "kernel s", "lean s", "ratio", "min", "max");
    bool allSame = true;
    for (const KernelRow& kernel : Kernels()) {
        const bool reference = kernel.kind == KernelKind::Reference;
        const std::size_t entries = reference ? 1 : CatalogueSize(kernel.type);
        for (std::size_t entry = 0; entry < entries; ++entry) {
            const QString routine = reference ? QString::fromLatin1(kernel.name.data()) : PutInSlot(kernel.type, entry);
            if (routine.contains(filter))
                allSame = CompareKernelWithYardstick(kernel, routine) && allSame;
        }
    }
    std::printf("\n");
    return allSame;
}

// Nanoseconds per call of every routine, by name: the median of candidate_bench's repetitions.
QMap<QString, double> CandidateBenchNanoseconds()
{
    QProcess bench;
    bench.start(QStringLiteral(CANDIDATE_BENCH_EXECUTABLE),
        {QStringLiteral("--benchmark_format=json"), QStringLiteral("--benchmark_min_time=0.5"),
            QStringLiteral("--benchmark_repetitions=5"), QStringLiteral("--benchmark_report_aggregates_only=true")});
    QMap<QString, double> nanoseconds;
    if (!bench.waitForFinished(-1) || bench.exitCode() != 0) {
        std::fprintf(stderr, "kernel_bench: %s did not run\n", CANDIDATE_BENCH_EXECUTABLE);
        return nanoseconds;
    }
    const QJsonArray runs = QJsonDocument::fromJson(bench.readAllStandardOutput()).object().value("benchmarks").toArray();
    for (const QJsonValue& run : runs) {
        const QJsonObject object = run.toObject();
        if (object.value("aggregate_name").toString() != QLatin1String("median"))
            continue;
        // "Extended/Trunc32ExtendedRVN1".
        const QString name = object.value("run_name").toString().section(u'/', 1);
        nanoseconds[name] = object.value("ns/call").toDouble();
    }
    return nanoseconds;
}

struct Timed {
    QString name;
    double score;             // as the line shows it: a whole number
    double benchNanoseconds;
};

// 1 + the number of routines strictly below: equal values share a rank.
int Rank(const std::vector<Timed>& routines, const Timed& routine, double Timed::*by)
{
    return 1 + static_cast<int>(std::count_if(routines.begin(), routines.end(),
                   [&](const Timed& other) { return other.*by < routine.*by; }));
}

struct PairCounts {
    int agreeing = 0;   // both measurements order the pair alike
    int tied = 0;       // equal scores: the score text cannot order them
    int reversed = 0;   // the score orders them the other way round
};

PairCounts ComparePairs(const std::vector<Timed>& routines)
{
    PairCounts counts;
    for (std::size_t i = 0; i < routines.size(); ++i)
        for (std::size_t j = i + 1; j < routines.size(); ++j) {
            const double byScore = routines[i].score - routines[j].score;
            const double byBench = routines[i].benchNanoseconds - routines[j].benchNanoseconds;
            if (byScore == 0)
                ++counts.tied;
            else if ((byScore < 0) == (byBench < 0))
                ++counts.agreeing;
            else
                ++counts.reversed;
        }
    return counts;
}

void CompareScoresWithCandidateBench(Session& session)
{
    session.Clear();
    session.BenchmarkAll();
    const QMap<QString, double> bench = CandidateBenchNanoseconds();

    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("Scores of one Benchmark All beside candidate_bench's ns per call (median of 5)\n");
    std::printf("%-9s %-25s %6s %8s %8s %11s %6s\n", "type", "routine", "score", "rank", "kernel", "bench", "rank");
    std::printf("%-9s %-25s %6s %8s %8s %11s %6s\n", "", "", "", "", "ns/call", "ns/call", "");
    PairCounts total;
    for (const char* type : {"Extended", "Double", "Single"}) {
        const double calls = std::strcmp(type, "Single") == 0 ? SingleCalls : ExtendedOrDoubleCalls;
        std::vector<Timed> routines;
        for (const QString& line : session.Report().Lines())
            if (line.section(u'\t', 1, 1) == QLatin1String(type)) {
                const QString name = line.section(u'\t', 0, 0);
                routines.push_back({name, line.section(u'\t', 2, 2).toDouble(), bench.value(name, 0.0)});
            }
        for (const Timed& r : routines)
            // The score is thirty times the run's seconds.
            std::printf("%-9s %-25s %6.0f %8d %8.2f %11.2f %6d\n", type, r.name.toLatin1().constData(), r.score,
                Rank(routines, r, &Timed::score), r.score / 30.0 / calls * 1e9, r.benchNanoseconds,
                Rank(routines, r, &Timed::benchNanoseconds));
        const PairCounts counts = ComparePairs(routines);
        std::printf("  pairs: %d ordered alike, %d tied in score, %d reversed\n\n", counts.agreeing, counts.tied, counts.reversed);
        total.agreeing += counts.agreeing;
        total.tied += counts.tied;
        total.reversed += counts.reversed;
    }
    std::printf("all pairs: %d ordered alike, %d tied in score, %d reversed: %s\n", total.agreeing, total.tied,
        total.reversed, total.reversed == 0 ? "the score ranks as candidate_bench does" : "the rankings differ");
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = StartGuiApplication(argc, argv, Platform::OffscreenByDefault);
    Session session;
    session.Start();

    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool same = true;
    if (part.isEmpty() || part == "ratios")
        same = CompareKernelsWithYardsticks(filter);
    if (part.isEmpty() || part == "ranking")
        CompareScoresWithCandidateBench(session);
    return same ? 0 : 1;
}
