// The benchmark commands: what each appends and shows, the guard around candidate runs alone, the
// untimed pass that a loaded routine must pass before it is timed, and Benchmark All's run
// through every catalogue entry with the report kept ordered.

#include "tests/benchmark/BenchmarkFixture.h"

#include <QRegularExpression>

#include <bit>
#include <stdexcept>
#include <string>

#include <xmmintrin.h>

#include "benchmark/BenchmarkResults.h"
#include "benchmark/BenchmarkSweeps.h"
#include "benchmark/KernelTable.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/X87Arithmetic.h"
#include "report/ReportLines.h"
#include "tests/benchmark/BuiltinRuns.h"
#include "tests/benchmark/ExtraKernel.h"
#include "tests/validation/ConventionBreakers.h"

using namespace trunc32;

namespace {

// Readings 12.345 seconds apart: a score of 370.35, written "370".
const std::vector<double> TwelveSeconds{Reading(12, 0, 0, 0), Reading(12, 0, 12, 345)};

// The three catalogue groups' selected items.
std::vector<int> Selections(const Session& session)
{
    return {session.ItemIndex(SelectionGroup::Extended), session.ItemIndex(SelectionGroup::Double),
        session.ItemIndex(SelectionGroup::Single)};
}

void Benchmark(Session& session, InputType type) { session.Benchmark(type); }
void BenchmarkReference(Session& session, InputType type) { session.BenchmarkReference(type); }

// One single-type command, with the entry selected before it runs (the fastest, to keep the run short).
struct SingleCommand {
    const char* name;
    void (*command)(Session&, InputType);
    InputType type;   // the command's, and its catalogue group's
    int selectedItem;
    const char* lineName;   // the reference's fixed name; a candidate's is its item's text
    const char* typeWord;
    const char* lastResult;
};

void PrintTo(const SingleCommand& command, std::ostream* os) { *os << command.name; }

class SingleCommandTest : public BenchmarkTest, public testing::WithParamInterface<SingleCommand> {};

TEST_P(SingleCommandTest, AppendsItsLineUnorderedAndShowsTheSameScoreText)
{
    const SingleCommand& command = GetParam();
    const SelectionGroup group = GroupOf(command.type);
    session.Select(group, command.selectedItem);
    const QString name = command.lineName ? QString(command.lineName) : session.SelectedText(group);
    session.Report().Append("Earlier\tSingle\t5");
    const std::vector<int> selectedBefore = Selections(session);
    ScriptClock(TwelveSeconds);

    command.command(session, command.type);

    const QString line = name + "\t" + command.typeWord + "\t370";
    EXPECT_EQ(session.Report().Lines(), QStringList({"Earlier\tSingle\t5", line}));
    EXPECT_EQ(recorded.scoreField, "370");
    EXPECT_EQ(recorded.resultField, command.lastResult);
    EXPECT_EQ(Selections(session), selectedBefore);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ProgressEvent::Kind::CandidateStarted);
    EXPECT_EQ(events[0].candidate, name);
    EXPECT_EQ(events[1].kind, ProgressEvent::Kind::CandidateEnded);
    EXPECT_EQ(events[1].candidate, name);
    EXPECT_EQ(events[1].detail, "370");
}

INSTANTIATE_TEST_SUITE_P(Commands, SingleCommandTest, testing::Values(
    SingleCommand{"BenchmarkExtended", &Benchmark,
        InputType::Extended, 2, nullptr, "Extended", "-1"},
    SingleCommand{"BenchmarkDouble", &Benchmark,
        InputType::Double, 3, nullptr, "Double", "-1"},
    SingleCommand{"BenchmarkSingle", &Benchmark,
        InputType::Single, 3, nullptr, "Single", "-2147481216"},
    // The references are named alike whichever candidate is selected.
    SingleCommand{"BenchExtendedRTL", &BenchmarkReference,
        InputType::Extended, 1, "TruncExtendedRTL", "Extended", "-1"},
    SingleCommand{"BenchDoubleRTL", &BenchmarkReference,
        InputType::Double, 2, "TruncDoubleRTL", "Double", "-1"},
    SingleCommand{"BenchSingleRTL", &BenchmarkReference,
        InputType::Single, 1, "TruncSingleRTL", "Single", "-2147481216"}),
    [](const testing::TestParamInfo<SingleCommand>& info) { return std::string(info.param.name); });

