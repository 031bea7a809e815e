// The timing kernels: the sweep they time, the results they show, the errors that end them, and
// the score they make of two clock readings.

#include "tests/benchmark/BenchmarkFixture.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "benchmark/BenchmarkKernels.h"
#include "benchmark/BenchmarkSweeps.h"
#include "benchmark/IntegerDivision.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

enum class Type { Extended, Double, Single };   // in the order of InputType

// Fills the cell that the type's candidate kernel calls through, so that CountedCalls tells how
// many calls a run made. It must come before the kernel starts.
void PutCountingRoutineInSlot(Type type)
{
    switch (type) {
    case Type::Extended: Trunc32ExtendedFunction = CountingExtended; break;
    case Type::Double: Trunc32DoubleFunction = CountingDouble; break;
    case Type::Single: Trunc32SingleFunction = CountingSingle; break;
    }
}

using Kernel = double (*)(Session&);

// A kernel run as the window's benchmark commands run it: on the type's cell, the results shown.
template <class T> double RunCandidate(Session& session) { return RunCandidateKernel<T>(session.Cells().Of<T>(), session.Benchmarks().showResult); }
// Takes no cell, unlike RunCandidate: a counting routine can't be put in the reference's place, so
// the reference cases carry no step count.
template <class T> double RunReference(Session& session) { return RunReferenceKernel<T>(session.Benchmarks().showResult); }

Kernel CandidateKernel(Type type)
{
    switch (type) {
    case Type::Extended: return &RunCandidate<Extended>;
    case Type::Double: return &RunCandidate<double>;
    case Type::Single: return &RunCandidate<float>;
    }
    // Reached just for a value outside the enumeration; every named type has returned by then.
    return nullptr;
}

Kernel ReferenceKernel(Type type)
{
    switch (type) {
    case Type::Extended: return &RunReference<Extended>;
    case Type::Double: return &RunReference<double>;
    case Type::Single: return &RunReference<float>;
    }
    return nullptr;
}

// The words go into the parameterized test names, so they must stay letters, digits or
// underscores, which is what GoogleTest accepts there.
const char* TypeName(Type type)
{
    switch (type) {
    case Type::Extended: return "Extended";
    case Type::Double: return "Double";
    case Type::Single: return "Single";
    }
    return "";
}

// Whether every element of the type's set ended its sweep at 2^31 or above.
bool EverySweepReached2To31(Type type)
{
    // Serves the double and float sets alike; widening a float to double is exact, so the
    // comparison with 2^31 loses nothing. Extended is a struct, and is judged by its exponent
    // field instead: 2^31 has 0x3FFF + 31 = 0x401E, and a set sign bit would make the field 0x8000
    // or more.
    const auto atOrAbove = [](auto value) { return static_cast<double>(value) >= 2147483648.0; };
    switch (type) {
    case Type::Extended:
        // Positive, with a biased exponent of 31 or more.
        return std::all_of(ExtendedAccumulators.begin(), ExtendedAccumulators.end(),
            [](const Extended& x) { return x.signExponent >= 0x3FFF + 31 && x.signExponent < 0x8000; });
    case Type::Double: return std::all_of(DoubleAccumulators.begin(), DoubleAccumulators.end(), atOrAbove);
    case Type::Single: return std::all_of(SingleAccumulators.begin(), SingleAccumulators.end(), atOrAbove);
    }
    return false;
}

// One kernel run under a setting: the steps of each sweep (counted for a candidate) and the
// texts IEdit takes at the end, in order.
struct SweepCase {
    Type type;
    // The texts of the precision and rounding items to select; both also go into the test's name,
    // so a pair may appear once per type within a suite.
    const char* precision;
    const char* rounding;
    // Empty for the reference cases, where nothing counts the calls. CandidateSweepTest
    // dereferences it unchecked, so each of its cases must give a value.
    std::optional<std::int64_t> steps;
    QStringList resultTexts;
};

