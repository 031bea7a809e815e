#pragma once

#include <string>
#include <vector>

namespace trunc32 {

// What a child process wrote and how it ended.
struct ChildResult {
    int status;   // the exit code, or 128 plus the signal that ended it
    std::string out;
    std::string err;
};

// Runs the program argv[0] (looked up on PATH) with the arguments as bytes, unchanged, and waits
// for it. Unlike QProcess, a name that is not valid UTF-8 reaches the child as it is.
ChildResult RunChild(const std::vector<std::string>& argv);

// The same, but sends the child signal once its standard output holds mark (a child that stops
// there to be killed); the status then says whether the signal ended it.
ChildResult RunChildSignalledAt(const std::vector<std::string>& argv, const std::string& mark, int signal);

} // namespace trunc32
