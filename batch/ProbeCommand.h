#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "candidates/InputTypes.h"
#include "fpcontrol/Selections.h"
#include "results/RunRecord.h"

namespace trunc32 {

// --probe TYPE VALUE: one input through the type's active candidate and the reference under the
// setting in force, judged as the wide runs judge it. VALUE is a decimal in the C locale, or the
// input's bits in hex ("0x" and 8, 16 or 20 digits for a single, a double, an extended).

// The words after --probe joined into its one value, whatever the second begins with (a negative
// decimal).
std::vector<std::string> JoinProbeValue(const std::vector<std::string>& words);

// Why the value is no probe's ("bad value ... for --probe; accepted: ..."), or none.
std::optional<std::string> ProbeValueError(const std::string& value);

// Runs the probe on the routine in the type's cell, under the word in force (a loaded routine in a
// judge process started from the selection), and prints it.
ProbeRecord RunProbe(const RoutineCells& cells, const Setting& selection, const std::string& value, int round, std::ostream& out);

} // namespace trunc32
