/*
 * Reads the local time as a fraction of a day through one replaceable clock shared by the whole
 * process.
 */
#include "TimeOfDay.h"

#include <QTime>

namespace {

constexpr double MillisecondsPerDay = 86'400'000.0;

TimeOfDayClock& Clock()
{
    static TimeOfDayClock clock;
    return clock;
}

} // namespace

double SystemTimeOfDay()
{
    return QTime::currentTime().msecsSinceStartOfDay() / MillisecondsPerDay;
}

double TimeOfDay()
{
    // An empty clock means the system's; at noon that gives 43,200,000 / 86,400,000 = 0.5.
    return Clock() ? Clock()() : SystemTimeOfDay();
}

TimeOfDayClock SetTimeOfDayClock(TimeOfDayClock clock)
{
    TimeOfDayClock previous = std::move(Clock());
    Clock() = std::move(clock);
    return previous;
}
