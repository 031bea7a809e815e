#pragma once

#include "batch/BatchOptions.h"
#include "results/RunRecord.h"

namespace trunc32 {

// The run's exit status from what it recorded: ExitError when a command, a wide check or a write
// raised an error (whether or not a candidate failed); ExitFailed when a validation of any mode or
// a candidate's kernel run failed (a failure by design only when strict); else ExitPassed.
ExitStatus ExitStatusOf(const RunRecord& record, bool strict);

} // namespace trunc32
