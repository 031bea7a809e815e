#pragma once

#include <cstdint>

namespace trunc32 {

extern "C" {
// Correct candidates (a GYB routine each) that count their calls in CountedCalls.
std::int32_t CountingExtended(long double x);
std::int32_t CountingDouble(double x);
std::int32_t CountingSingle(float x);
extern std::uint64_t CountedCalls;

// Correct truncations that count their calls in CountedCalls and zero rbx, breaking the calling
// convention.
std::int32_t ClobbersRbxExtended(long double x);
std::int32_t ClobbersRbxDouble(double x);
std::int32_t ClobbersRbxSingle(float x);
// The same for the input whose bits are in ClobberedBits alone.
std::int32_t ClobbersRbxAtOneSingle(float x);
extern std::uint32_t ClobberedBits;
// The same as ClobbersRbxDouble, leaving MXCSR's rounding set to down instead.
std::int32_t ChangesMxcsrDouble(double x);

// A correct candidate that puts CountingSingle into Trunc32SingleFunction.
std::int32_t SwitchesToCountingSingle(float x);

// Routines that go wrong on some value of a sweep.
std::int32_t OverflowsFrom2To20Extended(long double x);        // throws "Integer owerflow" from 2^20
std::int32_t FaultsFrom32768Single(float x);                   // invalid-operation fault from 32768
std::int32_t LeavesPendingOnNegativeDouble(double x);          // a fault pending after a negative value
std::int32_t ReturnsZeroDouble(double x);                      // r2 = 0
std::int32_t ReturnsMinimumOrMinusOneExtended(long double x);  // r1 = -2^31, r2 = -1
}

} // namespace trunc32
