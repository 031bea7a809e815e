// The benchmark kernels against hand-written loops doing the same per-step work: a ratio near 1
// means a kernel run times its sweeps and nothing else. Then the scores of one Benchmark All
// beside each routine's nanoseconds per call as candidate_bench measures it, ranked both ways, so
// that one sees whether the score orders the routines as an independent measurement does.
//
//   kernel_bench            both parts
//   kernel_bench ratios     the kernels against the loops only
//   kernel_bench ranking    the scores against candidate_bench only

#include "Application.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "FaultRecovery.h"
#include "MainUnit.h"
#include "RadioGroup.h"
#include "ReportView.h"

extern "C" {
// Reset the loop's own set, then seven sweeps calling *routine (the references ignore it).
void HandSweepExtended(const TTrunc32ExtendedFunction* routine);
void HandSweepDouble(const TTrunc32DoubleFunction* routine);
void HandSweepSingle(const TTrunc32SingleFunction* routine);
void HandSweepExtendedReference(const void* unused);
void HandSweepDoubleReference(const void* unused);
void HandSweepSingleReference(const void* unused);
}

namespace {

constexpr int Runs = 3;   // alternating; the fastest of each counts

// Calls of one run under the start-up setting ("Extended", "rmNearest"): seven sweeps of two
// calls a step.
constexpr double ExtendedOrDoubleCalls = 7.0 * 2 * 34'251'758;
constexpr double SingleCalls = 7.0 * 2 * 34'256'675;

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A kernel and the loop that does its per-step work by hand.
struct KernelAndLoop {
    const char* type;
    TRadioGroup* TMainForm::*catalogueGroup;   // nullptr for a reference
    int entry;                                 // the catalogue entry timed
    const char* reference;
    double (TMainForm::*kernel)();
    std::function<void()> loop;
};

// The GYB entries: no FLDCW of their own, whose cost swings with code placement on some
// processors, and the cheapest calls, so that anything else a kernel did would show most.
std::vector<KernelAndLoop> KernelsAndLoops()
{
    return {
        {"Extended", &TMainForm::FunctionExtendedSelectionRadioGroup, 2, nullptr, &TMainForm::RunExtendedBenchmark,
            [] { HandSweepExtended(&Trunc32ExtendedFunction); }},
        {"Double", &TMainForm::FunctionDoubleSelectionRadioGroup, 3, nullptr, &TMainForm::RunDoubleBenchmark,
            [] { HandSweepDouble(&Trunc32DoubleFunction); }},
        {"Single", &TMainForm::FunctionSingleSelectionRadioGroup, 3, nullptr, &TMainForm::RunSingleBenchmark,
            [] { HandSweepSingle(&Trunc32SingleFunction); }},
        {"Extended", nullptr, 0, "TruncExtendedRTL", &TMainForm::RunExtendedRTLBenchmark,
            [] { HandSweepExtendedReference(nullptr); }},
        {"Double", nullptr, 0, "TruncDoubleRTL", &TMainForm::RunDoubleRTLBenchmark,
            [] { HandSweepDoubleReference(nullptr); }},
        {"Single", nullptr, 0, "TruncSingleRTL", &TMainForm::RunSingleRTLBenchmark,
            [] { HandSweepSingleReference(nullptr); }},
    };
}

void CompareKernelsWithLoops(TMainForm& form)
{
    std::printf("Kernel run against a hand-written loop of the same steps (fastest of %d, alternating)\n", Runs);
    std::printf("%-9s %-25s %10s %10s %8s\n", "type", "routine", "kernel s", "loop s", "ratio");
    for (const KernelAndLoop& k : KernelsAndLoops()) {
        QString routine = k.reference;
        if (k.catalogueGroup) {
            (form.*k.catalogueGroup)->SetItemIndex(k.entry);
            routine = (form.*k.catalogueGroup)->SelectedText();
        }
        double kernel = 0;
        double loop = 0;
        for (int i = 0; i < Runs; ++i) {
            const double kernelRun = Seconds([&] { (form.*k.kernel)(); });
            const double loopRun = Seconds(k.loop);
            kernel = i == 0 ? kernelRun : std::min(kernel, kernelRun);
            loop = i == 0 ? loopRun : std::min(loop, loopRun);
        }
        std::printf("%-9s %-25s %10.3f %10.3f %8.3f\n", k.type, routine.toLatin1().constData(), kernel, loop, kernel / loop);
        std::fflush(stdout);
    }
    std::printf("\n");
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

void CompareScoresWithCandidateBench(TMainForm& form)
{
    form.ReportRichEdit->Clear();
    form.BenchmarkAllButtonClick(nullptr);
    const QMap<QString, double> bench = CandidateBenchNanoseconds();

    std::printf("Scores of one Benchmark All beside candidate_bench's ns per call (median of 5)\n");
    std::printf("%-9s %-25s %6s %8s %8s %11s %6s\n", "type", "routine", "score", "rank", "kernel", "bench", "rank");
    std::printf("%-9s %-25s %6s %8s %8s %11s %6s\n", "", "", "", "", "ns/call", "ns/call", "");
    PairCounts total;
    for (const char* type : {"Extended", "Double", "Single"}) {
        const double calls = std::strcmp(type, "Single") == 0 ? SingleCalls : ExtendedOrDoubleCalls;
        std::vector<Timed> routines;
        for (const QString& line : form.ReportRichEdit->Lines())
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
    const auto application = StartApplication(argc, argv, Platform::OffscreenByDefault);
    TMainForm form;

    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (part.isEmpty() || part == "ratios")
        CompareKernelsWithLoops(form);
    if (part.isEmpty() || part == "ranking")
        CompareScoresWithCandidateBench(form);
    return 0;
}
