// The sweeps run in assembly leaves: each compares on x and on -x and stops at the first wrong
// answer, and a fault inside one unwinds to the caller as compiled code would.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <xmmintrin.h>

#include "candidates/CallFrame.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/RoutineThread.h"
#include "tests/support/ForeignRoutines.h"
#include "tests/support/X87State.h"
#include "tests/validation/SpoiltRoutines.h"
#include "tests/validation/ValidationFixture.h"

using namespace trunc32;

namespace {

using Check = bool (*)(const CheckContext&);

struct SpoiltCase {
    const char* check;
    Check run;
    InputType type;
};

const SpoiltCase spoiltCases[] = {
    {"CheckExtendedGeometric", &CheckGeometric<Extended>, InputType::Extended},
    {"CheckExtendedSteps", &CheckSteps<Extended>, InputType::Extended},
    {"CheckExtendedAllModes", &CheckAllModes<Extended>, InputType::Extended},
    {"CheckDoubleGeometric", &CheckGeometric<double>, InputType::Double},
    {"CheckDoubleSteps", &CheckSteps<double>, InputType::Double},
    {"CheckDoubleAllModes", &CheckAllModes<double>, InputType::Double},
    {"CheckSingleGeometric", &CheckGeometric<float>, InputType::Single},
    {"CheckSingleSteps", &CheckSteps<float>, InputType::Single},
    {"CheckSingleWideSteps", &CheckSingleWideSteps, InputType::Single},
    {"CheckSingleAllModes", &CheckAllModes<float>, InputType::Single},
};

void PutSpoiltCandidateInSlot(InputType type)
{
    switch (type) {
    case InputType::Extended: Trunc32ExtendedFunction = SpoiltExtended; break;
    case InputType::Double: Trunc32DoubleFunction = SpoiltDouble; break;
    case InputType::Single: Trunc32SingleFunction = SpoiltSingle; break;
    }
}

TEST_F(ValidationTest, EverySweepFailsAtTheFirstWrongAnswerOnXOrOnMinusXAndCallsNoMore)
{
    for (const SpoiltCase& c : spoiltCases)
        for (std::uint64_t wrongCall : {1001u, 1002u}) {   // at x, then at -x
            SCOPED_TRACE(std::string(c.check) + " wrong at call " + std::to_string(wrongCall));
            Select(StartUpSetting);
            PutSpoiltCandidateInSlot(c.type);
            SpoiltCallCount = 0;
            SpoiltCallNumber = wrongCall;
            EXPECT_FALSE(c.run(session.Checks()));
            EXPECT_EQ(SpoiltCallCount, wrongCall);
        }
}

// The spoilt candidate of the type in its slot, counting from now to its spoilt call.
void SpoilAtCall(InputType type, std::uint64_t call)
{
    PutSpoiltCandidateInSlot(type);
    SpoiltCallCount = 0;
    SpoiltCallNumber = call;
}

// A call wrong once is diagnosed by what that call gave, however a call again on its value goes.
TEST_F(ValidationTest, EverySweepsDiagnosisSaysWhatTheWrongCallGaveAndThatACallAgainAgrees)
{
    for (const SpoiltCase& c : spoiltCases)
        for (std::uint64_t wrongCall : {1001u, 5002u}) {   // in the first batch, at x; in the second, at -x
            SCOPED_TRACE(std::string(c.check) + " wrong at call " + std::to_string(wrongCall));
            Select(StartUpSetting);
            SpoilAtCall(c.type, wrongCall);
            SuiteRecord record;
            CheckContext context = session.Checks();
            context.record = &record;
            EXPECT_FALSE(c.run(context));
            ASSERT_TRUE(record.failure);
            const Diagnosis& d = *record.failure;
            EXPECT_EQ(d.passedBefore, wrongCall - 1);
            const std::string again = ", not reproduced when called again";
            ASSERT_GT(d.got.size(), again.size()) << d.got;
            EXPECT_EQ(d.got.substr(d.got.size() - again.size()), again);
            EXPECT_EQ(std::stoll(d.got), std::stoll(d.expected) + 1) << d.expected << " / " << d.got;
        }
}

// The sweeps read the status word once per batch: a value left on the x87 stack deep in one is
// still found at its own call, and the stack comes back empty.
TEST_F(ValidationTest, EverySweepFindsAValueLeftOnTheX87StackAtTheCallThatLeftIt)
{
    SpoiltLeavesValue = 1;
    for (const SpoiltCase& c : spoiltCases)
        for (std::uint64_t wrongCall : {1001u, 5002u}) {   // in the first batch, at x; in the second, at -x
            SCOPED_TRACE(std::string(c.check) + " breaks at call " + std::to_string(wrongCall));
            Select(StartUpSetting);
            PutSpoiltCandidateInSlot(c.type);
            SpoiltCallCount = 0;
            SpoiltCallNumber = wrongCall;
            try {
                c.run(session.Checks());
                ADD_FAILURE() << "passed";
            } catch (const CallFrameBroken& broken) {
                EXPECT_NE(std::string(broken.what()).find("x87 stack depth 1 after the call"), std::string::npos) << broken.what();
            }
            EXPECT_EQ(SpoiltCallCount, wrongCall);
            EXPECT_EQ(X87StackDepth(), 0);
        }
    SpoiltLeavesValue = 0;
}

// The bits of the argument the spoilt call was given, as a raise names them.
std::string SpoiltArgumentBits(InputType type)
{
    char text[32];
    switch (type) {
    case InputType::Extended:
        std::snprintf(text, sizeof text, "0x%04X%016llX", static_cast<unsigned>(SpoiltArgument[1]),
            static_cast<unsigned long long>(SpoiltArgument[0]));
        break;
    case InputType::Double: std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(SpoiltArgument[0])); break;
    case InputType::Single: std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(SpoiltArgument[0])); break;
    }
    return text;
}