TEST_F(BenchmarkTest, ACandidateCommandTurnsAnErrorOfAnyClassIntoTheFailedLine)
{
    UseClock([]() -> double { throw std::runtime_error("not an Exception"); });
    recorded.scoreField = "earlier score";

    session.Benchmark(InputType::Double);

    EXPECT_EQ(session.Report().Lines(), QStringList{"Trunc32DoubleRVN1\tFailed\t999"});
    EXPECT_EQ(recorded.scoreField, "earlier score");
}

TEST_F(BenchmarkTest, AReferenceCommandLetsItsErrorThroughWithoutALine)
{
    BreakClock();
    recorded.scoreField = "earlier score";

    EXPECT_THROW(session.BenchmarkReference(InputType::Double), Exception);

    EXPECT_EQ(session.Report().Count(), 0);
    EXPECT_EQ(recorded.scoreField, "earlier score");
}

// A routine in the registry after the built-ins, with a file named as a loaded one has (or none,
// as a built-in), selected in its group; removed again at the end.
class RegisteredRoutine {
public:
    RegisteredRoutine(Session& session, std::string name, AnyRoutine routine, bool loaded) : name_(std::move(name))
    {
        const InputType type = TypeOf(routine);
        Candidates().Add({name_, routine, loaded ? "routine.so" : std::string(BuiltinOrigin), RaiseContract(),
            loaded ? "routine.so" : "", loaded ? name_ : ""});
        session.Select(GroupOf(type), static_cast<int>(Candidates().Of(type).size()) - 1);
    }
    ~RegisteredRoutine() { Candidates().Remove(name_); }
    RegisteredRoutine(const RegisteredRoutine&) = delete;
    RegisteredRoutine& operator=(const RegisteredRoutine&) = delete;

private:
    std::string name_;
};

// One routine that counts its calls, and the steps of one sweep of its kernel at the start-up setting.
struct CountedRoutine {
    const char* name;
    AnyRoutine routine;
    bool loaded;
    std::int64_t stepsOfSweep;
};

void PrintTo(const CountedRoutine& routine, std::ostream* os) { *os << routine.name; }

// A benchmark test that keeps the failed runs the commands hand on.
class LoadedRoutineTest : public BenchmarkTest {
protected:
    LoadedRoutineTest()
    {
        ResultSinks sinks = session.Sinks();
        sinks.failedBenchmark = [this](const FailedBenchmarkRun& run) { failedRuns.push_back(run); };
        session.SetSinks(std::move(sinks));
    }

    std::vector<FailedBenchmarkRun> failedRuns;
};

class TimedRoutineTest : public LoadedRoutineTest, public testing::WithParamInterface<CountedRoutine> {};

TEST_P(TimedRoutineTest, ALoadedRoutineIsTimedAfterOneUntimedSweepAndABuiltInWithoutIt)
{
    const CountedRoutine& routine = GetParam();
    const RegisteredRoutine registered(session, routine.name, routine.routine, routine.loaded);
    const InputType type = TypeOf(routine.routine);
    ScriptClock(TwelveSeconds);

    session.Benchmark(type);

    // The untimed pass makes one sweep's calls; the clock brackets the seven timed sweeps alone.
    const std::int64_t untimed = routine.loaded ? 2 * routine.stepsOfSweep : 0;
    EXPECT_EQ(CountedCalls, CallsOfRun(routine.stepsOfSweep) + static_cast<std::uint64_t>(untimed));
    EXPECT_EQ(session.Report().Lines(), QStringList{QString(routine.name) + "\t" + WordOf(type).data() + "\t370"});
    EXPECT_TRUE(failedRuns.empty());
}

INSTANTIATE_TEST_SUITE_P(Routines, TimedRoutineTest, testing::Values(
    CountedRoutine{"LoadedExtended", CountingExtended, true, NearestSteps},
    CountedRoutine{"LoadedDouble", CountingDouble, true, NearestSteps},
    CountedRoutine{"LoadedSingle", CountingSingle, true, SingleNearestSteps},
    CountedRoutine{"BuiltInDouble", CountingDouble, false, NearestSteps}),
    [](const testing::TestParamInfo<CountedRoutine>& info) { return std::string(info.param.name); });

// A loaded routine that breaks the calling convention, what the check says and how many of its
// calls it takes to say it.
struct BrokenRoutine {
    const char* name;
    AnyRoutine routine;
    const char* why;
    std::uint64_t calls;
};

void PrintTo(const BrokenRoutine& routine, std::ostream* os) { *os << routine.name; }

class BrokenRoutineTest : public LoadedRoutineTest, public testing::WithParamInterface<BrokenRoutine> {};

