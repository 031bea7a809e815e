#pragma once

#include <cstdint>

namespace trunc32 {

// Routines that return a value where the reference refuses, each keeping one contract: a C cast
// (the indefinite), saturation, the truncation modulo 2^32. The Double and Single ones use SSE
// conversions alone; the Extended one classifies by the bits before any x87 load.
std::int32_t CastSingle(float x);             // CVTTSS2SI: 0x80000000 out of range and for NaN
std::int32_t SaturateSingle(float x);         // INT32_MIN or INT32_MAX by sign, 0 for NaN
std::int32_t WrapSingle(float x);             // the 64-bit truncation's low half, by SSE arithmetic; 0 for NaN
std::int32_t RoundSingle(float x);            // CVTSS2SI: rounds to nearest in range, wrong for fractions
std::int32_t CrashSingle(float x);            // CVTTSS2SI in range; out of range raises RoutineCrashed
std::int32_t CastDouble(double x);
std::int32_t SaturateDouble(double x);
std::int32_t WrapDouble(double x);

extern "C" {
std::int32_t ContractExtendedSaturates(long double x);   // saturates, 0 for every encoding the x87 refuses
}

} // namespace trunc32
