// Each kind of job on a well-behaved loaded routine (examples/cast.c) comes back from its child
// as the tool's own process would run it, with the events on the way.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>

#include "fpcontrol/ControlWord.h"
#include "judge/Judge.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so a test may change start_, as the one that
// swaps the contract does, without touching the others.
class JudgedCast : public testing::Test {
protected:
    JudgedCast()
    {
        start_.selection = {2, 0};
        start_.word = Default8087CW;
        // The routine's name must be the same here and in active below, as that is how the job
        // finds the routine to run.
        start_.routines = {{"trunc_cast", InputType::Double, std::string(TRUNC32_BAD_ROUTINES) + "/judged_cast.so", "trunc_cast",
            "examples/cast.c", *ParseContract("indefinite")}};
        start_.active[static_cast<std::size_t>(InputType::Double)] = "trunc_cast";
    }
    ~JudgedCast() override
    {
        // Being in the destructor, this check follows every test of the fixture. ECHILD means no
        // child is left, running or waiting to be reaped; errno is cleared so that an earlier
        // value cannot stand in for it.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "a judge process is left";
    }

    JudgeStart start_;
    const decltype(PauseSleep().Replace({})) noPauses_ = PauseSleep().Replace({});
};

TEST_F(JudgedCast, TheSuiteReportsEachCheckAndPassesWithTheSelectionsItMade)
{
    std::vector<std::string> checks;
    std::vector<Setting> selected;
    JudgeEvents events;
    // The callbacks write to locals of the test by reference, so those must outlive the call to
    // JudgeSuite.
    events.progress = [&](const ProgressEvent& event) {
        EXPECT_EQ(event.candidate, "trunc_cast");
        if (event.kind == ProgressEvent::Kind::CheckReached)
            checks.push_back(event.detail.toStdString());
    };
    events.select = [&](const Setting& setting) { selected.push_back(setting); };
    SuiteRecord record;
    EXPECT_TRUE(JudgeSuite(start_, InputType::Double, record, events)) << (record.failure ? DiagnosisText(*record.failure) : "");
    ASSERT_FALSE(checks.empty());
    // The first and last names pin the order in which the checks are reported, so adding a check
    // at either end of the Double suite means changing them here.
    EXPECT_EQ(checks.front(), "CheckDoubleGeometric");
    EXPECT_EQ(checks.back(), "CheckDoubleSpecialValues");
    EXPECT_GT(record.valuesChecked, 1000u);
    // Two checks step through the twelve settings, and select the starting one again.
    ASSERT_GE(selected.size(), 24u);
    EXPECT_EQ(selected.back(), (Setting{2, 0}));
}

TEST_F(JudgedCast, OneCheckByItsNameFailsWhereItsContractIsBroken)
{
    // Under raise, the cast's 0x80000000 for an overflow is a wrong answer.
    start_.routines[0].contract = RaiseContract();
    std::vector<std::int32_t> probed;
    JudgeEvents events;
    events.probeResult = [&](std::int32_t value) { probed.push_back(value); };
    SuiteRecord record;
    EXPECT_FALSE(JudgeCheck(start_, "CheckDoubleOverflowHigh", &record, events));
    ASSERT_TRUE(record.failure);
    // The cast's answer 0x80000000, read as a signed 32-bit integer, is -2147483648.
    EXPECT_EQ(record.failure->got, "-2147483648");
    EXPECT_EQ(record.failure->contract, "raise");
    EXPECT_FALSE(probed.empty());
    // The contract is still the broken one, yet this check passes, which shows that only the named
    // check is run. It also shows that a caller may go without a record and without events.
    EXPECT_TRUE(JudgeCheck(start_, "CheckDoubleKeepsControlWord", nullptr, {}));
}

