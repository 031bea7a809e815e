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

#include "ProgramStart.h"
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
#include <optional>
#include <vector>

#include "BenchmarkSweeps.h"
#include "FaultRecovery.h"
#include "IntegerDivision.h"
#include "Session.h"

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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}


template <class T> bool SameSet(const std::array<T, 7>& kernel, const T* lean)
{
    return std::equal(kernel.begin(), kernel.end(), lean, [](const T& a, const T& b) { return SameBits(a, b); });
}

// The kernel's own sweeps once, untimed, from a reset set: its exact last results.
template <class T, class Sweeps> SweepResults KernelResults(std::array<T, 7>& set, T start, Sweeps sweeps)
{
    set.fill(start);
    SweepResults results{1, 2};
    sweeps(set.data(), &results);
    return results;
}

// The session's candidate kernel, on the routine in its cell, and the reference kernel.
template <class T> double CandidateKernel(Session& session, const ResultDisplay& showResult)
{
    return RunCandidateKernel<T>(session.Cells().Of<T>(), showResult);
}
template <class T> double ReferenceKernel(Session& /*session*/, const ResultDisplay& showResult)
{
    return RunReferenceKernel<T>(showResult);
}

// A kind of kernel, its yardstick, and how the two results are compared.
struct KernelKind {
    const char* type;
    std::optional<InputType> candidates;       // none for the reference
    const char* reference;
    double (*kernel)(Session& session, const ResultDisplay& showResult);
    void (*yardstick)();
    SweepResults (*kernelResults)();
    bool (*sameSet)();
    bool showsBothResults;                     // IEdit ends with r2, else with r1 div r2
};

const KernelKind Kinds[] = {
    {"Extended", InputType::Extended, nullptr, CandidateKernel<Extended>,
        LeanSweepExtended,
        [] { return KernelResults(ExtendedAccumulators, ExtendedFromSingle(BenchStartValue),
                 [](Extended* set, SweepResults* r) { SweepExtendedCandidate(set, r, &Trunc32ExtendedFunction); }); },
        [] { return SameSet(ExtendedAccumulators, LeanExtendedSet); }, false},
    {"Double", InputType::Double, nullptr, CandidateKernel<double>,
        LeanSweepDouble,
        [] { return KernelResults(DoubleAccumulators, static_cast<double>(BenchStartValue),
                 [](double* set, SweepResults* r) { SweepDoubleCandidate(set, r, &Trunc32DoubleFunction); }); },
        [] { return SameSet(DoubleAccumulators, LeanDoubleSet); }, false},
    {"Single", InputType::Single, nullptr, CandidateKernel<float>,
        LeanSweepSingle,
        [] { return KernelResults(SingleAccumulators, BenchStartValue,
                 [](float* set, SweepResults* r) { SweepSingleCandidate(set, r, &Trunc32SingleFunction); }); },
        [] { return SameSet(SingleAccumulators, LeanSingleSet); }, true},
    {"Extended", std::nullopt, "TruncExtendedRTL", ReferenceKernel<Extended>, LeanSweepExtendedReference,
        [] { return KernelResults(ExtendedAccumulators, ExtendedFromSingle(BenchStartValue), SweepExtendedReference); },
        [] { return SameSet(ExtendedAccumulators, LeanExtendedSet); }, false},
    {"Double", std::nullopt, "TruncDoubleRTL", ReferenceKernel<double>, LeanSweepDoubleReference,
        [] { return KernelResults(DoubleAccumulators, static_cast<double>(BenchStartValue), SweepDoubleReference); },
        [] { return SameSet(DoubleAccumulators, LeanDoubleSet); }, false},
    {"Single", std::nullopt, "TruncSingleRTL", ReferenceKernel<float>, LeanSweepSingleReference,
        [] { return KernelResults(SingleAccumulators, BenchStartValue, SweepSingleReference); },
        [] { return SameSet(SingleAccumulators, LeanSingleSet); }, true},
};

QString ExpectedResultText(const KernelKind& kind, const SweepResults& results)
{
    return QString::number(kind.showsBothResults ? results.r2 : Int32Div(results.r1, results.r2));
}

// One routine's kernel against its yardstick: false when they computed different results.
bool CompareKernelWithYardstick(Session& session, const KernelKind& kind, const QString& routine)
{
    QString shown;
    const ResultDisplay show = [&shown](const QString& text) { shown = text; };
    // Untimed first: the kernel's exact last results against the yardstick's; also a warm-up.
    const SweepResults kernelResults = kind.kernelResults();
    kind.yardstick();
    bool same = kernelResults.r1 == LeanResults.r1 && kernelResults.r2 == LeanResults.r2 && kind.sameSet();
    std::vector<double> kernelSeconds;
    std::vector<double> yardstickSeconds;
    std::vector<double> ratios;
    for (int i = 0; i < Runs && same; ++i) {
        double kernel = 0;
        double yardstick = 0;
        for (int half = 0; half < 2; ++half)
            if ((half == 0) == (i % 2 == 0))
                kernel = Seconds([&] { kind.kernel(session, show); });
            else
                yardstick = Seconds(kind.yardstick);
        same = kind.sameSet() && shown == ExpectedResultText(kind, LeanResults);
        kernelSeconds.push_back(kernel);
        yardstickSeconds.push_back(yardstick);
        ratios.push_back(kernel / yardstick);
    }
    if (!same) {
        std::printf("%-9s %-25s the kernel and the yardstick computed different results\n", kind.type,
            routine.toLatin1().constData());
        return false;
    }
    std::printf("%-9s %-25s %10.3f %10.3f %8.3f %8.3f %8.3f\n", kind.type, routine.toLatin1().constData(),
        Median(kernelSeconds), Median(yardstickSeconds), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);
    return true;
}

// Every candidate of the catalogue and the three references, each against its yardstick.
bool CompareKernelsWithYardsticks(Session& session, const QString& filter)
{
    std::printf("Kernel run against the leanest loop of its steps (processor seconds, median of %d alternating runs)\n", Runs);
    std::printf("%-9s %-25s %10s %10s %8s %8s %8s\n", "type", "routine", "kernel s", "lean s", "ratio", "min", "max");
    bool allSame = true;
    for (const KernelKind& kind : Kinds) {
        const std::optional<SelectionGroup> group = kind.candidates ? std::optional(GroupOf(*kind.candidates)) : std::nullopt;
        const int entries = group ? session.ItemCount(*group) : 1;
        for (int entry = 0; entry < entries; ++entry) {
            QString routine = kind.reference;
            if (group) {
                session.Select(*group, entry);
                routine = session.SelectedText(*group);
            }
            if (routine.contains(filter))
                allSame = CompareKernelWithYardstick(session, kind, routine) && allSame;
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
        // "Extended/Trunc32ExtendedRVN1"; the counter is in seconds per call.
        const QString name = object.value("run_name").toString().section(u'/', 1);
        nanoseconds[name] = object.value("ns/call").toDouble() * 1e9;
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
        same = CompareKernelsWithYardsticks(session, filter);
    if (part.isEmpty() || part == "ranking")
        CompareScoresWithCandidateBench(session);
    return same ? 0 : 1;
}
