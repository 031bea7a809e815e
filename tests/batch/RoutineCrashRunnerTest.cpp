// Loaded routines that crash or hang, through the window's path (the session's commands) and
// the runner's: the routine fails, its diagnosis says how, and the run goes on.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "batch/BatchRunner.h"
#include "benchmark/BenchmarkSweeps.h"
#include "fpcontrol/RoutineThread.h"
#include "tests/support/ContainedCall.h"
#include "tests/support/ForeignRoutines.h"
#include "tests/support/SessionFixture.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

using namespace std::chrono_literals;

// text as a regular expression that matches it alone.
std::string Literal(const std::string& text) { return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"); }

// Holds the faulting and spinning routines for the length of a test, so that both the session's
// commands and the runner can select them by name. The members are built before each test body and
// go in reverse order after it.
class RoutineCrashCallers : public SessionTest {
protected:
    // A spinning routine has to be given up before a result can appear, so the short limit bounds
    // the wait of each hang.
    const NoReturnLimit limit_{200ms};
    const ForeignCandidate segfault_{"ForeignSegfault", InputType::Single};
    const ForeignCandidate illegal_{"ForeignIllegal", InputType::Double};
    const ForeignCandidate spinDouble_{"ForeignSpin", InputType::Double};
    // What Replace returns is held for the test's life; decltype spares naming its type.
    const decltype(PauseSleep().Replace({})) noPauses_ = PauseSleep().Replace({});
};

// Three commands share one session: a crash, a hang, then a routine whose Passed shows that
// neither left the session unusable.
TEST_F(RoutineCrashCallers, TheWindowsValidateFailsTheRoutineWithTheCrashAndTheNextCommandRuns)
{
    const std::string segfaultAt = "crashed: SIGSEGV at " + ForeignRoutines::Get().Place("ForeignSegfaultAt");
    SelectText(SelectionGroup::Single, "ForeignSegfault");
    Run([&] { session.Validate(InputType::Single); });
    SelectText(SelectionGroup::Double, "ForeignSpin");
    Run([&] { session.Validate(InputType::Double); });
    SelectText(SelectionGroup::Single, "Trunc32SingleRVN1");
    Run([&] { session.Validate(InputType::Single); });
    EXPECT_EQ(session.Report().Lines(),
        (QStringList{"ForeignSegfault\tFailed", "ForeignSpin\tFailed", "Trunc32SingleRVN1\tPassed"}));
    // A routine's failure belongs in the report; nothing may be presented besides.
    EXPECT_EQ(presented, QStringList{});
    // The diagnosis, as the line's note shows it.
    const std::string segfaultNote = session.Report().LineNote(0).toStdString();
    const std::string spinNote = session.Report().LineNote(1).toStdString();
    EXPECT_NE(segfaultNote.find("got " + segfaultAt), std::string::npos) << segfaultNote;
    // The \1 requires the input named in the diagnosis to be the very one named in the no-return
    // text.
    EXPECT_TRUE(std::regex_search(spinNote, std::regex(R"(input (\S+ \(0x[0-9A-F]+\)), expected .*, got no return from ForeignSpin on input \1)")))
        << spinNote;
}

// The kernels call under one checkpoint for the whole run and keep fewer registers than the
// invokers: the caller must still get back every one of them.
TEST_F(RoutineCrashCallers, ABenchmarkKernelLeftByACrashOrAHangGivesItsCallerBackItsRegistersAndWords)
{
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    const std::string segfaultAt = "crashed: SIGSEGV at " + foreign.Place("ForeignSegfaultAt");
    Extended extendedSet[7];
    double doubleSet[7];
    float singleSet[7];
    // All inputs are 1.0, so the hang's text is known whichever call of the sweep spins.
    for (int i = 0; i < 7; ++i) {
        extendedSet[i] = ExtendedFromDouble(1.0);
        doubleSet[i] = 1.0;
        singleSet[i] = 1.0f;
    }
    SweepResults results{};
    const auto extendedSlot = foreign.As<TTrunc32ExtendedFunction>("ForeignSegfault");
    const auto doubleSlot = foreign.As<TTrunc32DoubleFunction>("ForeignSegfault");
    const auto singleSlot = foreign.As<TTrunc32SingleFunction>("ForeignSegfault");
    const auto spinSlot = foreign.As<TTrunc32DoubleFunction>("ForeignSpin");
    // The four calls run in one function with the same locals: a sweep that came back with damaged
    // registers or stack would spoil the calls and comparisons after it.
    EXPECT_EQ(Contained([&] { SweepExtendedCandidate(extendedSet, &results, &extendedSlot); }), segfaultAt);
    EXPECT_EQ(Contained([&] { SweepDoubleCandidate(doubleSet, &results, &doubleSlot); }), segfaultAt);
    EXPECT_EQ(Contained([&] { SweepSingleCandidate(singleSet, &results, &singleSlot); }), segfaultAt);
    EXPECT_EQ(Contained([&] { SweepDoubleCandidate(doubleSet, &results, &spinSlot); }),
        "no return from ForeignSpin on input 1.0000000000000000e+00 (0x3FF0000000000000)");
}

// One runner command on a crashing or hanging routine, then --develop 2.5, whose "2" shows that
// the runner went on; what its text must hold.
struct RunnerCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string expected;   // a regular expression over standard output and error
};

