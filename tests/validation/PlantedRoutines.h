#pragma once

#include <cstdint>

#include "candidates/Trunc32Types.h"

namespace trunc32 {

extern "C" {
// Faulty candidates, each wrong in one way.
std::int32_t PlantedExtendedRoundsByControlWord(long double x);   // rounds by RC instead of truncating
std::int32_t PlantedExtendedAccepts2To31(long double x);          // returns the low half of 2^31
std::int32_t PlantedDoubleMasksZeroDivide(double x);              // leaves ZM set in the control word
std::int32_t PlantedDoubleUnmasksInexact(double x);               // clears PM, then a fraction faults
std::int32_t PlantedDoubleFloors(double x);                       // wrong for negative fractions only
std::int32_t PlantedSingleStoresSixteenBits(float x);             // faults from 32768 up
std::int32_t PlantedSingleWrongAtOneInput(float x);               // one too many at 0x449A522B only
std::int32_t PlantedSingleWrongAtMinus2To31(float x);           // 2147483647 at -2^31 only
std::int32_t PlantedSingleRoundsUnderSingleDown(float x);         // floors under Single/rmDown only
std::int32_t PlantedSingleUnmasksInexact(float x);                // clears PM and keeps it; fractions fault
std::int32_t PlantedSingleSilentIndefinite(float x);              // returns 0x80000000 without refusing
std::int32_t PlantedSingleSilentIndefiniteOnNaN(float x);         // the same on a NaN alone, FISTTP otherwise
std::int32_t PlantedSingleRefusesWithSeven(float x);              // refuses, returning 7
std::int32_t PlantedSingleSilentInRun(float x);                   // refuses, but not at 0x4F000080
std::int32_t PlantedSingleNaNFaults(float x);                     // NaN the indefinite unrefused, but 7 at 0x7F800040, refused at 0x7F800050
// FISTTP, but 7 at the one input whose bits PlantedWrongBits holds (as RecordedArgument keeps them).
std::int32_t PlantedExtendedWrongAtBits(long double x);
std::int32_t PlantedDoubleWrongAtBits(double x);
std::int32_t PlantedSingleWrongAtBits(float x);
// Right but on the call that brings PlantedCallsLeft from 1 to 0 (any thread's): one more there.
std::int32_t PlantedSingleWrongOnce(float x);
std::int32_t PlantedDoubleWrongOnce(double x);
std::int32_t PlantedExtendedWrongOnce(long double x);
extern std::int64_t PlantedCallsLeft;

// Correct candidates (a GYB routine each) that first record their argument.
std::int32_t RecordingExtended(long double x);
std::int32_t RecordingDouble(double x);
std::int32_t RecordingSingle(float x);

// An argument as recorded: an Extended's significand and sign-exponent, or a Double's or Single's
// bits in low.
struct RecordedArgument {
    std::uint64_t low;
    std::uint64_t high;
};
extern std::uint64_t RecordedCallCount;
extern RecordedArgument RecordedFirstArguments[8];
extern RecordedArgument RecordedLastArgument;
extern RecordedArgument PlantedWrongBits;   // where the WrongAtBits routines return 7
}

} // namespace trunc32
