#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fpcontrol/Exception.h"
#include "fpcontrol/MaskedConversions.h"
#include "fpcontrol/X87Arithmetic.h"
#include "report/LocaleNumbers.h"
#include "report/ReportFields.h"
#include "report/ReportOrdering.h"
#include "session/ReportModel.h"

using namespace trunc32;

namespace {

// Lines in memory that remember every exchange made on them.
class RecordingList : public ReportLineList {
public:
    explicit RecordingList(QStringList lines) : lines_(std::move(lines)) {}
    int Count() const override { return static_cast<int>(lines_.size()); }
    QString Line(int index) const override { return lines_.at(index); }
    void Exchange(int i, int j) override
    {
        exchanges_.emplace_back(i, j);
        lines_.swapItemsAt(i, j);
    }
    QStringList Lines() const override { return lines_; }
    const std::vector<std::pair<int, int>>& Exchanges() const { return exchanges_; }

private:
    QStringList lines_;
    std::vector<std::pair<int, int>> exchanges_;
};

// The oracle: the passes as they were first written, reading and parsing both lines of every
// pair at every step.
namespace oracle {

bool OutOfTypeOrder(const QString& upper, const QString& lower)
{
    const char* inversions[][2] = {{"Single", "Extended"}, {"Double", "Extended"}, {"Single", "Double"}};
    for (const auto& inversion : inversions)
        if (upper == QLatin1String(inversion[0]) && lower == QLatin1String(inversion[1]))
            return true;
    return upper == QLatin1String("Failed") && lower != QLatin1String("Failed");
}

std::optional<double> ScoreOf(const QString& field)
{
    try {
        return ExtendedToDouble(TextToExtended(field));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

void SortReportByType(ReportLineList& report)
{
    bool exchanged;
    do {
        exchanged = false;
        const int n = report.Count();
        for (int i = 0; i + 1 < n; ++i) {
            if (OutOfTypeOrder(SecondField(report.Line(i)), SecondField(report.Line(i + 1)))) {
                report.Exchange(i, i + 1);
                exchanged = true;
            }
        }
    } while (exchanged);
}

void SortReportByScore(ReportLineList& report)
{
    bool exchanged;
    do {
        exchanged = false;
        const int n = report.Count();
        for (int i = 0; i + 1 < n; ++i) {
            const QString upper = report.Line(i);
            const QString lower = report.Line(i + 1);
            const std::optional<double> upperScore = ScoreOf(LastField(upper));
            const std::optional<double> lowerScore = ScoreOf(LastField(lower));
            if (upperScore && lowerScore && X87LessDouble(&*lowerScore, &*upperScore)
                && SecondField(upper) == SecondField(lower)) {
                report.Exchange(i, i + 1);
                exchanged = true;
            }
        }
    } while (exchanged);
}

} // namespace oracle

// Random reports of every kind of line the program writes and of what a user may type: few
// names and scores, so that equal fields and equal scores are common.
class ReportMaker {
public:
    explicit ReportMaker(unsigned seed) : random_(seed) {}

    QStringList Report(int length)
    {
        QStringList lines;
        for (int i = 0; i < length; ++i)
            lines.append(Line());
        return lines;
    }

private:
    QString Pick(std::initializer_list<const char*> texts)
    {
        std::uniform_int_distribution<std::size_t> index(0, texts.size() - 1);
        return QString::fromLatin1(texts.begin()[index(random_)]);
    }

    QString Score()
    {
        if (std::uniform_int_distribution<int>(0, 5)(random_) > 0)
            return QString::number(std::uniform_int_distribution<int>(-2, 12)(random_));
        // Texts that convert to odd numbers, and texts that do not convert.
        return Pick({"1E400", "-1E400", "-0", "0", " 7 ", "2.5", "2,5", "1e1", "0x10", "", "abc", "1E", "Passed", "999",
            "NaN", "INF", "+3", "--3", "4.", ".5", "-", "007", "123456789012345", "9007199254740993", "-12345678901234567"});
    }

    QString Line()
    {
        const QString name = Pick({"A", "B", "C", "TruncSingleRTL"});
        switch (std::uniform_int_distribution<int>(0, 9)(random_)) {
        case 0:
        case 1:
            return name + u'\t' + Pick({"Passed", "Failed"});
        case 2:
            return name + QStringLiteral("\tFailed\t999");
        case 3:
            return name + u'\t' + Pick({"Other", "extended", "", "Failed"}) + u'\t' + Score();
        case 4:
            return Pick({"typed text", "", "\t", "a\tb\t", "\tSingle\t3", "x\tDouble\t1\t2"});
        default:
            return name + u'\t' + Pick({"Extended", "Double", "Single"}) + u'\t' + Score();
        }
    }

    std::mt19937 random_;
};

// Runs one pass on two copies of the report, the oracle on one, and compares.
template <class Pass, class OraclePass>
void ExpectSameAsOracle(const QStringList& report, Pass pass, OraclePass oraclePass, const char* what)
{
    RecordingList fast(report);
    RecordingList slow(report);
    pass(fast);
    oraclePass(slow);
    ASSERT_EQ(fast.Lines(), slow.Lines()) << what << " on\n" << report.join(u'\n').toStdString();
    ASSERT_EQ(fast.Exchanges(), slow.Exchanges()) << what << " on\n" << report.join(u'\n').toStdString();
}

void ExpectBothPassesAsOracle(const QStringList& report)
{
    ExpectSameAsOracle(report, SortReportByType, oracle::SortReportByType, "by type");
    ExpectSameAsOracle(report, SortReportByScore, oracle::SortReportByScore, "by score");
    // As "Benchmark All" runs them: the score pass on what the type pass left.
    RecordingList typed(report);
    SortReportByType(typed);
    ExpectSameAsOracle(typed.Lines(), SortReportByScore, oracle::SortReportByScore, "by score after by type");
}

TEST(ReportOrderingOracle, RandomReportsGetTheSameExchangesInTheSameOrderAsThePairByPairPasses)
{
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        ReportMaker maker(seed);
        ExpectBothPassesAsOracle(maker.Report(static_cast<int>(seed % 41)));
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(ReportOrderingOracle, AnOrderedReportWithOneLineAppendedGetsTheSameExchanges)
{
    // The case the passes meet after every candidate: everything above the new line in order.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        ReportMaker maker(seed);
        RecordingList ordered(maker.Report(150));
        SortReportByType(ordered);
        SortReportByScore(ordered);
        QStringList report = ordered.Lines();
        report.append(maker.Report(1));
        ExpectBothPassesAsOracle(report);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(ReportOrderingOracle, TheDecimalSeparatorOfTheLocaleGivesTheSameExchanges)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (unsigned seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        ExpectBothPassesAsOracle(ReportMaker(seed).Report(30));
    }
    QLocale::setDefault(previous);
}

// The document path: the passes on the report model against the pair-by-pair passes exchanging
// the model's lines one at a time, as the model did before it took a pass's exchanges at once.
void FillWithNotes(ReportModel& model, const QStringList& lines, unsigned seed)
{
    model.Clear();
    for (int i = 0; i < lines.size(); ++i) {
        model.Append(lines[i]);
        if ((i * 7 + seed) % 3 == 0)
            model.SetLineNote(i, QStringLiteral("note %1").arg(i));
    }
}

// The lines as one text, to read in a failure.
std::string Text(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// One text line per report line, its note in brackets.
std::string LinesWithNotes(const ReportModel& model)
{
    QStringList lines;
    for (int i = 0; i < model.Count(); ++i)
        lines.append(model.Line(i) + QStringLiteral(" [") + model.LineNote(i) + u']');
    return lines.join(u'\n').toStdString();
}

void ExpectDocumentAsOracle(const QStringList& report, unsigned seed)
{
    ReportModel fast;
    ReportModel slow;
    FillWithNotes(fast, report, seed);
    FillWithNotes(slow, report, seed);
    const auto both = [&](const char* what, void (*pass)(ReportLineList&), void (*oraclePass)(ReportLineList&)) {
        pass(fast);
        oraclePass(slow);
        ASSERT_EQ(LinesWithNotes(fast), LinesWithNotes(slow)) << what << " on\n" << report.join(u'\n').toStdString();
        EXPECT_EQ(fast.Document().isUndoAvailable(), slow.Document().isUndoAvailable()) << what;
        EXPECT_FALSE(fast.Document().isRedoAvailable()) << what;
    };
    both("by type", SortReportByType, oracle::SortReportByType);
    both("by score after by type", SortReportByScore, oracle::SortReportByScore);
}

TEST(ReportOrderingOracle, OnTheReportModelLinesAndNotesEndAsWithOneExchangeAtATime)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        ReportMaker maker(seed);
        ExpectDocumentAsOracle(maker.Report(static_cast<int>(seed % 41)), seed);
        if (testing::Test::HasFatalFailure())
            return;
    }
    // An ordered report with one line appended, the case of every candidate in "Benchmark All".
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        ReportMaker maker(seed);
        RecordingList ordered(maker.Report(120));
        SortReportByType(ordered);
        SortReportByScore(ordered);
        ExpectDocumentAsOracle(ordered.Lines() + maker.Report(1), seed);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// A report as "Benchmark All" leaves it, each line named apart, and one Extended line appended
// that climbs over every Double and Single line and then within its type.
QStringList ClimbingReport()
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines.append(QStringLiteral("E%1\tExtended\t%2").arg(i).arg(10 + i));
    for (int i = 0; i < 20; ++i)
        lines.append(QStringLiteral("D%1\tDouble\t%2").arg(i).arg(10 + i));
    for (int i = 0; i < 20; ++i)
        lines.append(QStringLiteral("S%1\tSingle\t%2").arg(i).arg(10 + i));
    lines.append(QStringLiteral("F\tFailed\t999"));
    lines.append(QStringLiteral("new\tExtended\t15"));
    return lines;
}

TEST(ReportOrderingOracle, OnTheReportModelEachPassIsOneEditThatOneUndoTakesBack)
{
    ReportModel model;
    const QStringList before = ClimbingReport();
    for (const QString& line : before)
        model.Append(line);
    QTextDocument& document = model.Document();
    // What the view hears of: each change takes out or puts in one line and its break, so it
    // lays out only the lines that move. A document tells of changes once it has a layout.
    document.documentLayout();
    std::vector<std::pair<int, int>> changes;
    QObject::connect(&document, &QTextDocument::contentsChange,
        [&changes](int, int removed, int added) { changes.emplace_back(removed, added); });
    const int moved = static_cast<int>(before.last().size()) + 1;

    SortReportByType(model);
    const QStringList typed = model.Lines();
    RecordingList expected(before);
    oracle::SortReportByType(expected);
    ASSERT_EQ(Text(typed), Text(expected.Lines()));
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{moved, 0}, {0, moved}}));