// Builds names such as "ExtendedAtSingle_rmUp" from type, precision and rounding.
std::string SweepCaseName(const testing::TestParamInfo<SweepCase>& info)
{
    return std::string(TypeName(info.param.type)) + "At" + info.param.precision + "_" + info.param.rounding;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the case when a test
// fails, in place of the struct's raw bytes.
void PrintTo(const SweepCase& sweep, std::ostream* os)
{
    *os << TypeName(sweep.type) << " at " << sweep.precision << "/" << sweep.rounding;
}

// The Extended and Double cases expect this one text, while the Single cases expect two numbers of
// opposite sign.
const QStringList MinusOne{"-1"};

// Two fixtures with the same content, because GoogleTest ties a set of cases to a fixture class:
// this one's cases need step counts, the reference's have none.
class CandidateSweepTest : public BenchmarkTest, public testing::WithParamInterface<SweepCase> {};
class ReferenceSweepTest : public BenchmarkTest, public testing::WithParamInterface<SweepCase> {};

TEST_P(CandidateSweepTest, MakesTheStepsOfTheSettingAndShowsTheLastResults)
{
    const SweepCase& sweep = GetParam();
    // The setting has to be in force before the kernel runs, since both the number of steps and
    // the last values depend on it.
    Select(sweep.precision, sweep.rounding);
    PutCountingRoutineInSlot(sweep.type);
    // Empties the field first and the list of recorded texts second, so that the list ends up
    // holding just what the kernel writes.
    recorded.resultField.clear();
    RecordResultField();

    CandidateKernel(sweep.type)(session);

    // CallsOfRun turns the steps of one sweep into the calls of a run: seven sweeps, two calls a
    // step, so 100 steps would make 1400 calls.
    EXPECT_EQ(CountedCalls, CallsOfRun(*sweep.steps));
    EXPECT_EQ(recorded.resultTexts, sweep.resultTexts);
    // Reads the accumulators the run left behind: a sweep that ended early would leave its element
    // below 2^31.
    EXPECT_TRUE(EverySweepReached2To31(sweep.type));
    // The step count the runner's statistics divide by is the one the sweep made.
    EXPECT_EQ(StepsOfRunInForce(static_cast<InputType>(sweep.type)), SweepsOfRun * *sweep.steps);
}

// Extended and Double sweeps take the Single step counts once the precision is Single. A Single
// sweep's count follows the rounding alone: under rmNearest it is the same at all three
// precisions. rmDown and rmTruncate share a count because the values grown are positive, where
// rounding down and rounding toward zero agree.
INSTANTIATE_TEST_SUITE_P(Settings, CandidateSweepTest, testing::Values(
    SweepCase{Type::Extended, "Extended", "rmNearest", NearestSteps, MinusOne},
    SweepCase{Type::Extended, "Double", "rmNearest", NearestSteps, MinusOne},
    SweepCase{Type::Double, "Extended", "rmNearest", NearestSteps, MinusOne},
    SweepCase{Type::Double, "Double", "rmNearest", NearestSteps, MinusOne},
    SweepCase{Type::Extended, "Double", "rmDown", NearestSteps, MinusOne},
    SweepCase{Type::Double, "Extended", "rmUp", NearestSteps, MinusOne},
    SweepCase{Type::Extended, "Single", "rmUp", SingleUpSteps, MinusOne},
    SweepCase{Type::Extended, "Single", "rmNearest", SingleNearestSteps, MinusOne},
    SweepCase{Type::Double, "Single", "rmNearest", SingleNearestSteps, MinusOne},
    SweepCase{Type::Single, "Single", "rmNearest", SingleNearestSteps, {"2147481216", "-2147481216"}},
    SweepCase{Type::Single, "Double", "rmNearest", SingleNearestSteps, {"2147481216", "-2147481216"}},
    SweepCase{Type::Single, "Extended", "rmNearest", SingleNearestSteps, {"2147481216", "-2147481216"}},
    SweepCase{Type::Single, "Single", "rmDown", SingleDownSteps, {"2147481600", "-2147481600"}},
    SweepCase{Type::Single, "Double", "rmTruncate", SingleDownSteps, {"2147481600", "-2147481600"}},
    SweepCase{Type::Single, "Extended", "rmUp", SingleUpSteps, {"2147478016", "-2147478016"}}),
    SweepCaseName);

// Checks the reference through its texts and final accumulators, as its calls are not counted. The
// Single case under rmUp expects the same two texts as the candidate's rmUp case.
TEST_P(ReferenceSweepTest, ShowsTheLastResultsOfTheSameSweep)
{
    const SweepCase& sweep = GetParam();
    Select(sweep.precision, sweep.rounding);
    recorded.resultField.clear();
    RecordResultField();

    ReferenceKernel(sweep.type)(session);

    EXPECT_EQ(recorded.resultTexts, sweep.resultTexts);
    EXPECT_TRUE(EverySweepReached2To31(sweep.type));
}

INSTANTIATE_TEST_SUITE_P(Settings, ReferenceSweepTest, testing::Values(
    SweepCase{Type::Extended, "Single", "rmNearest", std::nullopt, MinusOne},
    SweepCase{Type::Double, "Extended", "rmDown", std::nullopt, MinusOne},
    SweepCase{Type::Single, "Double", "rmUp", std::nullopt, {"2147478016", "-2147478016"}}),
    SweepCaseName);

TEST_F(BenchmarkTest, TheCandidateKernelReadsTheSlotAtEveryCall)
{
    Trunc32SingleFunction = SwitchesToCountingSingle;

    RunCandidate<float>(session);

    // One call short of a full run: the first call goes to the routine that was in the slot at the
    // start, and the rest must reach the counting one. A kernel that kept the first pointer would
    // miss them.
    EXPECT_EQ(CountedCalls, CallsOfRun(SingleNearestSteps) - 1);
}

// A routine that goes wrong on some value of the sweep, and the error the kernel then raises.
struct FailingRoutine {
    const char* name;
    // A lambda without captures, so that it converts to a plain function pointer. The slot it
    // fills must belong to the same type as kernel and type below.
    void (*putInSlot)();
    Kernel kernel;
    InputType type;   // whose Benchmark command runs, and whose entry is selected
    // Compared letter for letter with the error's message, so "Integer owerflow", thrown by the
    // routine itself, is told apart from "Integer overflow", raised for the quotient.
    const char* message;
};

void PrintTo(const FailingRoutine& routine, std::ostream* os) { *os << routine.name; }

class FailingRoutineTest : public BenchmarkTest, public testing::WithParamInterface<FailingRoutine> {};

// Runs the same routine twice, first through the kernel directly, where the error must come out,
// then through the Benchmark command, which must turn it into a line.
TEST_P(FailingRoutineTest, EndsTheKernelWithoutAScoreAndTheCommandWithAFailedLine)
{
    const FailingRoutine& routine = GetParam();
    routine.putInSlot();
    // Marker texts, which must survive both runs: a failed run may write neither field.
    recorded.resultField = "earlier result";
    recorded.scoreField = "earlier score";

    try {
        routine.kernel(session);
        ADD_FAILURE() << "the kernel returned a score";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), routine.message);
    }
    // The error must not leave a value on the x87 stack or a changed control word, since the
    // command below runs in the same thread and would inherit them.
    EXPECT_EQ(X87StackDepth(), 0);
    EXPECT_EQ(Get8087CW(), Default8087CW);

    // The failing routine is still in the slot and is what the command runs, though the line and
    // the events bear the selected entry's text.
    session.Benchmark(routine.type);

    const QString selected = session.SelectedText(GroupOf(routine.type));
    EXPECT_EQ(session.Report().Lines(), QStringList{selected + "\tFailed\t999"});
    EXPECT_EQ(recorded.resultField, "earlier result");
    EXPECT_EQ(recorded.scoreField, "earlier score");
    // Stops the test here if no event came, because back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, ProgressEvent::Kind::CandidateEnded);
    EXPECT_EQ(events.back().candidate, selected);
    EXPECT_EQ(events.back().detail, "Failed");
}

