#pragma once

#include <cstdint>

namespace trunc32 {

extern "C" {
// Correct candidates that first note what their thread's InFlight slot says of the call
// (NoteSlotReading, the test's own).
std::int32_t SlotReadingExtended(long double x);
std::int32_t SlotReadingDouble(double x);
std::int32_t SlotReadingSingle(float x);
// argument: the routine's own argument as it arrived; type: its InputType.
void NoteSlotReading(const unsigned char* argument, std::uint32_t type);
}

} // namespace trunc32
