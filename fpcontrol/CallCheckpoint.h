#pragma once

#include <cstddef>
#include <cstdint>

#include "fpcontrol/InFlight.h"

namespace trunc32 {

// Where a call into a routine without call-frame information is left when it crashes or hangs:
// taken by the leaf that calls the routine, just before the call (CallCheckpoint.inc), and read
// by the signal handler on the same thread. The recovery stub resumes there as if the call had
// returned into a raise, so nothing in the routine's own frames is ever unwound.
struct CallCheckpoint {
    std::uintptr_t stackPointer;     // the leaf's rsp at the call; 0 while no call is under way
    std::uintptr_t resume;           // a place in the leaf whose call-frame row fits that rsp
    std::uint64_t rbx, rbp, r12, r13, r14, r15;
    const void* input;               // the argument being passed
    const void* progress;            // 32 bits that change from one call to the next
    const void* routine;
    std::uint64_t arms;              // one more on every arming
    std::uint32_t mxcsr;
    std::uint16_t word;
    std::uint8_t inputType;          // an InputType
    std::uint8_t unused;
    InFlight* flight;                // where the thread publishes its calls; never null (RoutineThread)
    // The watchdog's probe keeps these, on the thread itself.
    std::uint64_t seenArms;
    std::uint32_t seenProgress;
    std::int64_t stalledSince;       // CLOCK_MONOTONIC nanoseconds; 0 before the first probe
};
// CallCheckpoint.inc writes these offsets.
static_assert(offsetof(CallCheckpoint, resume) == 8 && offsetof(CallCheckpoint, rbx) == 16
    && offsetof(CallCheckpoint, r15) == 56 && offsetof(CallCheckpoint, input) == 64
    && offsetof(CallCheckpoint, progress) == 72 && offsetof(CallCheckpoint, routine) == 80
    && offsetof(CallCheckpoint, arms) == 88 && offsetof(CallCheckpoint, mxcsr) == 96
    && offsetof(CallCheckpoint, word) == 100 && offsetof(CallCheckpoint, inputType) == 102
    && offsetof(CallCheckpoint, flight) == 104);

// The thread's checkpoint, initial-exec so that a leaf reaches it with one load from the GOT.
extern "C" constinit thread_local CallCheckpoint trunc32_call_checkpoint __attribute__((tls_model("initial-exec")));

} // namespace trunc32
