/*
 * Supplies the time of day through a replaceable clock, falling back to the system's.
 */
#include "benchmark/TimeOfDay.h"

#include <QTime>

namespace trunc32 {

namespace {

constexpr double MillisecondsPerDay = 86'400'000.0;

} // namespace

Seam<double()>& TimeOfDayClock()
{
    static Seam<double()> clock;
    return clock;
}

double SystemTimeOfDay()
{
    // Noon is 43,200,000 ms, hence 0.5; the value drops back to 0 at midnight.
    return QTime::currentTime().msecsSinceStartOfDay() / MillisecondsPerDay;
}

double TimeOfDay()
{
    const auto& clock = TimeOfDayClock().Current();
    return clock ? clock() : SystemTimeOfDay();
}

} // namespace trunc32