// The last row rests on the one 32-bit quotient that doesn't fit: -2147483648 divided by -1 is
// 2147483648, one more than the largest value.
INSTANTIATE_TEST_SUITE_P(Routines, FailingRoutineTest, testing::Values(
    FailingRoutine{"ThrowsItsOwnError", [] { Trunc32ExtendedFunction = OverflowsFrom2To20Extended; },
        &RunCandidate<Extended>, InputType::Extended, "Integer owerflow"},
    FailingRoutine{"FaultsInsideItself", [] { Trunc32SingleFunction = FaultsFrom32768Single; },
        &RunCandidate<float>, InputType::Single, "Invalid floating point operation"},
    FailingRoutine{"LeavesAFaultPendingThatFiresInTheSweep", [] { Trunc32DoubleFunction = LeavesPendingOnNegativeDouble; },
        &RunCandidate<double>, InputType::Double, "Invalid floating point operation"},
    FailingRoutine{"LeavesR2Zero", [] { Trunc32DoubleFunction = ReturnsZeroDouble; },
        &RunCandidate<double>, InputType::Double, "Division by zero"},
    FailingRoutine{"LeavesAQuotientBeyond32Bits", [] { Trunc32ExtendedFunction = ReturnsMinimumOrMinusOneExtended; },
        &RunCandidate<Extended>, InputType::Extended, "Integer overflow"}),
    [](const testing::TestParamInfo<FailingRoutine>& info) { return std::string(info.param.name); });

