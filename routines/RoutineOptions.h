#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "routines/RoutineLoader.h"

namespace trunc32 {

// The users' routines both programs take on their command line.
struct RoutineOptions {
    std::vector<std::string> requests;   // the --routine values, as bytes
    std::optional<std::string> flags;    // --routine-flags; none: TRUNC32_CFLAGS
    std::optional<std::string> cache;    // --routine-cache, as bytes
    std::optional<std::uint64_t> judgeMemoryMiB = {};   // --judge-memory; none: the judge's default
    std::optional<std::chrono::milliseconds> hangLimit = {};   // --hang-limit; none: the judge's default
};

// A --judge-memory value: digits only, a number of MiB that fits the address space; none when bad.
std::optional<std::uint64_t> JudgeMemoryMiB(const std::string& text);

// The loader's settings: the flags split at blanks (TRUNC32_CFLAGS when --routine-flags is
// absent) and the cache.
LoadSettings RoutineSettings(const RoutineOptions& options);

// Puts the judge's memory and hang limits in force when they are given, parses every request, then loads
// them all into the registry, or none; raises
// RoutineOptionError or RoutineFileError, as the loader does.
void LoadAllRoutines(const RoutineOptions& options, CandidateRegistry& registry);

} // namespace trunc32
