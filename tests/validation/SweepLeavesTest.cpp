// The sweeps run in assembly leaves: each compares on x and on -x and stops at the first wrong
// answer, and a fault inside one unwinds to the caller as compiled code would.

#include <functional>
#include <string>
#include <utility>

#include "candidates/CallFrame.h"
#include "fpcontrol/Exception.h"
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
