/*
 * Narrows the calling thread's processor mask to one processor and later restores the mask saved
 * beforehand.
 */
#include "batch/CpuPinning.h"

namespace trunc32 {

CpuPin::CpuPin(int cpu)
{
    if (cpu < 0 || sched_getaffinity(0, sizeof previous_, &previous_) != 0)
        return;
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    pinned_ = sched_setaffinity(0, sizeof only, &only) == 0;
}

CpuPin::~CpuPin()
{
    // Without a successful pin the mask was never changed, so nothing is put back.
    if (pinned_)
        sched_setaffinity(0, sizeof previous_, &previous_);
}

bool CpuAllowed(int cpu)
{
    cpu_set_t allowed;
    return cpu >= 0 && cpu < CPU_SETSIZE && sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_ISSET(cpu, &allowed);
}

} // namespace trunc32
