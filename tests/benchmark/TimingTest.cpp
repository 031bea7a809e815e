// The timing engine: what it returns for each class of input, that the inputs it hands a routine
// stay in their class, that the order follows the seed, and that a slower routine reads slower.
// How close the figures come to the cycles is timing_measure_bench's to show.

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <vector>

#include "benchmark/Statistics.h"
#include "benchmark/Timing.h"
#include "candidates/Catalogue.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"

using namespace trunc32;

extern "C" {
std::int32_t TimingPlainDouble(double x);
std::int32_t TimingSlowerDouble(double x);
}

namespace {

// Short runs: the tests look at the shape, not at the figures' noise.
TimingOptions Quick(std::uint64_t seed = 1)
{
    // One measure under these options makes 3 * 64 * 2 = 384 counted calls, and the tests below
    // work out their expected counts from these same three numbers, so a change here has to be
    // carried into them.
    TimingOptions options;
    options.repetitions = 3;
    options.inputs = 64;
    options.passes = 2;
    options.seed = seed;
    return options;
}

// Every input a recorder was handed, in order; its result's low bit varies, so the chains flip.
std::vector<double> SeenDoubles;
std::vector<float> SeenSingles;

// Keeps bits 7 to 38 of the representation, so the result's low bit is bit 7 of the input's
// mantissa. The vector it appends to is a global without a lock, and its order is the order of the
// calls.
std::int32_t RecordDouble(double x)
{
    SeenDoubles.push_back(x);
    return static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(x) >> 7);
}

// The shift leaves bits 5 to 31, so the result is never negative and its low bit is bit 5 of the
// mantissa.
std::int32_t RecordSingle(float x)
{
    SeenSingles.push_back(x);
    return static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(x) >> 5);
}

// The class a test gives an input, by its own reading of the classes' descriptions.
TimingClass ClassOfValue(double x)
{
    // NaN has to be picked out first: each comparison with it is false, so the negated range test
    // below would call it Refused.
    if (std::isnan(x))
        return TimingClass::NaN;
    // The range is tested on the truncated value. -2147483648.5 truncates to -2147483648 and is in
    // range, 2147483647.5 truncates to 2147483647 and is too, while 2147483648.0 and both
    // infinities are refused.
    if (!(std::trunc(x) >= -2147483648.0 && std::trunc(x) < 2147483648.0))
        return TimingClass::Refused;
    // Comes before the test for whole numbers, so a whole number above 2147481600 in magnitude
    // counts as NearBound; 2147481600 itself is still an integer of the ordinary class.
    if (std::fabs(x) > 2147483648.0 - 2048)
        return TimingClass::NearBound;
    return std::trunc(x) == x ? TimingClass::Integers : TimingClass::Fractions;
}

// Runs one routine of each of two types through the whole engine and compares the classes, counts
// and figures with a table in the same order as the routines. The control word and MXCSR are read
// before the run and again after it, since the engine masks the invalid exception for some classes
// and must put the thread's state back.
TEST(Timing, EveryClassOfTheTypeInOrderWithTheRefusedOnesMaskedAndTheThreadsStateKept)
{
    const std::uint16_t word = Get8087CW();
    const std::uint32_t mxcsr = _mm_getcsr();
    const TimedRoutine routines[] = {{"Trunc32ExtendedGYB", Candidates().Of(InputType::Extended).front().routine},
        {"Trunc32DoubleRVN1", Candidates().Of(InputType::Double).front().routine}};
    const std::vector<TimingResult> results = TimeRoutines(routines, Quick());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Get8087CW(), word);
    EXPECT_EQ(_mm_getcsr(), mxcsr);
    const struct {
        InputType type;
        std::vector<TimingClass> classes;
    } expected[] = {
        {InputType::Extended, {TimingClass::Integers, TimingClass::Fractions, TimingClass::NearBound, TimingClass::Refused,
            TimingClass::NaN, TimingClass::Unsupported}},
        {InputType::Double, {TimingClass::Integers, TimingClass::Fractions, TimingClass::NearBound, TimingClass::Refused, TimingClass::NaN}},
    };
    // Results come back in the order of the routines, so one index serves results, routines and
    // expected; the asserted size above keeps it in bounds.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TimingResult& r = results[i];
        EXPECT_EQ(r.candidate, routines[i].name);
        EXPECT_EQ(r.type, expected[i].type);
        ASSERT_EQ(r.classes.size(), expected[i].classes.size()) << r.candidate;
        for (std::size_t k = 0; k < r.classes.size(); ++k) {
            const ClassTiming& c = r.classes[k];
            const std::string where = r.candidate + " " + std::string(TimingClassRowOf(c.timingClass).name);
            EXPECT_EQ(c.timingClass, expected[i].classes[k]) << where;
            EXPECT_EQ(c.invalidMasked, TimingClassRowOf(c.timingClass).refused) << where;
            // 384 calls: the untimed repetition, which the recorders in the next test do see, is
            // not part of this count.
            EXPECT_EQ(c.calls, 3u * 64 * 2) << where;
            EXPECT_GT(c.throughput.cycles, 0) << where;
            EXPECT_GT(c.throughput.ns, 0) << where;
            // A reported figure must lie within the spread of its own repetitions, whatever the
            // noise.
            EXPECT_LE(c.latency.spread.min, c.latency.cycles) << where;
            EXPECT_LE(c.latency.cycles, c.latency.spread.max) << where;
            EXPECT_LE(c.throughput.spread.lowerQuartile, c.throughput.spread.upperQuartile) << where;
        }
        EXPECT_GT(r.harness.latencyCycles, 0);
        EXPECT_GT(r.harness.throughputCycles, 0);
        EXPECT_GT(r.clock.cyclesPerNs, 0.1);
        EXPECT_GT(r.clock.ticksPerNs, 0.1);
        EXPECT_EQ(r.clock.repetitions, 3);
    }
}

