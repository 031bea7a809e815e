#pragma once

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"

// The sweeps of the checks as assembly leaves, so that a sweep spends its time in its calls.
// name(x, operand, bound, slot, agreed): from *x while x lies below the bound, the reference and
// then the routine in *slot on x and on -x, then x times the factor (Growth) or plus the single
// step (Steps). SweepEnd says how it ended: at the bound, where x stopped moving (*x is the last
// x), or at the first value on which the two disagree, in all 64 bits or in the low 32 (Low32).
// *agreed counts the values on which they agreed; a call that raises leaves it unwritten.
#include <cstdint>

namespace trunc32 {

enum SweepEnd : int { SweepDisagreed = 0, SweepAtBound = 1, SweepStalled = 2 };

extern "C" {
SweepEnd ValidationGrowthExtended(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationGrowthExtendedLow32(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationStepsExtended(Extended* x, const float* step, const Extended* bound, const TTrunc32ExtendedFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationGrowthDouble(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationGrowthDoubleLow32(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationStepsDouble(double* x, const float* step, const double* bound, const TTrunc32DoubleFunction* slot, std::uint64_t* agreed);
// A Single sweep compares with an 80-bit bound, but for CheckSingleSteps' single one.
SweepEnd ValidationGrowthSingle(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationGrowthSingleLow32(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationStepsSingle(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed);
SweepEnd ValidationStepsSingleToSingle(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed);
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
    static SweepEnd Steps(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed)
    {
        return ValidationStepsSingle(x, step, bound, slot, agreed);
    }
    static SweepEnd Steps(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed)
    {
        return ValidationStepsSingleToSingle(x, step, bound, slot, agreed);
    }
};

} // namespace trunc32