    document.undo();
    EXPECT_EQ(Text(model.Lines()), Text(before));
    document.redo();
    EXPECT_EQ(Text(model.Lines()), Text(typed));

    SortReportByScore(model);
    oracle::SortReportByScore(expected);
    ASSERT_EQ(Text(model.Lines()), Text(expected.Lines()));
    document.undo();
    EXPECT_EQ(Text(model.Lines()), Text(typed));
}

TEST(ReportOrderingOracle, OnTheReportModelACursorInALineThatStaysStaysInIt)
{
    ReportModel model;
    for (const QString& line : ClimbingReport())
        model.Append(line);
    QTextDocument& document = model.Document();
    // Above the climb, inside the lines it climbs over, and inside the Extended lines it passes.
    struct Placed {
        QString line;
        int column;
        QTextCursor cursor;
    };
    std::vector<Placed> placed;
    for (int row : {3, 30, 50, 18}) {
        const QTextBlock block = document.findBlockByNumber(row);
        QTextCursor cursor(&document);
        cursor.setPosition(block.position() + 2);
        placed.push_back({block.text(), 2, cursor});
    }
    SortReportByType(model);
    SortReportByScore(model);
    ASSERT_EQ(model.Line(6), QStringLiteral("new\tExtended\t15"));
    for (const Placed& p : placed) {
        EXPECT_EQ(p.cursor.block().text(), p.line);
        EXPECT_EQ(p.cursor.positionInBlock(), p.column) << p.line.toStdString();
    }
}

} // namespace
