// What a calling thread publishes, until the leaves' own publication is built (compiled only
// while fpcontrol/InFlight.cpp is missing): the area and each thread's slot in it, which no
// leaf writes yet.

#include "fpcontrol/InFlight.h"

namespace trunc32 {

namespace {

std::atomic<InFlightArea*> published{nullptr};
thread_local InFlight* threadSlot = nullptr;
thread_local InFlight privateSlot{};

} // namespace

InFlightArea* PublishedArea() { return published.load(std::memory_order_acquire); }

void PublishInto(InFlightArea* area) { published.store(area, std::memory_order_release); }

InFlight* ThreadInFlight()
{
    if (!threadSlot) {
        if (InFlightArea* area = PublishedArea()) {
            const std::uint32_t index = area->claimed.fetch_add(1);
            if (index < InFlightSlots)
                threadSlot = &area->slots[index];
        }
        if (!threadSlot)
            threadSlot = &privateSlot;
    }
    return threadSlot;
}

} // namespace trunc32
