#include "SweepSteps.h"

#include "ControlWord.h"

std::int64_t StepsOfRunInForce(InputType type)
{
    const std::uint16_t word = Get8087CW();
    return SweepsOfRun * StepsOfSweep(type, (word >> 8) & 3, (word >> 10) & 3);
}