// Lets recorders stand in for routines and sorts each input they saw back into a class. Because
// the classes get equal numbers of calls, a stray input leaves one count short and another too
// high.
TEST(Timing, TheInputsOfEachClassAndTheChainsStepsStayInTheClass)
{
    // The recorders' vectors are globals that another test may have filled, so they are emptied
    // before the run.
    SeenDoubles.clear();
    SeenSingles.clear();
    const TimedRoutine routines[] = {{"RecordDouble", &RecordDouble}, {"RecordSingle", &RecordSingle}};
    TimeRoutines(routines, Quick());
    // Indexed by the enumerator's value, with one counter for each class the engine knows.
    std::vector<std::size_t> seen(TimingClasses().size());
    for (const double x : SeenDoubles)
        ++seen[static_cast<std::size_t>(ClassOfValue(x))];
    for (const float x : SeenSingles)
        ++seen[static_cast<std::size_t>(ClassOfValue(static_cast<double>(x)))];
    // Each class's measures make the same calls, untimed repetition included: an input out of
    // its class moves a call from one count to another.
    const std::size_t perClass = 2 * (1 + 3) * 2 * 64 * 2;   // routines, repetitions, measures, inputs, passes
    // Both recorders' calls go into the same counters, so each class of Double must reach the
    // joint total of 2048.
    for (const TimingClassRow& row : TimingClassesOf(InputType::Double))
        EXPECT_EQ(seen[static_cast<std::size_t>(row.timingClass)], perClass) << row.name;
}

TEST(Timing, TheSameSeedRepeatsTheOrderOfTheMeasuresAndAnotherChangesIt)
{
    const TimedRoutine routines[] = {{"RecordDouble", &RecordDouble}};
    // Reduces a run to its sequence of classes: consecutive inputs of one class become one entry,
    // so two neighbouring measures of the same class show as one.
    const auto order = [&](std::uint64_t seed) {
        SeenDoubles.clear();
        TimeRoutines(routines, Quick(seed));
        std::vector<TimingClass> classes;
        for (const double x : SeenDoubles)
            if (classes.empty() || classes.back() != ClassOfValue(x))
                classes.push_back(ClassOfValue(x));
        return classes;
    };
    // The seeds are fixed, so the inequality compares the same two orders on each run.
    const std::vector<TimingClass> first = order(11);
    EXPECT_EQ(order(11), first);
    EXPECT_NE(order(12), first);
}

// The margin of 16 is half of the 32 added cycles, which leaves room for noise in both figures.
TEST(Timing, ARoutineWithThirtyTwoMoreCyclesOnItsResultsPathHasTheLargerLatency)
{
    const TimedRoutine routines[] = {{"TimingPlainDouble", &TimingPlainDouble}, {"TimingSlowerDouble", &TimingSlowerDouble}};
    // Only the seed is set and the other options keep their defaults, because here the figures
    // themselves are compared.
    TimingOptions options;
    options.seed = 5;
    const std::vector<TimingResult> results = TimeRoutines(routines, options);
    // Both routines take a Double, so index k names the same class in both results.
    for (std::size_t k = 0; k < results[0].classes.size(); ++k)
        EXPECT_GT(results[1].classes[k].latency.cycles, results[0].classes[k].latency.cycles + 16)
            << TimingClassRowOf(results[0].classes[k].timingClass).name;
}

// The expected values put a quartile at position p * (n - 1) of the sorted values. For 1, 2, 3, 4
// the lower one is at 0.75, giving 1.75, and the upper at 2.25, giving 3.25; with five values the
// positions are whole. No values give zeros, and the input need not be sorted.
TEST(Statistics, QuartilesInterpolateBetweenNeighbours)
{
    const struct {
        std::vector<double> values;
        Quartiles expected;
    } cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{7}, {7, 7, 7, 7, 7}},
        {{4, 1, 3, 2}, {1, 1.75, 2.5, 3.25, 4}},
        {{5, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        const Quartiles q = QuartilesOf(c.values);
        EXPECT_DOUBLE_EQ(q.min, c.expected.min);
        EXPECT_DOUBLE_EQ(q.lowerQuartile, c.expected.lowerQuartile);
        EXPECT_DOUBLE_EQ(q.median, c.expected.median);
        EXPECT_DOUBLE_EQ(q.upperQuartile, c.expected.upperQuartile);
        EXPECT_DOUBLE_EQ(q.max, c.expected.max);
    }
}

} // namespace
