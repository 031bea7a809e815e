#include "routines/RoutineOptions.h"

#include <cstdlib>
#include <sstream>

namespace trunc32 {

LoadSettings RoutineSettings(const RoutineOptions& options)
{
    LoadSettings settings;
    const char* environment = std::getenv("TRUNC32_CFLAGS");
    std::istringstream words(options.flags ? *options.flags : environment ? environment : "");
    for (std::string word; words >> word;)
        settings.flags.push_back(word);
    settings.cache = options.cache;
    return settings;
}

void LoadAllRoutines(const RoutineOptions& options, CandidateRegistry& registry)
{
    if (options.requests.empty())
        return;
    std::vector<RoutineRequest> requests;
    for (const std::string& text : options.requests)
        requests.push_back(ParseRoutineOption(text));
    LoadRoutines(requests, RoutineSettings(options), registry);
}

} // namespace trunc32
