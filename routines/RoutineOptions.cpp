/*
 * Turns the command line's routine options into judge limits and loader settings, then parses and
 * loads the requests.
 */
#include "routines/RoutineOptions.h"

#include <cstdlib>
#include <sstream>

#include "judge/JudgedRoutine.h"

namespace trunc32 {

LoadSettings RoutineSettings(const RoutineOptions& options)
{
    LoadSettings settings;
    const char* environment = std::getenv("TRUNC32_CFLAGS");
    // Flags given but empty still override the environment. Quotes have no meaning to the split,
    // so no flag can hold a blank.
    std::istringstream words(options.flags ? *options.flags : environment ? environment : "");
    for (std::string word; words >> word;)
        settings.flags.push_back(word);
    settings.cache = options.cache;
    return settings;
}

std::optional<std::uint64_t> JudgeMemoryMiB(const std::string& text)
{
    // 2^27 MiB is 128 TiB, the most a process's address space holds here.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // At most nine digits get here, so stoull cannot overflow; 134217728 is the largest value
    // accepted.
    const std::uint64_t mib = std::stoull(text);
    return mib <= (1ull << 27) ? std::optional(mib) : std::nullopt;
}

void LoadAllRoutines(const RoutineOptions& options, CandidateRegistry& registry)
{
    // The limits apply even when no routine is requested, and are set before the loader opens a
    // judge process.
    if (options.judgeMemoryMiB)
        CurrentJudgeLimits().memoryBytes = *options.judgeMemoryMiB << 20;
    if (options.hangLimit)
        CurrentJudgeLimits().SetHangLimit(*options.hangLimit);
    if (options.requests.empty())
        return;
    std::vector<RoutineRequest> requests;
    for (const std::string& text : options.requests)
        requests.push_back(ParseRoutineOption(text));
    LoadRoutines(requests, RoutineSettings(options), registry);
}

} // namespace trunc32
