// Routines that misbehave, each judged in a child: whatever it does, the job ends in a verdict
// that names the cause and the input in flight, the child is reaped, and the next job runs.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <regex>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/RoutineThread.h"
#include "judge/Judge.h"
#include "report/CommandSeams.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The flag alters two expectations below: the fault inside memcpy need not be placed in libc.so.6,
// and the case that runs into the memory limit is skipped.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// Chooses the way into the judge: the suite of checks through JudgeSuite, or a wide run over
// sampled inputs through JudgeSample.
enum class Job { Suite, Sample };

struct BadRoutine {
    const char* object;   // in bad-routines/, built from tests/data/routines/bad
    const char* symbol;
    Job job;
    const char* cause;    // what the verdict's cause matches
    bool namesInput;      // the call under way is known
    bool loading;         // it fails while its constructors run
};

// GoogleTest prints a parameter through this operator; without it a failure would show the
// struct's raw bytes instead of the object's name.
std::ostream& operator<<(std::ostream& out, const BadRoutine& bad) { return out << bad.object; }

// Must stay defined above BadRoutines, which keeps this string's c_str(): objects at namespace
// scope in one file are initialized in the order of their definitions, and the pointer is good
// only while the string exists unchanged.
const std::string AnyLibcFault = "crashed: SIGSEGV in " + std::string(Sanitized ? ".+" : "libc\\.so\\.6\\+0x[0-9a-f]+");

// The causes are regular expressions, hence the escaped dots and parentheses. The rows that fail
// in a constructor have namesInput false, since no call has begun by then. The last row has both
// flags false, so only its cause and routine name are checked.
const BadRoutine BadRoutines[] = {
    {"bad_exit0", "ends_process", Job::Suite, "ended the judge with exit status 0", true, false},
    {"bad_exit3", "ends_process", Job::Suite, "ended the judge with exit status 3", true, false},
    {"bad_abort", "ends_process", Job::Suite, "killed by SIGABRT", true, false},
    {"bad_kill", "ends_process", Job::Sample, "killed by SIGKILL", true, false},
    {"bad_exit0_constructor", "ends_process", Job::Suite, "ended the judge with exit status 0", false, true},
    {"bad_exit3_constructor", "ends_process", Job::Sample, "ended the judge with exit status 3", false, true},
    {"bad_abort_constructor", "ends_process", Job::Suite, "killed by SIGABRT", false, true},
    {"bad_kill_constructor", "ends_process", Job::Suite, "killed by SIGKILL", false, true},
    {"bad_memcpy_fault", "memcpy_fault", Job::Suite, AnyLibcFault.c_str(), true, false},
    {"bad_moved_stack", "moved_stack", Job::Sample, "crashed: SIGSEGV .+", true, false},
    {"bad_endless_loop", "endless_loop", Job::Sample, "no return from endless_loop", true, false},
    {"bad_blocks_in_pause", "blocks_in_pause", Job::Suite, "no return from blocks_in_pause", true, false},
    {"bad_throws", "throws", Job::Suite, "threw std::runtime_error \\(boom\\)", true, false},
    {"bad_allocates", "allocates", Job::Suite, "ran out of memory under the judge's limit of 512 MiB", true, false},
    {"bad_pause_constructor", "ends_process", Job::Suite, "no return from the constructors of bad_pause_constructor\\.c", false, true},
    {"bad_writes_records", "writes_records", Job::Sample, "wrote what the judge cannot read on its record pipe", false, false},
};

std::string ObjectPath(const std::string& object) { return std::string(TRUNC32_BAD_ROUTINES) + "/" + object + ".so"; }

// Registers one Double routine and makes it the active one. The symbol serves as its name too, so
// that is what a verdict's routine is compared with, while the object's name plus ".c" is the file
// that load errors begin with. The contract must be a text ParseContract accepts, as the result is
// dereferenced at once.
JudgeStart StartWith(const std::string& object, const std::string& symbol, const char* contract = "raise")
{
    JudgeStart start;
    start.selection = {2, 0};
    start.word = Default8087CW;
    start.routines = {{symbol, InputType::Double, ObjectPath(object), symbol, object + ".c", *ParseContract(contract)}};
    start.active[static_cast<std::size_t>(InputType::Double)] = symbol;
    return start;
}

// Hands out the table's own entry and not a copy, because a test below compares its address with
// the mode pointer in a result.
const WideMode& Sample()
{
    for (const WideMode& mode : WideModes())
        if (mode.name == "sample")
            return mode;
    throw std::logic_error("no sample mode");
}

// With a single setting, a sample of one routine gives a single result, which the test of captured
// output relies on.
WideOptions TwoThreads()
{
    WideOptions options;
    options.settings = {{2, 0}};
    options.threads = 2;
    options.baseWord = Default8087CW;
    return options;
}

