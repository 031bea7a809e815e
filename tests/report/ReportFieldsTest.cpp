#include <gtest/gtest.h>

#include "report/ReportFields.h"
#include "report/ReportLines.h"

using namespace trunc32;

namespace {

// Report lines are written with '|' for a tab here, so the tables stay readable.
QString Tabbed(const char* text)
{
    return QString::fromUtf8(text).replace(u'|', u'\t');
}

struct NthCase {
    const char* line;
    int n;
    int expected;
};

TEST(NthCharPos, GivesTheNthTabOrMinusOneWhenAnOccurrenceEndsTheLineOrThereAreTooFew)
{
    const NthCase cases[] = {
        {"a|b|c", 2, 4},    // the second tab
        {"a|b|", 2, -1},    // the second tab is the last character
        {"|b", 1, 1},       // a tab on the first position
        {"a|", 1, -1},      // the first tab is the last character
        {"a|b|c", 1, 2},
        {"a|", 2, -1},      // an occurrence at the end ends the scan before the count is reached
        {"a|b", 2, -1},     // fewer than N occurrences, none at the end
        {"abc", 1, -1},     // no occurrence at all
        {"", 1, -1},        // the empty line
        {"||x", 2, 2},
        {"|", 1, -1},       // first and last character at once
    };
    for (const NthCase& c : cases)
        EXPECT_EQ(NthCharPos(Tabbed(c.line), u'\t', c.n), c.expected) << c.line << " N=" << c.n;
}

struct FieldCase {
    const char* line;
    const char* second;
    const char* last;
};

TEST(ReportFields, SecondFieldIsEmptyWhenTheSecondTabIsMissingAndATablessLineIsItsOwnLastField)
{
    const FieldCase cases[] = {
        {"Trunc32DoubleRVN1|Double|17", "Double", "17"},
        {"Trunc32DoubleRVN1|Failed|999", "Failed", "999"},
        {"Trunc32DoubleRVN1|Failed", "", "Failed"},   // a validation line: the computed length is negative
        {"Trunc32DoubleRVN1|Passed", "", "Passed"},
        {"a|Extended|", "", ""},                     // the second tab on the last character
        {"a||3", "", "3"},
        {"just text", "", "just text"},
        {"", "", ""},
        {"a|b|c|d", "b", "d"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(SecondField(Tabbed(c.line)), QString::fromUtf8(c.second)) << c.line;
        EXPECT_EQ(LastField(Tabbed(c.line)), QString::fromUtf8(c.last)) << c.line;
    }
}

TEST(ScoreText, RoundsHalvesAwayFromZeroWithAMinusSignOnlyForNegativeResults)
{
    const struct {
        double score;
        const char* text;
    } cases[] = {
        {0.0, "0"}, {-0.0, "0"}, {0.4999, "0"}, {-0.4, "0"}, {-0.5, "-1"}, {0.5, "1"},
        {1.5, "2"}, {2.5, "3"}, {-2.5, "-3"}, {17.49, "17"}, {2591999.5, "2592000"}, {1234567.0, "1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreText(c.score), QString::fromLatin1(c.text)) << c.score;
}

TEST(ReportLines, FieldsAreSeparatedBySingleTabs)
{
    EXPECT_EQ(ValidationLine("Trunc32SingleRVN1", true), Tabbed("Trunc32SingleRVN1|Passed"));
    EXPECT_EQ(ValidationLine("Trunc32SingleRVN1", false), Tabbed("Trunc32SingleRVN1|Failed"));
    EXPECT_EQ(CandidateBenchmarkLine("Trunc32DoubleRVNSSE2_2", "Double", "42"), Tabbed("Trunc32DoubleRVNSSE2_2|Double|42"));
    EXPECT_EQ(FailedBenchmarkLine("Trunc32DoubleRVNSSE2_2"), Tabbed("Trunc32DoubleRVNSSE2_2|Failed|999"));
    EXPECT_EQ(ReferenceBenchmarkLine("TruncSingleRTL", "Single", "7"), Tabbed("TruncSingleRTL|Single|7"));
}

} // namespace
