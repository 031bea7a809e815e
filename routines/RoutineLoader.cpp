#include "routines/RoutineLoader.h"

namespace trunc32 {

// Placeholder until the loader lands: every request is refused, so nothing half-works.
RoutineRequest ParseRoutineOption(std::string_view text)
{
    throw RoutineOptionError("--routine " + std::string(text) + ": loading routines is not built yet");
}

void LoadRoutines(const std::vector<RoutineRequest>& requests, const LoadSettings&, CandidateRegistry&)
{
    if (!requests.empty())
        throw RoutineFileError("loading routines is not built yet");
}

} // namespace trunc32
