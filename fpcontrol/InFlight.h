#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace trunc32 {

// What a thread that calls routines publishes about its calls, in memory a supervising process
// maps too, so that the call under way can be named after this process is gone (an exit, an
// abort, a kill, a hang). The leaves write it around every call; a thread of the tool's own
// process writes into a private one that nobody reads.
// Each on a cache line of its own: the walk's threads write theirs at every call.
struct alignas(64) InFlight {
    std::uint64_t calls;         // one more as a call starts and one more as it ends: odd while one is under way
    std::uint8_t input[16];      // the latest call's argument, its first bytes (10 for an extended)
    std::uint8_t type;           // its InputType
    std::uint8_t unused[3];
    std::uint32_t progress;      // the call's own progress as the watchdog last saw it (a sweep's step)
};
// The leaves write these offsets (CallCheckpoint.inc).
static_assert(sizeof(InFlight) == 64 && offsetof(InFlight, input) == 8 && offsetof(InFlight, type) == 24
    && offsetof(InFlight, progress) == 28);

// The shared area of a judge process: a header, then one InFlight per thread that calls routines.
inline constexpr std::size_t InFlightSlots = 512;

enum class JudgePhase : std::uint32_t { Starting, Loading, Running, Done };

struct InFlightArea {
    std::uint32_t magic;                  // InFlightMagic once the child has set it up
    std::atomic<std::uint32_t> phase;     // a JudgePhase
    std::atomic<std::uint32_t> claimed;   // slots handed to threads so far
    std::atomic<std::int32_t> culprit;    // the slot of the thread that ended the process, when it could say; -1 none
    char fatal[256];                      // the child's own words on a fatal fault: "SIGSEGV in libc.so.6+0x1a2b3"
    std::uint64_t memoryLimit;            // the child's RLIMIT_AS in bytes; 0 none
    std::atomic<std::uint32_t> memoryReached;   // an allocation failed under that limit
    std::uint32_t unused;
    InFlight slots[InFlightSlots];
};
inline constexpr std::uint32_t InFlightMagic = 0x54524A44;

// The area this process publishes into: none in the tool's own process (each thread then writes
// into a private slot), the shared one in a judge process, set once before any RoutineThread.
InFlightArea* PublishedArea();
void PublishInto(InFlightArea* area);

// The calling thread's slot: claimed from the area when there is one, else private.
InFlight* ThreadInFlight();

} // namespace trunc32
