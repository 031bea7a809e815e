#include "judge/child/ChildGuards.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <new>

#include "judge/JudgeArea.h"

namespace trunc32 {

namespace {

InFlightArea* guarded = nullptr;

void NoteCulprit()
{
    const std::int32_t slot = ThreadSlotIndex(*guarded);
    if (slot >= 0)
        guarded->culprit.store(slot);
}

void AtExit() { NoteCulprit(); }

// Returns: abort() then ends the process by the signal, as the parent expects to see it.
void OnAbort(int) { NoteCulprit(); }

void OnNoMemory()
{
    guarded->memoryReached.store(1);
    throw std::bad_alloc();
}

} // namespace

void GuardProcess(InFlightArea& area, std::uint64_t memoryLimit)
{
    guarded = &area;
    std::atexit(AtExit);
    struct sigaction action {};
    action.sa_handler = OnAbort;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
    std::set_new_handler(OnNoMemory);
    // The sanitizers reserve terabytes of address space for their shadow memory: under them no
    // limit can hold, and the program runs without one.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (memoryLimit != 0) {
        const rlimit limit{memoryLimit, memoryLimit};
        if (setrlimit(RLIMIT_AS, &limit) == 0)
            area.memoryLimit = memoryLimit;
    }
#else
    static_cast<void>(memoryLimit);
#endif
}

} // namespace trunc32
