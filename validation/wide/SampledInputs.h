#pragma once

#include <cstdint>

#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// The inputs of a sampled run, input i a function of (seed, i) alone. Of the count drawn, the
// even ones are uniform over the bit patterns, the odd ones a uniform real in (-2^31, 2^31)
// rounded to the type to nearest. After them come the edge values: every value within 2^16 units
// in the last place of 0, ±0.5, ±(2^31 - 1) and each ±2^k for k from 0 to 31, then the type's
// special values (validation/InputClasses.h) that are none of those: -0, infinities, NaNs, ...

inline constexpr int EdgeReach = 1 << 16;

// The most inputs a sample draws: a run's bookkeeping grows with its chunks (2^20 of them here),
// and at some 10^8 inputs a second this many take minutes per setting already.
inline constexpr std::uint64_t MaxSampleCount = std::uint64_t{1} << 36;

// How many values lie near the edges, and how many edge values follow the drawn ones in all.
std::uint64_t NearEdgeInputCount();
std::uint64_t EdgeInputCount(InputType type);

// Input i of a run that draws count inputs from seed (i < count + EdgeInputCount(type)).
double SampledDouble(std::uint64_t seed, std::uint64_t count, std::uint64_t i);
Extended SampledExtended(std::uint64_t seed, std::uint64_t count, std::uint64_t i);

} // namespace trunc32
