#pragma once

#include "Extended.h"
#include "Trunc32Types.h"

// The sweeps of the checks as assembly leaves, so that a sweep spends its time in its calls.
// name(x, operand, bound, slot): from *x while x lies below the bound, the reference and then the
// routine in *slot on x and on -x, then x times the factor (Growth) or plus the single step
// (Steps). True when the sweep ends at its bound, or where x stops moving; false at the first
// value on which the two disagree: in all 64 bits, or in the low 32 bits (Low32).
extern "C" {
bool ValidationGrowthExtended(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot);
bool ValidationGrowthExtendedLow32(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot);
bool ValidationStepsExtended(Extended* x, const float* step, const Extended* bound, const TTrunc32ExtendedFunction* slot);
bool ValidationGrowthDouble(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot);
bool ValidationGrowthDoubleLow32(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot);
bool ValidationStepsDouble(double* x, const float* step, const double* bound, const TTrunc32DoubleFunction* slot);
// A Single sweep compares with an 80-bit bound, but for CheckSingleSteps' single one.
bool ValidationGrowthSingle(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot);
bool ValidationGrowthSingleLow32(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot);
bool ValidationStepsSingle(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot);
bool ValidationStepsSingleToSingle(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot);
}

// The leaves of one input type, so that the kinds of check are written once for all three.
template <class T> struct SweepLeaves;

template <> struct SweepLeaves<Extended> {
    static constexpr auto Growth = ValidationGrowthExtended;
    static constexpr auto GrowthLow32 = ValidationGrowthExtendedLow32;
    static constexpr auto Steps = ValidationStepsExtended;
};

template <> struct SweepLeaves<double> {
    static constexpr auto Growth = ValidationGrowthDouble;
    static constexpr auto GrowthLow32 = ValidationGrowthDoubleLow32;
    static constexpr auto Steps = ValidationStepsDouble;
};

template <> struct SweepLeaves<float> {
    static constexpr auto Growth = ValidationGrowthSingle;
    static constexpr auto GrowthLow32 = ValidationGrowthSingleLow32;
    static bool Steps(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot)
    {
        return ValidationStepsSingle(x, step, bound, slot);
    }
    static bool Steps(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot)
    {
        return ValidationStepsSingleToSingle(x, step, bound, slot);
    }
};
