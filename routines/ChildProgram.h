#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trunc32 {

// What a program wrote and how it ended.
struct ProgramRun {
    int status;          // the exit code, or 128 plus the signal that ended it
    std::string out;     // its standard output
    std::string err;     // its standard error
};

// Runs argv[0] (looked up on PATH) directly, no shell, its standard input empty, and waits for it;
// none when the program is not found or cannot be started.
std::optional<ProgramRun> RunProgram(const std::vector<std::string>& argv);

} // namespace trunc32