// The largest value a Single sweep hands over at the start-up setting: the start value grown in the
// x87 as the kernel grows it, while below 2^31.
float LastSingleOfTheSweep()
{
    float x = BenchStartValue;
    for (float next; X87MulSingle(&next, &x, &BenchGrowthFactor), next < BenchUpperBound;)
        x = next;
    return x;
}

TEST_P(BrokenRoutineTest, FailsWithTheChecksDiagnosisBeforeItsKernelIsTimed)
{
    const BrokenRoutine& routine = GetParam();
    const RegisteredRoutine registered(session, routine.name, routine.routine, true);
    const InputType type = TypeOf(routine.routine);
    const std::uint32_t mxcsr = _mm_getcsr();
    recorded.resultField = "earlier result";
    recorded.scoreField = "earlier score";
    static const float last = LastSingleOfTheSweep();
    ClobberedBits = std::bit_cast<std::uint32_t>(last);
    ScriptClock({});   // any reading fails the test: the timed sweeps never start

    session.Benchmark(type);

    EXPECT_EQ(CountedCalls, routine.calls);
    EXPECT_EQ(session.Report().Lines(), QStringList{QString(routine.name) + "\tFailed\t999"});
    ASSERT_EQ(failedRuns.size(), 1u);
    EXPECT_EQ(failedRuns[0].candidate, routine.name);
    EXPECT_EQ(failedRuns[0].type, type);
    EXPECT_EQ(failedRuns[0].why, routine.why);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, ProgressEvent::Kind::CandidateEnded);
    EXPECT_EQ(events.back().detail, "Failed");
    EXPECT_EQ(events.back().diagnosis, routine.why);
    EXPECT_EQ(recorded.resultField, "earlier result");
    EXPECT_EQ(recorded.scoreField, "earlier score");
    EXPECT_EQ(_mm_getcsr(), mxcsr);
}

const char* const RbxZeroed = "rbx changed from 0xB0B0B0B01B1B1B1B to 0x0000000000000000";

// An rbx changed stops the bare pass at the call that changed it, and the invokers' pass, which
// names it, there again: at the first call, or on the sweep's last value; MXCSR, read once after
// the sweep, is found again call by call, at the first call of a second sweep.
INSTANTIATE_TEST_SUITE_P(Routines, BrokenRoutineTest, testing::Values(
    BrokenRoutine{"ClobbersRbxExtended", ClobbersRbxExtended, RbxZeroed, 2},
    BrokenRoutine{"ClobbersRbxDouble", ClobbersRbxDouble, RbxZeroed, 2},
    BrokenRoutine{"ClobbersRbxSingle", ClobbersRbxSingle, RbxZeroed, 2},
    BrokenRoutine{"ClobbersRbxOnTheLastValueSingle", ClobbersRbxAtOneSingle, RbxZeroed, 2 * (2 * SingleNearestSteps - 1)},
    BrokenRoutine{"ChangesMxcsrDouble", ChangesMxcsrDouble, "MXCSR rounding changed from nearest to down",
        2 * NearestSteps + 1}),
    [](const testing::TestParamInfo<BrokenRoutine>& info) { return std::string(info.param.name); });

// A routine that breaks the convention in one way, and the invokers' words for it.
struct BreakerRoutine {
    const char* name;
    AnyRoutine routine;
    const char* why;
};

void PrintTo(const BreakerRoutine& routine, std::ostream* os) { *os << routine.name; }

class BreakerRoutineTest : public LoadedRoutineTest, public testing::WithParamInterface<BreakerRoutine> {};

// Every way of breaking the convention that the bare pass finds after a call or after the sweep
// fails the routine with what the invokers say, before any timing, and leaves the state as it was.
TEST_P(BreakerRoutineTest, FailsWithTheInvokersDiagnosisBeforeItsKernelIsTimed)
{
    const BreakerRoutine& routine = GetParam();
    const RegisteredRoutine registered(session, routine.name, routine.routine, true);
    const std::uint32_t mxcsr = _mm_getcsr();
    const std::uint16_t word = Get8087CW();
    ScriptClock({});   // any reading fails the test: the timed sweeps never start

    session.Benchmark(TypeOf(routine.routine));

    ASSERT_EQ(failedRuns.size(), 1u);
    EXPECT_TRUE(failedRuns[0].why.contains(QLatin1String(routine.why))) << failedRuns[0].why.toStdString();
    EXPECT_EQ(_mm_getcsr(), mxcsr);
    EXPECT_EQ(Get8087CW(), word);
}

