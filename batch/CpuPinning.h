#pragma once

#include <sched.h>

namespace trunc32 {

// The processors this thread may run on, put back when the pin goes out of scope.
class CpuPin {
public:
    // Pins the calling thread to processor cpu; does nothing for a negative cpu.
    explicit CpuPin(int cpu);
    ~CpuPin();
    CpuPin(const CpuPin&) = delete;
    CpuPin& operator=(const CpuPin&) = delete;

private:
    cpu_set_t previous_;
    bool pinned_ = false;
};

// Whether this thread may run on processor cpu.
bool CpuAllowed(int cpu);

} // namespace trunc32
