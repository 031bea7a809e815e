// Statistics over scripted rounds: spread, ratio to the reference, warnings, and the U test
// against SciPy's figures.

#include <gtest/gtest.h>

#include "benchmark/BenchmarkStatistics.h"
#include "benchmark/Statistics.h"
#include "tests/results/ScriptedRuns.h"

using namespace trunc32;

namespace {

// Returns a reference into the caller's vector, so the vector must be a named object that outlives
// it. The first match wins, which is enough while a candidate has one setting. A missing name
// throws, which fails the test with the name in its text.
const CandidateSummary& Named(const std::vector<CandidateSummary>& summaries, const QString& name)
{
    for (const CandidateSummary& s : summaries)
        if (s.candidate == name)
            return s;
    throw std::runtime_error("no summary of " + name.toStdString());
}

TEST(Statistics, SpreadOfScriptedRounds)
{
    const auto summaries = Summarise(ScriptedRecord({{"A", InputType::Double, false, {5, 3, 4, 10}}}).runs);
    // ASSERT rather than EXPECT, as the next line indexes the first summary.
    ASSERT_EQ(summaries.size(), 1u);
    const CandidateSummary& a = summaries[0];
    EXPECT_EQ(a.runs.size(), 4u);
    EXPECT_DOUBLE_EQ(a.nsPerStep.median, 4.5);
    EXPECT_DOUBLE_EQ(a.nsPerStep.min, 3);
    EXPECT_DOUBLE_EQ(a.nsPerStep.max, 10);
    EXPECT_DOUBLE_EQ(a.nsPerStep.mean, 5.5);
    EXPECT_NEAR(a.nsPerStep.stddev, std::sqrt(29.0 / 3), 1e-9);   // (0.25 + 6.25 + 2.25 + 20.25) / 3
    // A score is a constant times the seconds, and the constant cancels when the deviation is
    // divided by the mean: about 3.11 / 5.5 = 0.565 for either.
    EXPECT_NEAR(a.score.cv, std::sqrt(29.0 / 3) / 5.5, 1e-9);      // scores follow the times
    EXPECT_NEAR(a.cpuNsPerStep.median, 4.5 * 0.99, 1e-9);
    EXPECT_FALSE(a.ratioToReference);
}

TEST(Statistics, MedianOfOddEvenUnsortedAndNoFigures)
{
    const struct {
        std::vector<double> values;
        double median;
    } cases[] = {
        {{7}, 7},
        {{3, 1, 2}, 2},            // unsorted, odd: the middle one
        {{4, 1, 3, 2}, 2.5},       // even: the mean of the two middle ones
        {{10, -1, 10, 0, 9}, 9},   // a repeated figure
        {{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Median(c.values), c.median) << c.values.size() << " figures";
        EXPECT_DOUBLE_EQ(SpreadOf(c.values).median, c.median);
    }
}

TEST(Statistics, SpreadOfOneFigureHasNoDeviationAndOfNoneIsAllZero)
{
    // With one figure the n - 1 divisor would be 0, so the deviation must come out as 0 and not as
    // NaN, which would compare unequal here.
    const Spread one = SpreadOf({-3});
    EXPECT_EQ(std::vector<double>({one.median, one.min, one.max, one.mean, one.stddev, one.cv}),
        std::vector<double>({-3, -3, -3, -3, 0, 0}));
    const Spread none = SpreadOf({});
    // Parentheses make six zeros; braces would make a vector of the two figures 6 and 0.
    EXPECT_EQ(std::vector<double>({none.median, none.min, none.max, none.mean, none.stddev, none.cv}), std::vector<double>(6, 0));
}

TEST(Statistics, RatioIsTheMedianOfSameRoundRatiosToTheTypesReference)
{
    // Round ratios 2/1, 3/2, 12/3: median 2. The ratio of medians (3/2) would differ.
    const auto summaries = Summarise(ScriptedRecord({{"Ref", InputType::Double, true, {1, 2, 3}},
        {"A", InputType::Double, false, {2, 3, 12}}, {"S", InputType::Single, false, {9, 9, 9}}}).runs);
    EXPECT_DOUBLE_EQ(*Named(summaries, "A").ratioToReference, 2.0);
    // The reference is measured against itself, so its ratio is 1 in each round.
    EXPECT_DOUBLE_EQ(*Named(summaries, "Ref").ratioToReference, 1.0);
    // S is the only Single candidate and no Single reference ran, so its ratio stays empty
    // although a Double reference is in the same record.
    EXPECT_FALSE(Named(summaries, "S").ratioToReference) << "another type's reference is never used";
}

TEST(Statistics, SettingsAreNeverPooled)
{
    RunRecord record = ScriptedRecord({{"A", InputType::Double, false, {1, 1, 1, 1}}});
    // A named record, because the begin and end iterators passed to insert must come from the same
    // vector.
    const RunRecord other = ScriptedRecord({{"A", InputType::Double, false, {2, 2, 2, 2}}}, {"Double", "rmUp"});
    record.runs.insert(record.runs.end(), other.runs.begin(), other.runs.end());
    const auto summaries = Summarise(record.runs);
    // Same name, type and round numbers, but another setting: pooled, the eight runs would give
    // one summary with a median of 1.5.
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(RunName(summaries[1].candidate, summaries[1].setting), "A/Double/rmUp");
    EXPECT_DOUBLE_EQ(summaries[1].nsPerStep.median, 2);
}

TEST(Statistics, WarningsForNoiseAColdFirstRoundAndTooFewRounds)
{
    // Each list is chosen to set off its own rule alone. The cold list has a coefficient of
    // variation of about 4.4 %, just under the limit for noise; the noisy one has about 15 %, but
    // its first round, 10, is not the slowest.
    const struct {
        const char* rule;
        std::vector<double> rounds;
        std::vector<const char*> expected;   // a piece of each warning, in order
    } cases[] = {
        {"steady, enough rounds", {10, 10.1, 9.9, 10, 10.2}, {}},
        {"noisy", {10, 12, 8, 10.5, 9}, {"coefficient of variation above 5 %"}},
        {"a cold first round", {11, 10, 10.1, 9.9, 10}, {"the first timed round (11.0 ns per step) is slower"}},
        {"three rounds", {10, 10, 10}, {"3 repetition(s) are too few"}},
        {"one round: no spread, too few", {10}, {"1 repetition(s) are too few"}},
    };
    for (const auto& c : cases) {
        const QStringList warnings = RunWarnings(Summarise(ScriptedRecord({{"A", InputType::Single, false, c.rounds}}).runs));
        // The exact count catches a surplus warning as well as a lacking one, and stops the test
        // before the loop indexes past the end.
        ASSERT_EQ(warnings.size(), static_cast<qsizetype>(c.expected.size())) << c.rule << ": " << warnings.join(" | ").toStdString();
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(warnings[i].contains(QLatin1String(c.expected[i]))) << c.rule << ": " << warnings[i].toStdString();
    }
}

// Cold only when the first round is slower than every other and than their median beyond both
// 3 MAD and 5 %: a fast first round, or one the noise explains, is not.
TEST(Statistics, AFirstRoundIsColdOnlyWhenSlowerThanTheOthersBeyondTheirSpread)
{
    // In the wide case the others (10, 11.5, 8.5, 10) have median 10 and MAD 0.75, so 3 MAD is
    // 2.25 and an excess of 2 stays within it. In the 5 % case the MAD is 0.025: an excess of 0.4
    // is far beyond 0.075 but below 0.5. Equal others have MAD 0, which leaves the 5 % rule to
    // decide.
    const struct {
        const char* rule;
        std::vector<double> ns;
        bool cold;
    } cases[] = {
        {"slower by 10 %, tight others", {11, 10, 10.1, 9.9, 10}, true},
        {"three rounds, equal others", {10.6, 10, 10}, true},
        {"faster by 10 %", {9, 10, 10.1, 9.9, 10}, false},
        {"beyond 3 MAD but within 5 %", {10.4, 10, 10.05, 9.95, 10}, false},
        {"beyond 5 % but within 3 MAD of wide others", {12, 10, 11.5, 8.5, 10}, false},
        {"beyond both, yet another round as slow", {11, 10, 11.5, 10, 10}, false},
        {"two rounds are too few", {20, 10}, false},
    };
    for (const auto& c : cases) {
        const std::optional<double> median = ColdFirstRound(c.ns);
        EXPECT_EQ(median.has_value(), c.cold) << c.rule;
        if (median) {
            // The value returned is the median of the rounds after the first, which the braces
            // build as a vector from an iterator pair. The first round must not enter its own
            // yardstick.
            EXPECT_DOUBLE_EQ(*median, Median({c.ns.begin() + 1, c.ns.end()})) << c.rule;
        }
    }
}

TEST(Statistics, ThreeSignificantDigits)
{
    // Leading zeros do not count as digits, and a whole part longer than three digits is kept in
    // full: 1234, neither 1230 nor an exponent.
    const std::pair<double, const char*> cases[] = {{7.5234, "7.52"}, {12.345, "12.3"}, {104.4, "104"}, {1234.4, "1234"}, {0.01234, "0.0123"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ThreeDigits(value), text) << value;
}

TEST(Statistics, MannWhitneyMatchesSciPy)
{
    // scipy.stats.mannwhitneyu(a, b).pvalue (two-sided; exact without ties, else asymptotic).
    const struct {
        // Fully separated groups of five give 2 of the 252 possible splits, 2 / 252 = 0.0079; the
        // second case has U = 2 and gives 8 / 252. The third has ties and uses the normal
        // approximation. So does the last, with ten figures a side: U = 21 against a mean of 50
        // and a deviation of 13.23, less 0.5 for continuity, gives z = 2.154 and p = 0.0312.
        std::vector<double> a, b;
        double p;
    } cases[] = {
        {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 0.007936507936507936},
        {{1, 2, 3, 4, 5}, {3.5, 6, 7, 8, 9}, 0.031746031746031744},
        {{1, 2, 2, 4, 5}, {3, 6, 7, 7, 9}, 0.0355788332395941},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5}, 0.031209012771740218},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(MannWhitneyP(c.a, c.b), c.p, 1e-12);
        EXPECT_NEAR(MannWhitneyP(c.b, c.a), c.p, 1e-12) << "two-sided";
    }
}

} // namespace
