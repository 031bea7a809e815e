#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <pthread.h>

namespace trunc32 {

struct InFlight;

// Makes the thread that builds it fit to call users' routines: an alternate signal stack, so that
// a routine that wrecked its stack pointer still reaches the fault handler, and a place on the
// watchdog's list, so that a call that does not return is interrupted; and the thread's InFlight
// slot (ThreadInFlight) as the place its leaves publish their calls, instead of the one nobody
// reads. Keep it alive while the thread calls routines; StartFloatingPointControl gives the
// starting thread one for good.
class RoutineThread {
public:
    RoutineThread();
    ~RoutineThread();
    RoutineThread(const RoutineThread&) = delete;
    RoutineThread& operator=(const RoutineThread&) = delete;

private:
    void* stack_;
    stack_t previous_;
    pthread_t thread_;
    InFlight* previousFlight_;
};

// How long one call may run before it is interrupted: 10 s, or the limit of the newest override
// alive. Tests shorten it.
class NoReturnLimit {
public:
    explicit NoReturnLimit(std::chrono::milliseconds limit);
    ~NoReturnLimit();
    NoReturnLimit(const NoReturnLimit&) = delete;
    NoReturnLimit& operator=(const NoReturnLimit&) = delete;

    // In nanoseconds; safe in a signal handler.
    static std::int64_t Nanoseconds();

private:
    std::int64_t previous_;
};

// Stops the watchdog's probes for good, in a process whose calls a supervising process watches
// through their published slots: a probe's signal ends a call blocked in the kernel (pause, a
// read), which then returns as if it had done its work, so that a routine blocked on every call
// would never be found hung.
void LeaveHangsToTheSupervisor();

// The watchdog's probe. SIGBUS, because ThreadSanitizer runs a handler for a fault signal at
// once, where it would hold any other signal back until the looping routine calls into code it
// watches, which may be never. The handler tells the probe from a fault by its si_code.
inline constexpr int WatchdogSignal = SIGBUS;

} // namespace trunc32
