#pragma once

#include "batch/BatchOptions.h"
#include "results/RunRecord.h"

namespace trunc32 {

// A suite's outcome as the exit status and the grid read it.
bool Passed(const ValidationResult& result);
// Failed where every correct routine fails: counted only with --strict.
bool FailedByDesign(const ValidationResult& result);

// The run's exit status from what it recorded: ExitError when a command, a wide check or a write
// raised an error (whether or not a candidate failed); ExitFailed when a validation, a wide check
// or a candidate's kernel run failed (a failure by design only when strict); else ExitPassed.
ExitStatus ExitStatusOf(const RunRecord& record, bool strict);

} // namespace trunc32
