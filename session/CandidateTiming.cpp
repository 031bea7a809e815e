#include "session/CandidateTiming.h"

namespace trunc32 {

std::vector<TimingResult> TimeCandidates(const std::vector<const Candidate*>& candidates, const TimingOptions& options)
{
    std::vector<TimedRoutine> routines;
    for (const Candidate* candidate : candidates)
        routines.push_back({candidate->name, candidate->routine});
    return TimeRoutines(routines, options);
}

} // namespace trunc32
