/*
 * Reads two clocks as seconds in a double; their starting points are arbitrary, so use differences
 * between readings.
 */
#include "benchmark/ThreadClock.h"

#include <chrono>
#include <ctime>

namespace trunc32 {

double MonotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds()
{
    timespec now{};
    // Both readings of a difference must come from the same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace trunc32
