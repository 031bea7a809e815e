#pragma once

#include <cstdint>

#include "fpcontrol/InFlight.h"

namespace trunc32 {

// What the judge program sets up before it loads anything, so that however a routine ends the
// process the parent can tell: the thread that ended it (at exit, on abort), memory running out
// (the new handler), and the limit on its address space.
void GuardProcess(InFlightArea& area, std::uint64_t memoryLimit);

} // namespace trunc32
