// Crashes and hangs of routines without call-frame information: contained at the calling leaf's
// checkpoint on any thread, the caller's state put back; anywhere else still fatal.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <typeinfo>
#include <vector>
#include <xmmintrin.h>

#include "candidates/IntegerOverflow.h"
#include "candidates/Invokers.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/RoutineThread.h"
#include "tests/support/ContainedCall.h"
#include "tests/support/ForeignRoutines.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

using namespace std::chrono_literals;

struct CrashCase {
    const char* what;
    const char* symbol;
    std::string message;   // with the input the case is called on
};

std::vector<CrashCase> CrashCases(const std::string& spinInput)
{
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    return {
        {"a segmentation fault", "ForeignSegfault", "crashed: SIGSEGV at " + foreign.Place("ForeignSegfaultAt")},
        {"a push onto a wrecked stack pointer", "ForeignWreckedStack", "crashed: SIGSEGV at " + foreign.Place("ForeignWreckedStackAt")},
        {"an illegal instruction", "ForeignIllegal", "crashed: SIGILL at " + foreign.Place("ForeignIllegalAt")},
        {"an integer division by zero", "ForeignDivide", "crashed: SIGFPE at " + foreign.Place("ForeignDivideAt")},
        {"a loop that never returns", "ForeignSpin", "no return from ForeignSpin on input " + spinInput},
    };
}

// Every case through a full and a fast invoker, twice each; what went wrong, one line each.
std::string RunCases()
{
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    std::string wrong;
    const double d = 1.5;
    const float f = -2.25f;
    for (const CrashCase& c : CrashCases("1.5000000000000000e+00 (0x3FF8000000000000)"))
        for (int round = 0; round < 2; ++round) {
            const std::string got = Contained([&] { InvokeDouble(foreign.As<TTrunc32DoubleFunction>(c.symbol), &d); });
            if (got != c.message)
                wrong += std::string(c.what) + " (full): " + got + "\n";
        }
    for (const CrashCase& c : CrashCases("-2.25000000e+00 (0xC0100000)")) {
        const std::string got = Contained([&] { InvokeFastSingle(foreign.As<TTrunc32SingleFunction>(c.symbol), &f); });
        if (got != c.message)
            wrong += std::string(c.what) + " (fast): " + got + "\n";
    }
    return wrong;
}

TEST(RoutineCrash, EachCrashAndHangOnTheMainThreadFailsTheRoutineAndPutsTheCallersStateBack)
{
    const NoReturnLimit limit(200ms);
    EXPECT_EQ(RunCases(), "");
    // The thread goes on calling: a routine that works is called as before.
    const Extended two = ExtendedFromDouble(2.0);
    EXPECT_EQ(InvokeExtended(ForeignRoutines::Get().As<TTrunc32ExtendedFunction>("ForeignX87Store"), &two), 2);
}

TEST(RoutineCrash, WorkerThreadsCrashingAndHangingAtOnceEachResumeAtTheirOwnCheckpoint)
{
    const NoReturnLimit limit(200ms);
    std::string wrong[3];
    std::vector<std::thread> threads;
    for (std::string& w : wrong)
        threads.emplace_back([&w] {
            const RoutineThread routineThread;
            Set8087CW(Default8087CW);
            w = RunCases();
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& w : wrong)
        EXPECT_EQ(w, "");
}

TEST(RoutineCrash, AnInvalidOperationOrTheErrorFunctionIsTheRoutineRefusingAsTheBuiltInsDo)
{
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    const Extended huge = ExtendedFromDouble(1e10);
    const double one = 1.0;
    struct Refusal {
        const char* what;
        std::function<void()> call;
        const std::type_info& type;
        std::string message;
    };
    const Refusal refusals[] = {
        {"an x87 store out of range", [&] { InvokeExtended(foreign.As<TTrunc32ExtendedFunction>("ForeignX87Store"), &huge); },
            typeid(EProcessorFault), "Invalid floating point operation"},
        {"trunc32_raise_integer_overflow", [&] { InvokeDouble(foreign.As<TTrunc32DoubleFunction>("ForeignRaises"), &one); },
            typeid(Exception), IntegerOverflowMessage},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const std::uint16_t word = Get8087CW();
        try {
            r.call();
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(typeid(error), r.type);
            EXPECT_EQ(error.Message(), r.message);
        }
        EXPECT_EQ(Get8087CW(), word);
        EXPECT_EQ(X87StackDepth(), 0);
    }
    // Where refusals are counted, the function notes one and returns the indefinite.
    const RecordIntegerOverflows record;
    const std::uint64_t noted = *RecordIntegerOverflows::Count();
    EXPECT_EQ(InvokeDouble(foreign.As<TTrunc32DoubleFunction>("ForeignRaises"), &one), INT32_MIN);
    EXPECT_EQ(*RecordIntegerOverflows::Count(), noted + 1);
}

TEST(RoutineCrashDeathTest, AFaultOutsideACallIntoARoutineStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    // Our own code, and a routine's code called without a leaf's checkpoint. A stray access goes
    // on to the action before ours: the default's signal, or a sanitizer's report and exit.
    volatile std::uintptr_t stray = 8;
    EXPECT_DEATH(static_cast<void>(*reinterpret_cast<volatile int*>(stray)), "SIGSEGV at 0x[0-9a-f]+, outside the routines under test");
    EXPECT_DEATH(foreign.As<void (*)()>("ForeignSegfault")(), "outside the routines under test");
    EXPECT_EXIT(foreign.As<void (*)()>("ForeignIllegal")(), testing::KilledBySignal(SIGABRT), "outside the x87 routines");
    // Nor is a bus error that another process sends the watchdog's probe.
    EXPECT_DEATH(kill(getpid(), SIGBUS), "SIGBUS at 0x[0-9a-f]+, outside the routines under test");
}

} // namespace