TEST_F(JudgedCast, OneInputIsJudgedByTheRoutinesContract)
{
    // 2.5e9 is above 2147483647, the largest 32-bit integer, so there is no truncated value to
    // expect and expected.value stays empty. The contract decides instead: "indefinite" promises
    // -2147483648, the routine returns just that, and the verdict is AsContracted.
    const double x = 2.5e9;
    // The buffer has room for the widest input type; a Double fills the first 8 bytes and the rest
    // stay zero.
    std::array<std::uint8_t, 16> input{};
    std::memcpy(input.data(), &x, sizeof x);
    const JudgedInput judged = JudgeOneInput(start_, InputType::Double, input, {});
    EXPECT_EQ(judged.verdict, Verdict::AsContracted);
    EXPECT_FALSE(judged.expected.value);
    // The result points at the contract inside start_ itself and not at a copy, so start_ must
    // outlive it and must not have its routines replaced meanwhile.
    EXPECT_EQ(judged.expected.contract, &start_.routines[0].contract);
    EXPECT_EQ(judged.got, "-2147483648");
}

TEST_F(JudgedCast, ASampleOverEveryNamedCandidateComesBackWithWhereItRan)
{
    std::vector<std::string> announced;
    std::uint64_t inputsDone = 0;
    JudgeEvents events;
    events.announce = [&](const std::string& text) { announced.push_back(text); };
    events.progress = [&](const ProgressEvent& event) {
        // Keeping the largest count makes the test independent of the order in which progress
        // events arrive.
        if (event.kind == ProgressEvent::Kind::InputsChecked)
            inputsDone = std::max(inputsDone, event.done);
    };
    WideRequest request{"double 5000"};
    request.settings.seed = 7;
    request.everyCandidateOf = InputType::Double;
    WideOptions options;
    // Each setting gives one result for the one candidate, hence two results, in the order given
    // here: results[1] belongs to {2, 3}.
    options.settings = {{2, 0}, {2, 3}};
    options.threads = 3;
    options.baseWord = Default8087CW;
    const WideMode* sample = nullptr;
    for (const WideMode& mode : WideModes())
        if (mode.name == "sample")
            sample = &mode;
    ASSERT_TRUE(sample);
    WideRunInfo info;
    const std::vector<ValidationResult> results =
        JudgeWide(start_, *sample, request, options, std::vector<std::string>{"trunc_cast"}, info, events);
    ASSERT_EQ(results.size(), 2u);
    for (const ValidationResult& result : results) {
        EXPECT_EQ(result.candidate, "trunc_cast");
        EXPECT_EQ(result.outcome, Outcome::Passed) << result.error;
        EXPECT_EQ(result.contract, "indefinite");
        // Compares addresses, so the mode that ran in the child must come back as the entry of
        // this process's own table.
        EXPECT_EQ(result.wide.mode, sample);
        EXPECT_EQ(result.wide.seed, 7u);
        EXPECT_EQ(result.wide.threads, 3u);
    }
    EXPECT_EQ(results[1].setting, (Setting{2, 3}));
    EXPECT_EQ(info.sampleSize, 5000u);
    EXPECT_GT(inputsDone, 0u);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_TRUE(announced[0].starts_with("Sample of 5000 Double inputs")) << announced[0];
}

TEST_F(JudgedCast, TheKernelTimesTheRoutineAfterItsUntimedPassAndShowsItsResults)
{
    std::vector<QString> shown;
    JudgeEvents events;
    events.showResult = [&](const QString& text) { shown.push_back(text); };
    const KernelRun run = JudgeKernel(start_, "DoubleCandidate", events);
    EXPECT_GT(run.score, 0);
    EXPECT_GT(run.seconds, 0);
    EXPECT_GT(run.steps, 0);
    // Showing the results once, after the run, is what is expected; a result shown for each step
    // would fail here.
    ASSERT_EQ(shown.size(), 1u);
    // r1 div r2, as the window shows a Double kernel's last results.
    ASSERT_NE(run.results.r2, 0);
    EXPECT_EQ(shown[0].toStdString(), std::to_string(run.results.r1 / run.results.r2));
}

} // namespace
