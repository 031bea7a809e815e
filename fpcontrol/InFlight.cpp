#include "fpcontrol/InFlight.h"

namespace trunc32 {

namespace {

std::atomic<InFlightArea*> publishedArea{nullptr};

// The next slot of the published area while it has room; else (past its last slot, or in a
// process without one) the thread's own, which nobody reads.
InFlight* ClaimSlot()
{
    thread_local constinit InFlight own{};
    if (InFlightArea* area = PublishedArea()) {
        // Past the last slot claimed keeps counting: the slots in use are the first min(claimed, InFlightSlots).
        const std::uint32_t index = area->claimed.fetch_add(1);
        if (index < InFlightSlots)
            return &area->slots[index];
    }
    return &own;
}

} // namespace

InFlightArea* PublishedArea() { return publishedArea.load(std::memory_order_acquire); }

void PublishInto(InFlightArea* area) { publishedArea.store(area, std::memory_order_release); }

InFlight* ThreadInFlight()
{
    thread_local InFlight* const slot = ClaimSlot();
    return slot;
}

} // namespace trunc32
