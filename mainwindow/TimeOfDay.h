#pragma once

#include <functional>

// The local wall-clock time as a fraction of a day, read through the clock in force.
double TimeOfDay();

// The system's reading: whole milliseconds since local midnight divided by 86,400,000.
double SystemTimeOfDay();

// Where TimeOfDay reads: SystemTimeOfDay by default; tests put a scripted clock in its place
// (an empty one puts the system's back). Returns the clock that was in force.
using TimeOfDayClock = std::function<double()>;
TimeOfDayClock SetTimeOfDayClock(TimeOfDayClock clock);
