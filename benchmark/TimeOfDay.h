#pragma once

#include "fpcontrol/Seam.h"

namespace trunc32 {

// The local wall-clock time as a fraction of a day, read through the clock in force.
double TimeOfDay();

// The system's reading: whole milliseconds since local midnight divided by 86,400,000.
double SystemTimeOfDay();

// Where TimeOfDay reads: SystemTimeOfDay while the seam is empty; tests put a scripted clock there.
Seam<double()>& TimeOfDayClock();

} // namespace trunc32