TEST_F(BenchmarkTest, AFailedSweepLeavesItsSetWhereItStopped)
{
    Trunc32SingleFunction = FaultsFrom32768Single;

    EXPECT_THROW(RunCandidate<float>(session), EProcessorFault);

    // The first sweep stopped at its first value of 32768 or more, before growing it.
    EXPECT_GE(SingleAccumulators[0], 32768.0f);
    // The value before was below 32768, so one growth can't have carried it as far as 32768 times
    // the factor; a larger value would mean the sweep went on after the fault.
    EXPECT_LT(SingleAccumulators[0], 32768.0f * BenchGrowthFactor);
    // The other elements still hold the start value, which shows that the set is filled before the
    // first sweep and that no later sweep began.
    for (std::size_t i = 1; i < SingleAccumulators.size(); ++i)
        EXPECT_EQ(SingleAccumulators[i], BenchStartValue) << "element " << i;
}

// Two readings of the clock and the score they give under a precision.
struct ClockCase {
    const char* name;
    const char* precision;
    // Both readings are fractions of a day, as Reading makes them; t1 may be smaller than t0 when
    // midnight lies between.
    double t0;
    double t1;
    double score;
    // Widest for the Single precision case, where the score's own arithmetic is rounded to fewer
    // bits; zero demands an exact score.
    double tolerance;
};

void PrintTo(const ClockCase& clock, std::ostream* os) { *os << clock.name; }

class ScoreTest : public BenchmarkTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(ScoreTest, IsThirtyTimesTheElapsedSecondsOfTheTwoReadings)
{
    const ClockCase& clock = GetParam();
    Select(clock.precision, "rmNearest");
    Trunc32SingleFunction = CountingSingle;
    recorded.resultField = "earlier result";
    // Allows exactly two readings; a third fails the test, and each notes what the result field
    // holds at that moment.
    ScriptClock({clock.t0, clock.t1});

    const double score = RunCandidate<float>(session);

