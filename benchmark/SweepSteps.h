#pragma once

#include <cstdint>

#include "candidates/InputTypes.h"

namespace trunc32 {

// Steps of one sweep from the start value to 2^31. The product rounds at Single width when the
// element is a Single or the precision is Single, and only then does the rounding change the
// count: rounding down or toward zero grows the value least, rounding up most.
inline constexpr std::int64_t NearestSteps = 34'251'758;        // wider than Single, any rounding
inline constexpr std::int64_t SingleNearestSteps = 34'256'675;
inline constexpr std::int64_t SingleDownSteps = 34'750'662;     // rounding down or toward zero
inline constexpr std::int64_t SingleUpSteps = 33'762'777;

// The sweeps of one kernel run, one per element of the set.
inline constexpr int SweepsOfRun = 7;

// A sweep's steps for the type under the control word's precision (pc) and rounding (rc) fields.
constexpr std::int64_t StepsOfSweep(InputType type, std::uint16_t pc, std::uint16_t rc)
{
    if (type != InputType::Single && pc != 0)
        return NearestSteps;
    constexpr std::int64_t byRounding[4] = {SingleNearestSteps, SingleDownSteps, SingleUpSteps, SingleDownSteps};
    return byRounding[rc & 3];
}

// The steps of a kernel run for the type under the control word in force.
std::int64_t StepsOfRunInForce(InputType type);

} // namespace trunc32
