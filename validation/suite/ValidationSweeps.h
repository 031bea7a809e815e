#pragma once

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"
#include "validation/suite/SweepBatch.inc"

// The sweeps of the checks as assembly leaves, so that a sweep spends its time in its calls.
// name(x, operand, bound, slot, agreed, batch): from *x while x lies below the bound, the reference
// and then the routine in *slot on x and on -x, then x times the factor (Growth) or plus the
// single step (Steps). SweepEnd says how it ended: at the bound, where x stopped moving (*x is the
// last x), or at the first value on which the two disagree, in all 64 bits or in the low 32
// (Low32). *agreed counts the values on which they agreed, as they go: after a call that raises,
// the entry of the batch it was on is *agreed modulo SweepBatchEntries, and after a disagreement
// that entry holds what the routine gave. The values go through batch a few thousand at a time:
// the reference on each as the batch is made, then the routine on the whole batch.
#include <cstddef>
#include <cstdint>

namespace trunc32 {

enum SweepEnd : int { SweepDisagreed = 0, SweepAtBound = 1, SweepStalled = 2 };

// A value at its type's width and the reference's result on it, as the leaves lay them out.
struct alignas(32) SweepEntry {
    std::byte value[16];
    std::int64_t reference;
    std::int32_t got;   // the routine's result, where it disagreed
    std::byte unused[4];
};
inline constexpr std::size_t SweepBatchEntries = SWEEP_BATCH_ENTRIES;
struct SweepBatch {
    SweepEntry entries[SweepBatchEntries];
};
static_assert(sizeof(SweepEntry) == 32 && offsetof(SweepEntry, reference) == 16 && offsetof(SweepEntry, got) == 24);

extern "C" {
SweepEnd ValidationGrowthExtended(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationGrowthExtendedLow32(Extended* x, const Extended* factor, const Extended* bound, const TTrunc32ExtendedFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationStepsExtended(Extended* x, const float* step, const Extended* bound, const TTrunc32ExtendedFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationGrowthDouble(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationGrowthDoubleLow32(double* x, const double* factor, const double* bound, const TTrunc32DoubleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationStepsDouble(double* x, const float* step, const double* bound, const TTrunc32DoubleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
// A Single sweep compares with an 80-bit bound, but for CheckSingleSteps' single one.
SweepEnd ValidationGrowthSingle(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationGrowthSingleLow32(float* x, const float* factor, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationStepsSingle(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
SweepEnd ValidationStepsSingleToSingle(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed, SweepBatch* batch);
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
    static SweepEnd Steps(float* x, const float* step, const Extended* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed, SweepBatch* batch)
    {
        return ValidationStepsSingle(x, step, bound, slot, agreed, batch);
    }
    static SweepEnd Steps(float* x, const float* step, const float* bound, const TTrunc32SingleFunction* slot, std::uint64_t* agreed, SweepBatch* batch)
    {
        return ValidationStepsSingleToSingle(x, step, bound, slot, agreed, batch);
    }
};

} // namespace trunc32