    EXPECT_NEAR(score, clock.score, clock.tolerance);
    // Read twice, around the sweeps alone: IEdit is written after the second reading.
    EXPECT_EQ(resultFieldAtReadings, QStringList({"earlier result", "earlier result"}));
    EXPECT_EQ(recorded.resultField, "-2147481216");
}

// From 23:59:58 to 00:00:03 the difference is -86395 seconds; adding a day of 86400 gives 5, and
// 30 times 5 is 150. One millisecond across midnight gives 0.03.
INSTANTIATE_TEST_SUITE_P(Readings, ScoreTest, testing::Values(
    ClockCase{"WithinADay", "Extended", Reading(12, 0, 0, 0), Reading(12, 0, 12, 345), 370.35, 1e-9},
    ClockCase{"WithinADayAtSinglePrecision", "Single", Reading(12, 0, 0, 0), Reading(12, 0, 12, 345), 370.35, 1e-3},
    ClockCase{"AcrossMidnightADayIsAdded", "Extended", Reading(23, 59, 58, 0), Reading(0, 0, 3, 0), 150.0, 1e-6},
    ClockCase{"AcrossMidnightAtDoublePrecision", "Double", Reading(23, 59, 59, 999), Reading(0, 0, 0, 0), 0.03, 1e-6},
    ClockCase{"EqualReadingsScoreZero", "Extended", Reading(8, 30, 0, 0), Reading(8, 30, 0, 0), 0.0, 0.0}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST(SystemTimeOfDay, IsWholeMillisecondsSinceMidnightAsAFractionOfADay)
{
    const double reading = SystemTimeOfDay();
    ASSERT_GE(reading, 0.0);
    ASSERT_LT(reading, 1.0);
    // Scaling back to milliseconds must land on a whole number, give or take the rounding of the
    // division and multiplication.
    const double milliseconds = reading * 86'400'000.0;
    EXPECT_NEAR(milliseconds, std::round(milliseconds), 1e-6);
    // Compared with Qt's clock, read a moment later, hence the allowance of five seconds.
    EXPECT_NEAR(reading, QTime::currentTime().msecsSinceStartOfDay() / 86'400'000.0, 5'000 / 86'400'000.0);
}

struct Division {
    std::int32_t dividend;
    std::int32_t divisor;
    std::int32_t quotient;
};

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// Truncation shows where signs differ: -7 div 2 is -3, where rounding down would give -4. The rows
// with Min32 and Max32 stay just inside the 32-bit range.
TEST(Int32Div, TruncatesTowardZero)
{
    const Division divisions[] = {
        {7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {-7, -2, 3}, {1, 2, 0}, {-1, 2, 0},
        {2147481216, -2147481216, -1}, {Min32, 1, Min32}, {Min32, 2, -1073741824}, {Max32, -1, -Max32},
    };
    for (const Division& d : divisions)
        EXPECT_EQ(Int32Div(d.dividend, d.divisor), d.quotient) << d.dividend << " div " << d.divisor;
}

// A zero divisor is reported as such whatever the dividend, Min32 included; Min32 by -1 is the one
// overflow. Both are undefined for the built-in operator, so they must be caught before dividing.
TEST(Int32Div, RaisesItsOwnErrorsWhereTheProcessorWouldFault)
{
    const struct {
        std::int32_t dividend;
        std::int32_t divisor;
        const char* message;
    } errors[] = {{5, 0, "Division by zero"}, {0, 0, "Division by zero"}, {Min32, 0, "Division by zero"},
        {Min32, -1, "Integer overflow"}};
    for (const auto& e : errors) {
        try {
            Int32Div(e.dividend, e.divisor);
            // Reached just when no error was raised; it records the failure and lets the remaining
            // pairs run.
            ADD_FAILURE() << e.dividend << " div " << e.divisor << " returned";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), e.message) << e.dividend << " div " << e.divisor;
        }
    }
}

} // namespace