class Judging : public testing::Test {
protected:
    void SetUp() override
    {
        // Above the second at which the child's watchdog, under the limit below, publishes a long
        // call's progress.
        CurrentJudgeLimits().noProgress = 2s;
        // 512 << 20 bytes is the 512 MiB that the bad_allocates row expects in its message, so the
        // two must change together.
        CurrentJudgeLimits().memoryBytes = 512ull << 20;
    }
    // The limits are shared by the whole process and would otherwise carry over into the next
    // test.
    void TearDown() override { CurrentJudgeLimits() = JudgeLimits{}; }

    // Gives up on a judge that does not come back, rather than hang the test.
    JudgeEvents Events()
    {
        JudgeEvents events;
        const auto until = std::chrono::steady_clock::now() + 30s;
        // The deadline is captured by value because the callback outlives this function. Once it
        // has passed, the request to stop ends the job with CommandStopped, which the
        // parameterized test reports as a missing verdict. Its 30 s leave ample room above the 2 s
        // without progress.
        events.stopRequested = [until] { return std::chrono::steady_clock::now() > until; };
        // Captures the fixture, so the returned events must not be used after it is gone.
        events.output = [this](const std::string& routine, const std::string& text) { output_.push_back({routine, text}); };
        return events;
    }

    // The value names the type and the number of inputs, as in "double 100000". The seed is fixed
    // so that a failure can be repeated on the same inputs. What the run reports in info is
    // dropped here.
    std::vector<ValidationResult> JudgeSample(const JudgeStart& start, const std::string& value, const JudgeEvents& events)
    {
        WideRequest request{value};
        request.settings.seed = 1;
        WideRunInfo info;
        return JudgeWide(start, Sample(), request, TwoThreads(), std::nullopt, info, events);
    }

    static void ExpectEveryChildReaped()
    {
        // waitpid gives -1 with ECHILD only when the process has no children at all; a child still
        // running would give 0, and a dead one not yet waited for would give its process id.
        // Clearing errno first keeps an old ECHILD from passing for the answer.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "a judge process is left";
    }

    static void ExpectTheNextJobRuns()
    {
        // No routine is registered, so this job does not depend on the bad object. The input -2.75
        // tells truncation, which gives -2, from rounding to nearest, which would give -3.
        JudgeStart builtIns;
        builtIns.selection = {2, 0};
        builtIns.word = Default8087CW;
        EXPECT_EQ(JudgeDevelop(builtIns, ExtendedFromDouble(-2.75), {}), -2);
    }

    std::vector<std::pair<std::string, std::string>> output_;
    // The checks in the child need not wait for anyone to watch.
    const decltype(PauseSleep().Replace({})) noPauses_ = PauseSleep().Replace({});
    // The parent's watch speaks, not the child's own watchdog.
    const NoReturnLimit childWatchdog_{60s};
};

class BadRoutineJudged : public Judging, public testing::WithParamInterface<BadRoutine> {};

TEST_P(BadRoutineJudged, FailsWithItsCauseAndInputAndTheNextJobRuns)
{
    const BadRoutine& bad = GetParam();
    if (Sanitized && std::string(bad.object) == "bad_allocates")
        GTEST_SKIP() << "the judge sets no memory limit under the sanitizers, whose shadow memory needs the address space";
    const JudgeStart start = StartWith(bad.object, bad.symbol);
    try {
        SuiteRecord record;
        if (bad.job == Job::Suite)
            JudgeSuite(start, InputType::Double, record, Events());
        else
            JudgeSample(start, "double 100000", Events());
        // A job that returns at all is a failure here, even if JudgeSuite returns false: a routine
        // that ends or blocks its process has to surface as RoutineFailed, not as a failed check.
        ADD_FAILURE() << "the job came back";
    } catch (const RoutineFailed& failed) {
        const JudgeVerdict& verdict = failed.Verdict();
        // regex_match needs the whole cause to fit, so extra text before or after the expected
        // wording fails the case.
        EXPECT_TRUE(std::regex_match(verdict.cause, std::regex(bad.cause))) << verdict.cause;
        EXPECT_EQ(verdict.routine, bad.symbol);
        const std::string what = failed.what();
        // While loading there is neither an input nor its type, and the message is the cause with
        // a fixed ending, such as "killed by SIGABRT while loading".
        if (bad.loading) {
            EXPECT_EQ(verdict.during, "loading");
            EXPECT_FALSE(verdict.type);
            EXPECT_EQ(what, verdict.cause + " while loading");
        }
        // Which input was in flight is not fixed, so only its form is checked: 16 hexadecimal
        // digits are the 64 bits of a Double. The message must then be put together from the
        // verdict's own fields.
        if (bad.namesInput) {
            EXPECT_EQ(verdict.type, InputType::Double) << what;
            EXPECT_TRUE(std::regex_match(verdict.inputBits, std::regex("0x[0-9A-F]{16}"))) << what;
            EXPECT_EQ(what, verdict.cause + " on input " + verdict.input + " (" + verdict.inputBits + ")");
        }
    } catch (const CommandStopped&) {
        ADD_FAILURE() << "no verdict within 30 s";
    }
    // Runs whichever way the job ended, so a case with the wrong verdict still shows whether it
    // left a process behind or spoiled the next job.
    ExpectEveryChildReaped();
    ExpectTheNextJobRuns();
}

