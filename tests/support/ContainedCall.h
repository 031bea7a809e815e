#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <xmmintrin.h>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "tests/support/X87State.h"

namespace trunc32 {

inline bool SameMask(const sigset_t& a, const sigset_t& b)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&a, signal) != sigismember(&b, signal))
            return false;
    return true;
}

// The message of the RoutineCrashed that call raised, after checking that the caller got back its
// callee-saved registers, control word, MXCSR, empty x87 stack and signal mask.
inline std::string Contained(const std::function<void()>& call)
{
    const std::uint16_t word = Get8087CW();
    const std::uint32_t mxcsr = _mm_getcsr() & ~0x3Fu;
    sigset_t mask, maskAfter;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    // Held in the registers themselves across the call, so only the recovery can put them back.
    register std::uint64_t rbx asm("rbx") = 0x0B0B0B0B0B0B0B0Bu;
    register std::uint64_t r12 asm("r12") = 0x1212121212121212u;
    register std::uint64_t r13 asm("r13") = 0x1313131313131313u;
    register std::uint64_t r14 asm("r14") = 0x1414141414141414u;
    register std::uint64_t r15 asm("r15") = 0x1515151515151515u;
    asm volatile("" : "+r"(rbx), "+r"(r12), "+r"(r13), "+r"(r14), "+r"(r15));
    std::string message = "no error";
    try {
        call();
    } catch (const RoutineCrashed& error) {
        message = error.Message();
    } catch (const std::exception& error) {
        message = std::string("not a crash: ") + error.what();
    }
    asm volatile("" : "+r"(rbx), "+r"(r12), "+r"(r13), "+r"(r14), "+r"(r15));
    const std::uint64_t after[] = {rbx, r12, r13, r14, r15};
    const std::uint64_t before[] = {0x0B0B0B0B0B0B0B0Bu, 0x1212121212121212u, 0x1313131313131313u, 0x1414141414141414u,
        0x1515151515151515u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(after[i], before[i]) << "register " << i << " of rbx, r12-r15";
    EXPECT_EQ(Get8087CW(), word);
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, mxcsr);
    EXPECT_EQ(X87StackDepth(), 0);
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_TRUE(SameMask(mask, maskAfter));
    return message;
}

} // namespace trunc32
