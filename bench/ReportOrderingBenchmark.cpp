// The two ordering passes after one appended benchmark line, on a report of 10,000 lines as
// repeated "Benchmark All" runs leave it (three reference lines, then each candidate's line).
// Goal: both passes within 10 ms. Each case is timed on a list of lines in memory, on the report's
// document, and on the document shown in the window's report view, medians of alternating runs;
// the exit status says whether every case met the goal. Beside them, the same passes making each
// exchange as an edit of its own on the document, as the report did before, and the ratio.
//
// Usage: report_ordering_bench [lines] (10000 by default)

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/ProcessorInfo.h"
#include "mainwindow/ReportView.h"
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

// The report's document, every exchange an edit of its own.
class OneAtATime : public ReportLineList {
public:
    explicit OneAtATime(ReportModel& model) : model_(model) {}
    int Count() const override { return model_.Count(); }
    QString Line(int index) const override { return model_.Line(index); }
    void Exchange(int i, int j) override { model_.Exchange(i, j); }

private:
    ReportModel& model_;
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

// The report as Benchmark All leaves it before a candidate's line: the passes have just run over
// it (and found it ordered), then the line is appended.
void Fill(ReportLineList& passes, ReportModel& model, const QStringList& report, const QString& appended)
{
    model.Clear();
    for (const QString& line : report)
        model.Append(line);
    SortReportByType(passes);
    SortReportByScore(passes);
    model.Append(appended);
}

template <class Passes>
double Milliseconds(Passes passes)
{
    QElapsedTimer timer;
    timer.start();
    passes();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double MillisecondsOnDocument(ReportModel& model, const QStringList& report, const QString& appended)
{
    Fill(model, model, report, appended);
    return Milliseconds([&model] {
        SortReportByType(model);
        SortReportByScore(model);
    });
}

double MillisecondsOneAtATime(ReportModel& model, const QStringList& report, const QString& appended)
{
    OneAtATime list(model);
    Fill(list, model, report, appended);
    return Milliseconds([&list] {
        SortReportByType(list);
        SortReportByScore(list);
    });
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
    QApplication app(argc, argv);
    StartFloatingPointControl();
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;

    const std::optional<ProcessorInfo> processor = ReadProcessorInfo();
    if (!processor) {
        std::fprintf(stderr, "cannot read /proc/cpuinfo\n");
        return 2;
    }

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

    const qsizetype capacity = std::max<qsizetype>(ReportModel::DefaultCapacity, 64 * static_cast<qsizetype>(lines));
    ReportModel document;
    document.SetCapacity(capacity);
    ReportModel shown;
    shown.SetCapacity(capacity);
    TReportView view;
    view.Show(shown);
    view.resize(600, 400);
    view.show();
    ReportModel before;
    before.SetCapacity(capacity);
    std::printf("Both ordering passes after one appended line on a %lld-line report (median of %d alternating runs, goal %.0f ms)\n",
        static_cast<long long>(report.size()), Runs, GoalMs);
    std::printf("Processor: %s (family %d, model %d)\n", processor->model.c_str(), processor->family,
        processor->model_number);
    std::printf("  %-24s %10s %10s %12s %10s %16s %8s\n", "appended", "exchanges", "memory ms", "document ms", "shown ms",
        "one-at-a-time ms", "ratio");
    bool met = true;
    for (const Case& c : cases) {
        std::vector<double> memory;
        std::vector<double> onDocument;
        std::vector<double> onView;
        std::vector<double> oneAtATime;
        long long exchanges = 0;
        for (int run = 0; run < Runs; ++run) {
            memory.push_back(MillisecondsOnMemory(report, c.appended, exchanges));
            onDocument.push_back(MillisecondsOnDocument(document, report, c.appended));
            onView.push_back(MillisecondsOnDocument(shown, report, c.appended));
            oneAtATime.push_back(MillisecondsOneAtATime(before, report, c.appended));
        }
        if (document.Lines() != before.Lines() || shown.Lines() != before.Lines()) {
            std::fprintf(stderr, "%s: the passes on the document leave another order than one exchange at a time\n", c.what);
            return 2;
        }
        const double memoryMs = Median(memory);
        const double documentMs = Median(onDocument);
        const double viewMs = Median(onView);
        const double oneAtATimeMs = Median(oneAtATime);
        met = met && memoryMs <= GoalMs && documentMs <= GoalMs && viewMs <= GoalMs;
        std::printf("  %-24s %10lld %10.3f %12.3f %10.3f %16.3f %8.1f   family %d model %d\n", c.what, exchanges, memoryMs, documentMs,
            viewMs, oneAtATimeMs, oneAtATimeMs / documentMs, processor->family, processor->model_number);
    }
    std::printf("%s\n", met ? "every case within the goal" : "some case above the goal");
    return met ? 0 : 1;
}