INSTANTIATE_TEST_SUITE_P(Routines, BreakerRoutineTest, testing::Values(
    BreakerRoutine{"BreakerSingleClobbersRbx", BreakerSingleClobbersRbx, "rbx changed from 0xB0B0B0B01B1B1B1B to 0x00000000"},
    BreakerRoutine{"BreakerSingleLeavesDirectionSet", BreakerSingleLeavesDirectionSet, "direction flag left set"},
    BreakerRoutine{"BreakerSingleWritesAboveReturn", BreakerSingleWritesAboveReturn, "the caller's frame written above the return address"},
    BreakerRoutine{"BreakerSingleLeavesX87Value", BreakerSingleLeavesX87Value, "x87 stack depth 1 after the call"},
    BreakerRoutine{"BreakerSingleMasksZeroDivideOnNegatives", BreakerSingleMasksZeroDivideOnNegatives, "control word changed from"},
    BreakerRoutine{"BreakerDoubleLeavesDirectionSet", BreakerDoubleLeavesDirectionSet, "direction flag left set"}),
    [](const testing::TestParamInfo<BreakerRoutine>& info) { return std::string(info.param.name); });

TEST_F(BenchmarkTest, BenchmarkAllAfterValidationLinesGivesEachCandidateItsScoreLineAlone)
{
    QStringList candidates = BuiltinNames();
    QStringList validationLines;
    for (const QString& name : candidates)
        validationLines.append(ValidationLine(name, true));
    for (const QString& line : validationLines)
        session.Report().Append(line);

    session.BenchmarkAll();

    // The validation lines stay on top, untouched by the score pass; below them each type's
    // fourteen score lines, ordered by score within the type, and no failed line.
    const QStringList lines = session.Report().Lines();
    ASSERT_EQ(lines.size(), validationLines.size() + 14);
    EXPECT_EQ(lines.mid(0, validationLines.size()), validationLines);
    int row = static_cast<int>(validationLines.size());
    for (const TypeGroup& group : TypeGroups()) {
        QStringList names;
        double previousScore = -1;
        for (int i = 0; i < group.names.size(); ++i, ++row) {
            const QString& line = lines[row];
            names.append(Field(line, 0));
            EXPECT_EQ(Field(line, 1), group.typeWord) << line.toStdString();
            bool isNumber = false;
            const double score = Field(line, 2).toDouble(&isNumber);
            EXPECT_TRUE(isNumber) << line.toStdString();
            EXPECT_GE(score, previousScore) << "out of score order: " << line.toStdString();
            previousScore = score;
        }
        names.sort();
        QStringList expected = group.names;
        expected.sort();
        EXPECT_EQ(names, expected) << group.typeWord.toStdString();
    }
    for (const ProgressEvent& event : EventsOf(ProgressEvent::Kind::CandidateEnded))
        EXPECT_NE(event.detail, "Failed") << event.candidate.toStdString();
}

// A kernel is its leaf and one row: put in the table for a while, Benchmark All times every entry
// of its type with it after the shipped kernels, and its lines take their place by score.
TEST_F(BenchmarkTest, BenchmarkAllTimesEveryEntryOfItsTypeWithAKernelAddedToTheTable)
{
    QStringList lines;
    {
        const ExtraSingleKernel extra;
        session.BenchmarkAll();
        lines = session.Report().Lines();
    }
    EXPECT_EQ(Kernels().data(), ShippedKernels().data()) << "the shipped table is back in force";

    const auto& entries = Candidates().Of(InputType::Single);
    const std::vector<ExtraSingleKernel::Run>& runs = ExtraSingleKernel::Runs();
    ASSERT_EQ(runs.size(), entries.size());
    QStringList extraLines;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(AnyRoutine(runs[i].routine), entries[i].routine) << "entry " << i;
        extraLines.append(QString::fromStdString(entries[i].name) + "\tSingle\t" + ScoreText(runs[i].score));
    }
    // The shipped kernels' lines as ever, and the seventh's among the Single ones, ordered by score.
    const QStringList singles = lines.filter(QRegularExpression("^[^\t]*\tSingle\t"));
    ASSERT_EQ(lines.size(), BuiltinNames().size() + 3 + runs.size());
    EXPECT_EQ(singles.size(), 1 + 2 * static_cast<qsizetype>(runs.size()));
    for (const QString& line : extraLines)
        EXPECT_TRUE(singles.contains(line)) << line.toStdString();
    for (qsizetype i = 1; i < singles.size(); ++i)
        EXPECT_LE(Field(singles[i - 1], 2).toDouble(), Field(singles[i], 2).toDouble()) << singles[i].toStdString();
    EXPECT_EQ(session.ItemIndex(SelectionGroup::Single), static_cast<int>(entries.size()) - 1);
}

} // namespace
