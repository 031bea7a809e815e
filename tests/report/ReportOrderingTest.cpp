/*
 * Runs the two report sorts on small hand-written reports and compares the whole resulting order.
 * Tables of cases give the lines before and after with '|' for a tab; the fixture fills one report
 * model from them, the test runs a single pass, and the model's lines are read back. The type pass
 * and the score pass are checked apart, so the input of a score case need not be ordered by type.
 * The last test changes the process-wide default locale and puts it back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <vector>

#include "fpcontrol/Exception.h"
#include "report/ReportOrdering.h"
#include "session/ReportModel.h"

using namespace trunc32;

namespace {

// Lines are written with '|' for a tab.
using Lines = std::vector<const char*>;

// Both the input and the expected lines pass through here, so a case cannot hold a literal '|'.
QStringList Tabbed(const Lines& lines)
{
    QStringList tabbed;
    for (const char* line : lines)
        tabbed.append(QString::fromUtf8(line).replace(u'|', u'\t'));
    return tabbed;
}

class ReportOrdering : public testing::Test {
protected:
    void Fill(const Lines& lines)
    {
        // The cases of a table share one model, so the lines of the case before must go first.
        report.Clear();
        for (const QString& line : Tabbed(lines))
            report.Append(line);
    }
    QStringList Report() const { return report.Lines(); }

    ReportModel report;
};

struct OrderingCase {
    const char* rule;
    Lines before;
    Lines after;
};

// The expected orders follow from comparing neighbours, not from a full sort. In Single, Other,
// Extended neither neighbouring pair is out of order, so the Extended line stays at the bottom,
// although it would climb over the Single line if they touched.
TEST_F(ReportOrdering, ByTypePutsExtendedDoubleSingleInOrderAndSinksFailedLines)
{
    const OrderingCase cases[] = {
        {"worked example", {"A|Extended|30", "B|Double|10", "C|Failed|999", "D|Extended|20", "E|Single|5"},
            {"A|Extended|30", "D|Extended|20", "B|Double|10", "E|Single|5", "C|Failed|999"}},
        {"no line", {}, {}},
        {"one line", {"C|Failed|999"}, {"C|Failed|999"}},
        {"reverse order", {"S|Single|1", "D|Double|2", "E|Extended|3"}, {"E|Extended|3", "D|Double|2", "S|Single|1"}},
        {"equal types keep their order", {"B|Double|9", "A|Double|1", "C|Double|5"}, {"B|Double|9", "A|Double|1", "C|Double|5"}},
        {"another second field holds the types apart", {"S|Single|1", "X|Other|2", "E|Extended|3"},
            {"S|Single|1", "X|Other|2", "E|Extended|3"}},
        {"type words compare case-sensitively", {"S|Single|1", "e|extended|2"}, {"S|Single|1", "e|extended|2"}},
        {"a failed line sinks below any other field", {"F|Failed|999", "X|Other|2", "D|Double|1"},
            {"X|Other|2", "D|Double|1", "F|Failed|999"}},
        {"a validation line has an empty second field and is not a failed line", {"V|Failed", "E|Extended|3", "S|Single|1"},
            {"V|Failed", "E|Extended|3", "S|Single|1"}},
        {"a validation line holds the types apart", {"S|Single|1", "V|Passed", "E|Extended|3"},
            {"S|Single|1", "V|Passed", "E|Extended|3"}},
    };
    for (const OrderingCase& c : cases) {
        Fill(c.before);
        SortReportByType(report);
        EXPECT_EQ(Report(), Tabbed(c.after)) << c.rule;
    }
}

// Neighbours change places when their second fields are equal and the upper score is greater. For
// 40 30 20 10, going down the pairs gives 30 20 10 40, then 20 10 30 40, then 10 20 30 40. 1E400
// becomes infinity as a double and so ends below 1E300.
TEST_F(ReportOrdering, ByScoreAscendsWithinRunsOfTheSameSecondFieldOnly)
{
    const OrderingCase cases[] = {
        {"worked example", {"A|Extended|30", "D|Extended|20", "B|Double|10", "E|Single|5", "C|Failed|999"},
            {"D|Extended|20", "A|Extended|30", "B|Double|10", "E|Single|5", "C|Failed|999"}},
        {"no line", {}, {}},
        {"one line", {"V|Passed"}, {"V|Passed"}},
        {"several passes", {"A|Double|40", "B|Double|30", "C|Double|20", "D|Double|10"},
            {"D|Double|10", "C|Double|20", "B|Double|30", "A|Double|40"}},
        {"equal scores keep their order", {"B|Double|5", "A|Double|5", "C|Double|1"}, {"C|Double|1", "B|Double|5", "A|Double|5"}},
        {"different types are never exchanged", {"A|Extended|30", "B|Double|10"}, {"A|Extended|30", "B|Double|10"}},
        {"a failed line stays among other fields", {"S|Single|5", "C|Failed|999", "T|Single|1"},
            {"S|Single|5", "C|Failed|999", "T|Single|1"}},
        {"numbers, not texts, are compared", {"A|Double|9", "B|Double|10", "C|Double|1E1", "D|Double|2.5"},
            {"D|Double|2.5", "A|Double|9", "B|Double|10", "C|Double|1E1"}},
        {"beyond the double range is infinity", {"A|Double|1E400", "B|Double|1E300"}, {"B|Double|1E300", "A|Double|1E400"}},
    };
    for (const OrderingCase& c : cases) {
        Fill(c.before);
        SortReportByScore(report);
        EXPECT_EQ(Report(), Tabbed(c.after)) << c.rule;
    }
}

// A line without a number is a wall: in 20, empty, 10 all three are Double, but 20 and 10 are not
// neighbours, so nothing moves.
TEST_F(ReportOrdering, ByScoreLeavesALineWithoutANumberWhereItIsAndRaisesNothing)
{
    const OrderingCase cases[] = {
        {"validation lines above and below", {"V|Passed", "B|Double|20", "A|Double|10", "W|Failed"},
            {"V|Passed", "A|Double|10", "B|Double|20", "W|Failed"}},
        {"a validation line holds two runs of one type apart", {"B|Double|20", "V|Passed", "A|Double|10"},
            {"B|Double|20", "V|Passed", "A|Double|10"}},
        {"an empty last field", {"B|Double|20", "E|Double|", "A|Double|10"}, {"B|Double|20", "E|Double|", "A|Double|10"}},
        {"a line without a tab is its own last field", {"junk text", "B|Double|20", "A|Double|10"},
            {"junk text", "A|Double|10", "B|Double|20"}},
    };
    for (const OrderingCase& c : cases) {
        Fill(c.before);
        EXPECT_NO_THROW(SortReportByScore(report)) << c.rule;
        EXPECT_EQ(Report(), Tabbed(c.after)) << c.rule;
    }
}

TEST_F(ReportOrdering, ByScoreReadsTheLocaleDecimalSeparator)
{
    // A default-constructed QLocale is a copy of the current default. It is restored at the end
    // because later tests in this process would otherwise read numbers with a German comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Fill({"A|Double|2,75", "B|Double|2,5"});
    SortReportByScore(report);
    EXPECT_EQ(Report(), Tabbed({"B|Double|2,5", "A|Double|2,75"}));
    QLocale::setDefault(previous);
}

} // namespace
