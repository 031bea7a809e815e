#pragma once

#include <cstdint>

namespace trunc32 {

extern "C" {
// Correct candidates (a GYB routine each), but for the call numbered SpoiltCallNumber, whose
// result is one more than the truncation (or, with SpoiltLeavesValue non-zero, right, with one
// value left on the x87 stack). SpoiltCallCount counts every call.
std::int32_t SpoiltExtended(long double x);
std::int32_t SpoiltDouble(double x);
std::int32_t SpoiltSingle(float x);
extern std::uint64_t SpoiltCallCount;
extern std::uint64_t SpoiltCallNumber;
extern std::uint64_t SpoiltLeavesValue;
}

} // namespace trunc32