// The sweeps make their calls under a checkpoint of their own: a stranger's routine that crashes
// or hangs deep in a batch, its registers, word and MXCSR spoilt, comes back at that very call,
// raised (a hang naming the value it was given), with the caller's state as it was at the call
// (the all-modes checks call under each setting's word in turn) and MXCSR's control bits.
TEST_F(ValidationTest, EverySweepContainsACrashOrAHangAtTheCallThatMadeIt)
{
    using namespace std::chrono_literals;
    const NoReturnLimit limit(100ms);
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    const std::pair<const char*, std::string> strangers[] = {
        {"ForeignSegfault", "crashed: SIGSEGV at " + foreign.Place("ForeignSegfaultAt")},
        {"ForeignSpin", "no return from "},
    };
    for (const SpoiltCase& c : spoiltCases)
        for (const auto& [symbol, message] : strangers) {
            SCOPED_TRACE(std::string(c.check) + " into " + symbol);
            Select(StartUpSetting);
            const unsigned mxcsr = _mm_getcsr();
            PutSpoiltCandidateInSlot(c.type);
            SpoiltCallCount = 0;
            SpoiltCallNumber = 5002;   // in the second batch, at -x
            SpoiltJumpsTo = foreign.Symbol(symbol);
            try {
                c.run(session.Checks());
                ADD_FAILURE() << "passed";
            } catch (const Exception& raised) {
                const std::string what = raised.Message();
                EXPECT_EQ(what.rfind(message, 0), 0u) << what;
                if (message.starts_with("no return")) {
                    EXPECT_NE(what.find("(" + SpoiltArgumentBits(c.type) + ")"), std::string::npos) << what;
                }
            }
            SpoiltJumpsTo = nullptr;
            EXPECT_EQ(SpoiltCallCount, 5002u);
            EXPECT_EQ(X87StackDepth(), 0);
            EXPECT_EQ(Get8087CW(), SpoiltWord);
            EXPECT_EQ(_mm_getcsr() & 0xFFC0, mxcsr & 0xFFC0);   // the control bits: the flags are the calls'

        }
}

// Six values live across the check, each held in a register (the empty asm statements keep the
// compiler from folding them), so most of them in callee-saved registers: the unwinder gives
// those back only if the leaf's frame says where it saved them.
[[gnu::noinline]] bool RegistersSurviveAFault(Session& session, Check run, const volatile std::uint64_t (&marks)[6])
{
    std::uint64_t a = marks[0], b = marks[1], c = marks[2], d = marks[3], e = marks[4], f = marks[5];
    asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d), "+r"(e), "+r"(f));
    try {
        run(session.Checks());
    } catch (const EProcessorFault&) {
        asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d), "+r"(e), "+r"(f));
        return a == marks[0] && b == marks[1] && c == marks[2] && d == marks[3] && e == marks[4] && f == marks[5];
    }
    return false;
}

TEST_F(ValidationTest, AFaultInsideASweepReachesTheCallerWithItsRegistersAsTheyWere)
{
    const std::pair<Check, std::function<void()>> faults[] = {
        // pending when the candidate returns: raised at the leaf's wait after the call
        {&CheckGeometric<double>, [] { Trunc32DoubleFunction = LeavesInvalidPending; }},
        // raised inside the candidate, unwound through the leaf's call
        {&CheckGeometric<float>, [] { Trunc32SingleFunction = PlantedSingleStoresSixteenBits; }},
    };
    const volatile std::uint64_t marks[6] = {0x1111111111111111, 0x2222222222222222, 0x3333333333333333,
        0x4444444444444444, 0x5555555555555555, 0x6666666666666666};
    for (const auto& [run, plant] : faults) {
        plant();
        EXPECT_TRUE(RegistersSurviveAFault(session, run, marks));
        EXPECT_EQ(X87StackDepth(), 0);
        EXPECT_EQ(Get8087CW(), Default8087CW);
    }
}

} // namespace
