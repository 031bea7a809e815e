/*
 * Creates and maps the memory in which the child's threads publish their calls, and reads it from
 * the supervising side. SharedArea owns the descriptor and its mapping; MapSharedArea maps the
 * same memory from a descriptor. The readers work while threads may still be writing, so they use
 * atomic loads for counters and bound each slot index by the number claimed.
 */
#include "judge/JudgeArea.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

void* MapArea(int fd) { return mmap(nullptr, sizeof(InFlightArea), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); }

template <class T> T Relaxed(const T& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }

} // namespace

SharedArea::SharedArea()
{
    // With MFD_CLOEXEC the descriptor does not survive an exec unless the flag is cleared or the
    // descriptor is duplicated for the child.
    fd_ = memfd_create("trunc32bench-judge-area", MFD_CLOEXEC);
    if (fd_ < 0 || ftruncate(fd_, sizeof(InFlightArea)) != 0) {
        // close may change errno, so the cause is saved first.
        const int error = errno;
        if (fd_ >= 0)
            close(fd_);
        throw Exception(std::string("cannot start the judge: no shared area: ") + std::strerror(error));
    }
    void* mapped = MapArea(fd_);
    if (mapped == MAP_FAILED) {
        const int error = errno;
        close(fd_);
        throw Exception(std::string("cannot start the judge: no shared area: ") + std::strerror(error));
    }
    // A fresh memfd reads as zeros: the header needs only its culprit set.
    area_ = static_cast<InFlightArea*>(mapped);
    // Zero would name slot 0 as the culprit; -1 names none.
    area_->culprit.store(-1);
}

SharedArea::~SharedArea()
{
    munmap(area_, sizeof(InFlightArea));
    close(fd_);
}

InFlightArea* MapSharedArea(int fd)
{
    void* mapped = MapArea(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<InFlightArea*>(mapped);
}

std::uint32_t ClaimedSlots(const InFlightArea& area)
{
    // ThreadInFlight raises the counter even when the slots have run out, so it can pass
    // InFlightSlots and is capped before it serves as a loop bound.
    const std::uint32_t claimed = area.claimed.load(std::memory_order_acquire);
    return claimed < InFlightSlots ? claimed : static_cast<std::uint32_t>(InFlightSlots);
}

SlotReading ReadSlot(const InFlightArea& area, std::uint32_t slot)
{
    std::uint64_t input;
    std::memcpy(&input, area.slots[slot].input, sizeof input);
    return {Relaxed(area.slots[slot].calls), Relaxed(area.slots[slot].progress), input};
}

std::optional<std::uint32_t> SlotInFlight(const InFlightArea& area)
{
    const std::uint32_t claimed = ClaimedSlots(area);
    const std::int32_t culprit = area.culprit.load();
    // A recorded culprit wins if its slot is claimed and has seen a call; otherwise the lowest
    // slot still inside a call is taken.
    if (culprit >= 0 && static_cast<std::uint32_t>(culprit) < claimed && ReadSlot(area, static_cast<std::uint32_t>(culprit)).calls != 0)
        return static_cast<std::uint32_t>(culprit);
    for (std::uint32_t slot = 0; slot < claimed; ++slot)
        if (ReadSlot(area, slot).InCall())
            return slot;
    return std::nullopt;
}

std::uint64_t ReturnedCalls(const InFlightArea& area)
{
    std::uint64_t returned = 0;
    // The counter advances twice a call, on entry and on return, so 7 means 3 calls returned and
    // one under way.
    for (std::uint32_t slot = 0; slot < ClaimedSlots(area); ++slot)
        returned += ReadSlot(area, slot).calls / 2;
    return returned;
}

std::optional<InputType> SlotType(const InFlightArea& area, std::uint32_t slot)
{
    const std::uint8_t type = Relaxed(area.slots[slot].type);
    // The byte comes from shared memory, so a value above Single, the highest type, gives none
    // instead of an invalid enum value.
    if (type > static_cast<std::uint8_t>(InputType::Single))
        return std::nullopt;
    return static_cast<InputType>(type);
}

std::int32_t ThreadSlotIndex(const InFlightArea& area)
{
    // A thread that got no slot in the area uses a private one, whose index falls outside the
    // range and gives -1.
    const std::ptrdiff_t index = ThreadInFlight() - area.slots;
    return index >= 0 && index < static_cast<std::ptrdiff_t>(InFlightSlots) ? static_cast<std::int32_t>(index) : -1;
}

} // namespace trunc32
