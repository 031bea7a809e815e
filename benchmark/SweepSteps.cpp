/*
 * Derives a run's step count from the live x87 control word, with precision in bits 8-9 and
 * rounding in bits 10-11.
 */
#include "benchmark/SweepSteps.h"

#include "fpcontrol/ControlWord.h"

namespace trunc32 {

std::int64_t StepsOfRunInForce(InputType type)
{
    const std::uint16_t word = Get8087CW();
    return SweepsOfRun * StepsOfSweep(type, (word >> 8) & 3, (word >> 10) & 3);
}

} // namespace trunc32