TEST_F(RoutineCrashCallers, TheRunnerFailsTheRoutineExitsWithOneAndGoesOnToTheNextCommand)
{
    const ForeignCandidate spinSingle("ForeignSpinSingle", InputType::Single);
    // Literal escapes the place, which may hold characters such as + or parentheses that a regular
    // expression would read as operators.
    const std::string segfaultAt = Literal("crashed: SIGSEGV at " + ForeignRoutines::Get().Place("ForeignSegfaultAt"));
    const std::string illegalAt = Literal("crashed: SIGILL at " + ForeignRoutines::Get().Place("ForeignIllegalAt"));
    // The walks' expressions name the last pattern of the range, 0x00000003 of 0:3 and 0x00000001
    // of 0:1, so the walk has to reach its end. Pattern 1 is the smallest positive single, 2^-149,
    // about 1.4e-45.
    const RunnerCase cases[] = {
        {"the nineteen checks", {"--single", "ForeignSegfault", "--validate", "single"}, "got " + segfaultAt},
        {"an illegal instruction", {"--double", "ForeignIllegal", "--validate", "double"}, "got " + illegalAt},
        {"a hang in the checks", {"--double", "ForeignSpin", "--validate", "double"},
            R"(input (\S+ \(0x[0-9A-F]+\)), expected .*, got no return from ForeignSpin on input \1)"},
        {"the walk on two workers", {"--single", "ForeignSegfault", "--exhaustive", "single", "--range", "0:3", "--threads", "2"},
            "0x00000003 .*" + segfaultAt},
        {"a hang in the walk on two workers",
            {"--single", "ForeignSpinSingle", "--exhaustive", "single", "--range", "0:1", "--threads", "2"},
            R"(0x00000001 .*no return from ForeignSpinSingle on input 1\.40129846e-45 \(0x00000001\))"},
        {"a hang in a benchmark kernel", {"--double", "ForeignSpin", "--benchmark", "double"}, "ForeignSpin\tFailed\t999"},
    };
    for (const RunnerCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--develop", "2.5"});
        const auto parsed = ParseBatchOptions(arguments);
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
        std::ostringstream out, err;
        // A new session for each case, while the fixture keeps the loaded routines.
        RecordedSession runner;
        const int status = RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err);
        EXPECT_EQ(status, 1);
        // The dot does not match a line break, so an input and its crash must stand on one line;
        // joining the streams lets the text come from either.
        EXPECT_TRUE(std::regex_search(out.str() + err.str(), std::regex(c.expected))) << out.str() << err.str();
        // A line holding 2 alone: the anchor keeps a 2 at the end of a longer number from
        // counting.
        EXPECT_TRUE(std::regex_search(out.str(), std::regex("(^|\n)2\n"))) << out.str();
    }
}

} // namespace
