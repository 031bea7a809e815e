#pragma once

#include <cstdint>
#include <optional>

namespace trunc32 {

// Floating-point control at process start: Reinit8087 once, then the handler that turns a
// processor fault inside the project's assembly leaves into an EProcessorFault. The handler
// returns into a recovery stub, which reinitialises the unit under the thread's word and raises
// from an ordinary frame, so the catcher finds that word in force, an empty register stack and
// the signal mask as it was. A segmentation fault, bus error, illegal instruction or arithmetic
// fault in a loaded routine's code (ForeignCode.h) resumes instead in the leaf that called it, at
// the checkpoint that leaf took, and raises RoutineCrashed (an invalid operation there is the
// routine refusing: EProcessorFault); so does a call the watchdog finds stalled (RoutineThread.h).
// Faults anywhere else stay fatal. Gives the calling thread a RoutineThread. Call before anything
// else, once per process.
void StartFloatingPointControl();

// For a loaded routine that raises: when the thread is inside a call into a routine, leaves it at
// the calling leaf's checkpoint, without unwinding the routine's frames, and has thrower throw
// from there. Returns only when no call is under way.
void LeaveRoutineCall(void (*thrower)());

// Marks the thread's call into a routine as over, for a throw out of the leaf that made it.
void EndRoutineCall();

// The word the recovery loads on this thread after a fault: Default8087CW, unless a
// ThreadRecoveryWord is alive on the thread. Workers that run under a setting of their own name
// it here, so that a fault puts their word back and not the window's.
class ThreadRecoveryWord {
public:
    explicit ThreadRecoveryWord(std::uint16_t word);
    ~ThreadRecoveryWord();
    ThreadRecoveryWord(const ThreadRecoveryWord&) = delete;
    ThreadRecoveryWord& operator=(const ThreadRecoveryWord&) = delete;

private:
    bool hadWord_;
    std::uint16_t previous_;
};

} // namespace trunc32
