#pragma once

// The shared area of one judge process, as the parent reads it: a memfd that the child maps as
// its InFlightArea, and what the slots say about the calls under way.

#include <cstdint>
#include <optional>

#include "candidates/InputTypes.h"
#include "fpcontrol/InFlight.h"

namespace trunc32 {

// A fresh area in a memfd, mapped shared; unmapped and closed with it.
class SharedArea {
public:
    SharedArea();
    ~SharedArea();
    SharedArea(const SharedArea&) = delete;
    SharedArea& operator=(const SharedArea&) = delete;

    int Descriptor() const { return fd_; }
    InFlightArea& Area() const { return *area_; }

private:
    int fd_ = -1;
    InFlightArea* area_ = nullptr;
};

// The child's side: the area on descriptor fd, mapped shared; none when it cannot be.
InFlightArea* MapSharedArea(int fd);

// A slot as read at one moment.
struct SlotReading {
    std::uint64_t calls = 0;
    std::uint32_t progress = 0;
    std::uint64_t input = 0;   // the input's first bytes: a leaf that publishes one run moves these at every call
    bool InCall() const { return calls % 2 == 1; }
};

// How many slots the child has handed out (at most InFlightSlots).
std::uint32_t ClaimedSlots(const InFlightArea& area);
SlotReading ReadSlot(const InFlightArea& area, std::uint32_t slot);

// The slot whose input names a death: the culprit's, once it has made a call (a routine that
// broke its stack dies after its call returned), else the lowest one inside a call; none when no
// call is under way.
std::optional<std::uint32_t> SlotInFlight(const InFlightArea& area);

// The calls that had returned, on every thread.
std::uint64_t ReturnedCalls(const InFlightArea& area);

// The slot's input type, when it names one.
std::optional<InputType> SlotType(const InFlightArea& area, std::uint32_t slot);

// The calling thread's slot index in the area, or -1 when its slot is not the area's.
std::int32_t ThreadSlotIndex(const InFlightArea& area);

} // namespace trunc32
