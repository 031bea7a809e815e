#pragma once

#include <vector>

#include "benchmark/Timing.h"
#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// --timing's way to the built-ins' figures: every candidate given is timed with the others, in
// one shuffled order, and its result comes back in the order given. Their code must be in this
// process: a loaded routine is timed by JudgeTiming instead.
std::vector<TimingResult> TimeCandidates(const std::vector<const Candidate*>& candidates, const TimingOptions& options);

} // namespace trunc32
