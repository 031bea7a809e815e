#pragma once

#include "judge/JudgeProtocol.h"

namespace trunc32 {

// Runs the job with the engines' own code, as the tool's process would run it, on the
// candidates the start made active; the events go to the parent as they happen. Raises what the
// job raises; record holds what a suite's checks noted before.
void RunJob(const JudgeJob& job, FinalRecord& final);

} // namespace trunc32