// The object names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadRoutineJudged, testing::ValuesIn(BadRoutines),
    [](const testing::TestParamInfo<BadRoutine>& info) { return std::string(info.param.object); });

TEST_F(Judging, AStopRequestKillsTheChildAndRaisesCommandStopped)
{
    JudgeEvents events;
    // Asks to stop from the first time it is consulted. The routine blocks in its call, so the job
    // cannot finish by itself before the request is seen.
    events.stopRequested = [] { return true; };
    SuiteRecord record;
    EXPECT_THROW(JudgeSuite(StartWith("bad_blocks_in_pause", "blocks_in_pause"), InputType::Double, record, events), CommandStopped);
    ExpectEveryChildReaped();
}

// The child's watchdog would probe a call blocked in pause() with a signal, which ends the call
// as if it had returned, on every call: the child leaves hangs to the parent, whatever its limit.
TEST_F(Judging, ACallBlockedInTheKernelIsCutByTheParentAlsoUnderAShortWatchdogLimit)
{
    // Takes the place of the fixture's 60 s for this test. At 200 ms it is well below the parent's
    // 1 s, so a child that did act on its own limit would get there first.
    const NoReturnLimit childWatchdog{200ms};
    CurrentJudgeLimits().noProgress = 1s;
    SuiteRecord record;
    try {
        JudgeSuite(StartWith("bad_blocks_in_pause", "blocks_in_pause"), InputType::Double, record, Events());
        ADD_FAILURE() << "the suite passed";
    } catch (const RoutineFailed& failed) {
        EXPECT_TRUE(std::string(failed.what()).starts_with("no return from blocks_in_pause on input ")) << failed.what();
    }
}

TEST_F(Judging, ARoutineThatClosesItsStandardOutputIsJudgedAsAnyOther)
{
    SuiteRecord record;
    // Passing takes the "indefinite" contract; StartWith's default is "raise". The count of more
    // than 1000 values shows that the checks went on after the routine had closed its output.
    const bool passed = JudgeSuite(StartWith("bad_closes_stdout", "closes_stdout", "indefinite"), InputType::Double, record, Events());
    EXPECT_TRUE(passed) << (record.failure ? DiagnosisText(*record.failure) : "");
    EXPECT_GT(record.valuesChecked, 1000u);
}

TEST_F(Judging, WhatARoutinePrintsIsCapturedUpTo64KiBAndNeverStopsTheChild)
{
    const std::vector<ValidationResult> results =
        JudgeSample(StartWith("bad_prints", "prints", "indefinite"), "double 20000", Events());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Outcome::Passed) << results[0].error;
    EXPECT_EQ(results[0].wide.mode, &Sample());
    ASSERT_EQ(output_.size(), 1u);
    EXPECT_EQ(output_[0].first, "prints");
    const std::string& text = output_[0].second;
    EXPECT_TRUE(text.starts_with("called with ")) << text.substr(0, 80);
    // The bound is 65536 bytes of kept text plus 64 for the closing note, which gives the number
    // of bytes dropped. The start of the output is what is kept, so the text still opens with the
    // first call's line.
    EXPECT_LE(text.size(), 64u * 1024 + 64);
    EXPECT_TRUE(std::regex_search(text, std::regex("\\[[0-9]+ more bytes not kept\\]\n$")));
}

TEST_F(Judging, ALoadNamesTheFileItCannotOpenOrTheFunctionItLacks)
{
    JudgedRoutine missing = StartWith("bad_prints", "prints").routines.front();
    missing.object = ObjectPath("no_such_object");
    // JudgeLoad returns the error text, or nothing when the routine loads. The message names the
    // source file from the start, bad_prints.c, although it is the object's path that was changed.
    const std::optional<std::string> unopened = JudgeLoad(missing);
    ASSERT_TRUE(unopened);
    EXPECT_TRUE(unopened->starts_with("bad_prints.c: cannot be loaded: ")) << *unopened;

    JudgedRoutine unnamed = StartWith("bad_prints", "no_such_function").routines.front();
    EXPECT_EQ(JudgeLoad(unnamed), std::optional<std::string>("bad_prints.c: exports no function no_such_function"));

    EXPECT_EQ(JudgeLoad(StartWith("bad_prints", "prints").routines.front()), std::nullopt);
    // Dying in its constructors is no load error: the jobs give that verdict.
    EXPECT_EQ(JudgeLoad(StartWith("bad_abort_constructor", "ends_process").routines.front()), std::nullopt);
    ExpectEveryChildReaped();
}

} // namespace
