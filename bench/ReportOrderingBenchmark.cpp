// The two ordering passes after one appended benchmark line, on a report of 10,000 lines as
// repeated "Benchmark All" runs leave it (three reference lines, then each candidate's line).
// Goal: both passes within 10 ms. Each case is timed on a list of lines in memory and on the
// window's own report view, medians of alternating runs; the exit status says whether every case
// met the goal.
//
// Usage: report_ordering_bench [lines] (10000 by default)

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "benchmark/RunContext.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/FaultRecovery.h"
#include "report/ReportLines.h"
#include "report/ReportOrdering.h"
#include "session/ReportModel.h"

using namespace trunc32;

namespace {

constexpr int Runs = 7;
constexpr double GoalMs = 10.0;

class MemoryList : public ReportLineList {
public:
    explicit MemoryList(QStringList lines) : lines(std::move(lines)) {}
    int Count() const override { return static_cast<int>(lines.size()); }
    QString Line(int index) const override { return lines.at(index); }
    void Exchange(int i, int j) override
    {
        lines.swapItemsAt(i, j);
        ++exchanges;
    }
    QStringList lines;
    long long exchanges = 0;
};

struct Candidate {
    QString name;
    QString type;
};

// The reference lines, then the candidates in catalogue order, as Benchmark All appends them.
std::vector<Candidate> ReferencesInOrder()
{
    return {{QStringLiteral("TruncExtendedRTL"), QStringLiteral("Extended")}, {QStringLiteral("TruncDoubleRTL"), QStringLiteral("Double")},
        {QStringLiteral("TruncSingleRTL"), QStringLiteral("Single")}};
}

std::vector<Candidate> CandidatesInOrder()
{
    std::vector<Candidate> candidates;
    for (InputType type : InputTypes)
        for (const trunc32::Candidate& entry : Candidates().Of(type))
            candidates.push_back({QString::fromStdString(entry.name), QString::fromLatin1(WordOf(type).data())});
    return candidates;
}

QString BenchmarkLine(const Candidate& c, std::mt19937& random)
{
    const QString score = ScoreText(std::uniform_real_distribution<double>(20.0, 400.0)(random));
    return CandidateBenchmarkLine(c.name, c.type, score);
}

// The report after enough Benchmark All runs to hold lines lines, ordered as the passes leave it.
QStringList OrderedReport(int lines, std::mt19937& random)
{
    MemoryList report({});
    while (report.Count() < lines) {
        for (const Candidate& c : ReferencesInOrder())
            report.lines.append(BenchmarkLine(c, random));
        for (const Candidate& c : CandidatesInOrder()) {
            report.lines.append(BenchmarkLine(c, random));
            SortReportByType(report);
            SortReportByScore(report);
        }
    }
    return report.lines;
}

struct Case {
    const char* what;
    QString appended;
};

double MillisecondsOnMemory(const QStringList& report, const QString& appended, long long& exchanges)
{
    MemoryList list(report);
    list.lines.append(appended);
    QElapsedTimer timer;
    timer.start();
    SortReportByType(list);
    SortReportByScore(list);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    exchanges = list.exchanges;
    return ms;
}

double MillisecondsOnView(ReportModel& view, const QStringList& report, const QString& appended)
{
    view.Clear();
    for (const QString& line : report)
        view.Append(line);
    view.Append(appended);
    QElapsedTimer timer;
    timer.start();
    SortReportByType(view);
    SortReportByScore(view);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    StartFloatingPointControl();
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;

    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (!cpuinfo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read /proc/cpuinfo\n");
        return 2;
    }
    const ProcessorInfo processor = ParseCpuInfo(cpuinfo.readAll());

    std::mt19937 random(22);
    const QStringList report = OrderedReport(lines, random);
    // The Extended line climbs over every Double and Single line; the Single line only within its
    // own type; the failed line stays last.
    const Case cases[] = {
        {"Extended line, slowest", CandidateBenchmarkLine(QStringLiteral("Trunc32ExtendedRVN1"), QStringLiteral("Extended"), QStringLiteral("401"))},
        {"Extended line, fastest", CandidateBenchmarkLine(QStringLiteral("Trunc32ExtendedRVN1"), QStringLiteral("Extended"), QStringLiteral("19"))},
        {"Single line, middling", CandidateBenchmarkLine(QStringLiteral("Trunc32SingleMWT"), QStringLiteral("Single"), QStringLiteral("210"))},
        {"failed line", FailedBenchmarkLine(QStringLiteral("Trunc32DoubleMWT"))},
    };

    ReportModel view;
    view.SetCapacity(std::max<qsizetype>(view.Capacity(), 64 * static_cast<qsizetype>(lines)));
    std::printf("Both ordering passes after one appended line on a %lld-line report (median of %d alternating runs, goal %.0f ms)\n",
        static_cast<long long>(report.size()), Runs, GoalMs);
    std::printf("Processor: %s (family %d, model %d)\n", processor.model.toUtf8().constData(), processor.family,
        processor.model_number);
    std::printf("  %-24s %10s %12s %12s\n", "appended", "exchanges", "memory ms", "view ms");
    bool met = true;
    for (const Case& c : cases) {
        std::vector<double> memory;
        std::vector<double> onView;
        long long exchanges = 0;
        for (int run = 0; run < Runs; ++run) {
            memory.push_back(MillisecondsOnMemory(report, c.appended, exchanges));
            onView.push_back(MillisecondsOnView(view, report, c.appended));
        }
        const double memoryMs = Median(memory);
        const double viewMs = Median(onView);
        met = met && memoryMs <= GoalMs && viewMs <= GoalMs;
        std::printf("  %-24s %10lld %12.3f %12.3f   family %d model %d\n", c.what, exchanges, memoryMs, viewMs, processor.family,
            processor.model_number);
    }
    std::printf("%s\n", met ? "every case within the goal" : "some case above the goal");
    return met ? 0 : 1;
}
