#pragma once

#include <iosfwd>

#include "batch/BatchOptions.h"

namespace trunc32 {

// --compare: reads the files, writes the comparison in the --format to the --output (standard
// output by default). With --threshold it is a gate, each verdict that trips it one line on err:
// ExitFailed for a run of the first file slower in a later one beyond the threshold (the test
// agreeing) or missing from one (unless --allow-missing); ExitError for a run with too few rounds
// to judge, a later file with no run of the first to judge (with --allow-missing), or a file that
// cannot be read or written; ExitUsage for a format a comparison is not written in.
int RunCompareCommand(const BatchOptions& options, std::ostream& out, std::ostream& err);

} // namespace trunc32
