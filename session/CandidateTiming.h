#pragma once

#include <vector>

#include "benchmark/Timing.h"
#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// --timing's one way to a candidate's figures: every candidate given is timed with the others,
// in one shuffled order, and its result comes back in the order given. A loaded routine is timed
// in this process today, as the built-ins are; this is where it goes to the judge process instead.
std::vector<TimingResult> TimeCandidates(const std::vector<const Candidate*>& candidates, const TimingOptions& options);

} // namespace trunc32
