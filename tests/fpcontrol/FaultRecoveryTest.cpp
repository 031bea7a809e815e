/*
 * Provokes real processor faults in assembly leaves and checks that each arrives as an
 * EProcessorFault with the right message and leaves the thread's state intact. The table
 * faultCases pairs each fault with the MXCSR it needs, and RaisedMessage turns whatever happened
 * into a text to compare. The tests look at repeated faults on one thread, at callee-saved
 * registers after unwinding, and at two threads faulting at once under different control words.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <xmmintrin.h>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/RtlTrunc.h"
#include "fpcontrol/X87Arithmetic.h"
#include "tests/support/X87State.h"

using namespace trunc32;

extern "C" {
std::int32_t SseDivideFirst(float a, float b);
std::int32_t SseDivideAfterSaves(float a, float b);
void X87DivideOneByZero();
void IllegalInstruction();
}

namespace {

// Divide-by-zero unmasked in SSE, everything else as the default.
constexpr std::uint32_t SseZeroDivideLive = 0x1F80 & ~0x0200u;
// The six sticky exception flags of MXCSR. Arithmetic sets them as it goes, so they are left out
// when the control bits are compared.
constexpr std::uint32_t SseFlags = 0x3F;

// Compares signal by signal, as sigset_t has no equality of its own and its layout is up to the
// system.
bool SameMask(const sigset_t& a, const sigset_t& b)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&a, signal) != sigismember(&b, signal))
            return false;
    return true;
}

sigset_t CurrentMask()
{
    sigset_t mask;
    // With a null new set the call only reads the mask, and its first argument is ignored.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return mask;
}

// One fault of a leaf of ours: how it is provoked, the MXCSR it runs under, and its message.
struct FaultCase {
    const char* what;
    std::function<void()> fault;
    std::uint32_t mxcsr;
    const char* message;
};

const FaultCase faultCases[] = {
    {"x87 invalid operation (the reference out of range)", [] { RtlTruncDouble(1e300); }, 0x1F80,
        "Invalid floating point operation"},
    {"x87 division by zero", [] { X87DivideOneByZero(); }, 0x1F80, "Floating point division by zero"},
    {"x87 overflow of a double store",
        [] {
            // The product, 1e600, fits the exponent range of an x87 register but not that of a
            // double, which ends near 1.8e308, so it is the store that overflows.
            const double huge = 1e300;
            double product;
            X87MulDouble(&product, &huge, &huge);
        },
        0x1F80, "Floating point overflow"},
    {"SSE division by zero as the leaf's first instruction", [] { SseDivideFirst(1.0f, 0.0f); }, SseZeroDivideLive,
        "Floating point division by zero"},
    {"SSE division by zero after the leaf saved every callee-saved register",
        [] { SseDivideAfterSaves(1.0f, 0.0f); }, SseZeroDivideLive, "Floating point division by zero"},
    {"illegal instruction", [] { IllegalInstruction(); }, 0x1F80,
        "Illegal instruction: the processor does not support an instruction of this routine"},
};

// The message of the EProcessorFault that fault raised, or what went wrong instead.
std::string RaisedMessage(const FaultCase& fault)
{
    try {
        fault.fault();
    } catch (const EProcessorFault& error) {
        // The handler also catches derived classes; those are reported by type name, so they
        // cannot pass for the plain fault even with the same message.
        if (typeid(error) != typeid(EProcessorFault))
            return std::string("a ") + typeid(error).name();
        return error.Message();
    } catch (const std::exception& error) {
        return std::string("not a processor fault: ") + error.what();
    }
    return "no error";
}

TEST(FaultRecovery, EachFaultOfOurLeavesRaisesItsMessageAndPutsBackWordStackMxcsrAndSignalMask)
{
    // Kept so that a case which unmasks division by zero does not leave it unmasked for the next
    // case or test.
    const std::uint32_t outerMxcsr = _mm_getcsr();
    for (const FaultCase& fault : faultCases) {
        SCOPED_TRACE(fault.what);
        _mm_setcsr(fault.mxcsr);
        const std::uint16_t word = Get8087CW();
        const sigset_t mask = CurrentMask();
        // Repeated because damage may only show on the next fault: if the signal stayed blocked, a
        // second hardware fault would end the process, and leftover registers would add up on the
        // x87 stack.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(RaisedMessage(fault), fault.message);
            EXPECT_TRUE(SameMask(CurrentMask(), mask));
            EXPECT_EQ(Get8087CW(), word);
            EXPECT_EQ(X87StackDepth(), 0);
            EXPECT_EQ(_mm_getcsr() & ~SseFlags, fault.mxcsr);
        }
        _mm_setcsr(outerMxcsr);
    }
}

TEST(FaultRecovery, TheCallerKeepsTheCalleeSavedRegistersALeafSpoiltBeforeItFaulted)
{
    _mm_setcsr(SseZeroDivideLive);
    // Held in the registers themselves across the call, so only the unwinder can put them back.
    register std::uint64_t rbx asm("rbx") = 0x0B0B0B0B0B0B0B0Bu;
    register std::uint64_t r12 asm("r12") = 0x1212121212121212u;
    register std::uint64_t r13 asm("r13") = 0x1313131313131313u;
    register std::uint64_t r14 asm("r14") = 0x1414141414141414u;
    register std::uint64_t r15 asm("r15") = 0x1515151515151515u;
    // Tells the compiler that the registers are read and changed here, so it must really load the
    // five values and cannot treat them as known constants later. The matching statement after the
    // call makes it take them from the registers again.
    asm volatile("" : "+r"(rbx), "+r"(r12), "+r"(r13), "+r"(r14), "+r"(r15));
    bool raised = false;
    try {
        SseDivideAfterSaves(1.0f, 0.0f);
    } catch (const EProcessorFault&) {
        raised = true;
    }
    asm volatile("" : "+r"(rbx), "+r"(r12), "+r"(r13), "+r"(r14), "+r"(r15));
    // Copied out before any further call, since the checks below use registers themselves.
    const std::uint64_t after[] = {rbx, r12, r13, r14, r15};
    _mm_setcsr(0x1F80);
    EXPECT_TRUE(raised);
    // Each register has its own pattern, so a swapped pair would be noticed as well as a lost
    // value.
    const std::uint64_t before[] = {0x0B0B0B0B0B0B0B0Bu, 0x1212121212121212u, 0x1313131313131313u,
        0x1414141414141414u, 0x1515151515151515u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(after[i], before[i]) << "register " << i << " of rbx, r12-r15";
}

// What one thread saw over its faults: how many raised the right message, and how often the
// word or the signal mask afterwards was not the one before.
struct ThreadTally {
    int raised = 0;
    int wrongWord = 0;
    int wrongMask = 0;
};

TEST(FaultRecovery, TwoThreadsFaultingThousandsOfTimesEachRecoverEveryTime)
{
    // The six cases are taken in turn: 4000 = 6 * 666 + 4, so the first four occur 667 times and
    // the last two 666 times. With a default of 0x1332 the words below become 0x1832 (single, up)
    // and 0x1632 (double, down).
    constexpr int Faults = 4000;
    // Different precision and rounding on each thread; invalid and zero-divide unmasked in both.
    const std::uint16_t words[2] = {static_cast<std::uint16_t>((Default8087CW & 0xF0FA) | 0x0800),
        static_cast<std::uint16_t>((Default8087CW & 0xF0FA) | 0x0600)};
    // Each thread writes only its own element and the main thread reads them after the joins, so
    // no lock is needed.
    ThreadTally tallies[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            // The control word and MXCSR belong to the thread, so they are loaded inside it and
            // not before it starts.
            LoadThreadControl(words[t], SseZeroDivideLive);
            const std::uint16_t stored = Get8087CW();
            // The threads run under different words, so one common value could not restore both.
            // This object gives recovery the word of its own thread and has to live until the loop
            // ends.
            const ThreadRecoveryWord recovery(stored);
            const sigset_t mask = CurrentMask();
            for (int i = 0; i < Faults; ++i) {
                const FaultCase& fault = faultCases[i % std::size(faultCases)];
                // A comparison adds 1 or 0. Counting keeps thousands of iterations to three
                // numbers, which the main thread checks once.
                tallies[t].raised += RaisedMessage(fault) == fault.message;
                tallies[t].wrongWord += Get8087CW() != stored;
                tallies[t].wrongMask += !SameMask(CurrentMask(), mask);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const ThreadTally& tally : tallies) {
        EXPECT_EQ(tally.raised, Faults);
        EXPECT_EQ(tally.wrongWord, 0);
        EXPECT_EQ(tally.wrongMask, 0);
    }
}

} // namespace
