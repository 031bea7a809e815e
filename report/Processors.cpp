/*
 * Counts the processors in the calling thread's affinity mask, or else takes the hardware count.
 */
#include "report/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace trunc32 {

unsigned UsableProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    // hardware_concurrency may return 0 when the count is unknown; max turns that into 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace trunc32
