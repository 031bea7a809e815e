#pragma once

#include <array>
#include <cstdint>

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// The sweep's constants, each stored at the width the x87 loads it from.
extern "C" {
extern const float BenchStartValue;        // bits 0x0554AD2E: the Single nearest to 1e-35
extern const float BenchGrowthFactor;      // bits 0x3F800019: 1 + 25 * 2^-23
extern const float BenchUpperBound;        // bits 0x4F000000: 2^31
extern const double BenchScoreScale;       // 30.0
extern const float BenchScoreFactors[3];   // 24.0, 60.0, 60.0: days to seconds
}

// The sweep sets, one per input type, seven elements each, in static storage. A candidate kernel
// and the reference kernel of a type share its set; every run resets it before timing.
extern std::array<Extended, 7> ExtendedAccumulators;
extern std::array<double, 7> DoubleAccumulators;
extern std::array<float, 7> SingleAccumulators;

// The routine's last results: r1 for the value, r2 for its negation.
struct SweepResults {
    std::int32_t r1;
    std::int32_t r2;
};

// One sweep of a kernel run, of the element at set: the timed work and nothing else. A run makes
// one per element of its set, so that a command may stop between two. The candidate leaves call
// the routine in *slot, read afresh at every call; the reference leaves call the reference core
// (keeping the low 32 bits of its result). A routine's error leaves the sweep where it stopped.
extern "C" {
void SweepExtendedCandidate(Extended* set, SweepResults* results, const TTrunc32ExtendedFunction* slot);
void SweepDoubleCandidate(double* set, SweepResults* results, const TTrunc32DoubleFunction* slot);
void SweepSingleCandidate(float* set, SweepResults* results, const TTrunc32SingleFunction* slot);
void SweepExtendedReference(Extended* set, SweepResults* results);
void SweepDoubleReference(double* set, SweepResults* results);
void SweepSingleReference(float* set, SweepResults* results);
// The untimed pass of a loaded routine: the first element's sweep (the seven make the same values).
// The bare leaves call the routine in *slot as the kernel does, compare the stack pointer, the
// callee-saved registers and canary words above the argument area after every call, and the
// control word, TOP and the direction flag after the sweep: 1 at the first break (the sweep stops
// there), else 0. They leave MXCSR and the tag word to the caller. The others make each call
// through an invoker of its type, which raises CallFrameBroken on the first call that broke the
// calling convention: the fast invokers, which leave MXCSR and the tag word to the caller, or the
// full ones, which compare them at every call too.
int BareCheckExtendedSweep(Extended* set, SweepResults* results, const TTrunc32ExtendedFunction* slot);
int BareCheckDoubleSweep(double* set, SweepResults* results, const TTrunc32DoubleFunction* slot);
int BareCheckSingleSweep(float* set, SweepResults* results, const TTrunc32SingleFunction* slot);
void CheckExtendedSweep(Extended* set, SweepResults* results, const TTrunc32ExtendedFunction* slot);
void CheckDoubleSweep(double* set, SweepResults* results, const TTrunc32DoubleFunction* slot);
void CheckSingleSweep(float* set, SweepResults* results, const TTrunc32SingleFunction* slot);
void FullCheckExtendedSweep(Extended* set, SweepResults* results, const TTrunc32ExtendedFunction* slot);
void FullCheckDoubleSweep(double* set, SweepResults* results, const TTrunc32DoubleFunction* slot);
void FullCheckSingleSweep(float* set, SweepResults* results, const TTrunc32SingleFunction* slot);
}

} // namespace trunc32
