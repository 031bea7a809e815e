#pragma once

#include <cstdint>

#include "candidates/InputTypes.h"

namespace trunc32 {

// The yardstick of validation_suite_bench: the calls of one validation suite of the type on the
// routine in its slot, made by hand-written loops over the same values, with nothing between the
// calls but the stepping and the checks every call gets (the calling convention and the result). The probes' refusals are caught; the twelve settings are applied in the
// suite's order, and the start-up setting again at the end. Returns the sweep values visited.
std::uint64_t HandSuite(InputType type);

} // namespace trunc32
