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
// Loaded routines' ways of refusing, in and out of the rule: the integer-overflow error out of
// range and for NaN (as examples/trunc32.h asks); the same with the usual slip that refuses the
// in-range -2^31 too ("x <= INT_MIN"); an exception of the routine's own out of range.
std::int32_t RaiseSingle(float x);
std::int32_t SlipSingle(float x);
std::int32_t ThrowSingle(float x);
std::int32_t SlipDouble(double x);
std::int32_t ThrowDouble(double x);
inline constexpr const char* ThrownText = "out of range: no answer";
// CVTTSS2SI in range; out of range clears PM in the control word, then throws past the invoker,
// which puts no word back then.
std::int32_t UnmaskInexactAndThrowSingle(float x);
std::int32_t CastDouble(double x);
std::int32_t SaturateDouble(double x);
std::int32_t WrapDouble(double x);

extern "C" {
std::int32_t ContractExtendedSaturates(long double x);   // saturates, 0 for every encoding the x87 refuses
std::int32_t ContractSingleFlagsMinimum(float x);        // CVTTSS2SI; -2^31 and beyond refused by an x87 invalid operation
}

} // namespace trunc32
