#pragma once

#include <cstdint>

namespace trunc32 {

extern "C" {
// Correct candidates (a GYB routine each), but for the call numbered SpoiltCallNumber, whose
// result is one more than the truncation (or, with SpoiltLeavesValue non-zero, right, with one
// value left on the x87 stack; or, with SpoiltJumpsTo set, that routine's, on the argument whose
// bits it keeps in SpoiltArgument: an Extended's significand, then its sign and exponent; and
// the control word it was called under in SpoiltWord).
// SpoiltCallCount counts every call.
std::int32_t SpoiltExtended(long double x);
std::int32_t SpoiltDouble(double x);
std::int32_t SpoiltSingle(float x);
extern std::uint64_t SpoiltCallCount;
extern std::uint64_t SpoiltCallNumber;
extern std::uint64_t SpoiltLeavesValue;
extern void* SpoiltJumpsTo;
extern std::uint64_t SpoiltArgument[2];
extern std::uint16_t SpoiltWord;
}

} // namespace trunc32
