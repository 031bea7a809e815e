#pragma once

// A loaded routine as a judge process opens it, apart from the rest of the judge's interface so
// that the loader can check a routine there without the engines' types.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "candidates/Contract.h"
#include "candidates/InputTypes.h"

namespace trunc32 {

// A loaded routine as a judge process loads it; the tool's process never maps it.
struct JudgedRoutine {
    std::string name;     // the registry's name (demangled)
    InputType type = InputType::Double;
    std::string object;   // the private copy of the shared object to open
    std::string symbol;   // as exported
    std::string file;     // as the user named it: messages and fault places name it
    Contract contract;
};

// How the children are supervised.
struct JudgeLimits {
    // How long one call may run in the child before its own watchdog interrupts it.
    std::chrono::milliseconds noReturn{10'000};
    // No progress for this long on a thread inside a call (or in the constructors) kills the
    // child: a little more than noReturn, so that the child's own watchdog, which names the
    // input exactly, speaks first where it can.
    std::chrono::milliseconds noProgress{12'500};
    std::uint64_t memoryBytes = 4ull << 30;   // the child's RLIMIT_AS; 0: none

    // Both times from one limit: noProgress a quarter more than noReturn.
    void SetHangLimit(std::chrono::milliseconds limit)
    {
        noReturn = limit;
        noProgress = limit + limit / 4;
    }
};
// The limits in force: the defaults, unless an option or a test changes them.
JudgeLimits& CurrentJudgeLimits();

// Opens the routine in a child and finds its symbol: the loader's error text when it cannot
// (a missing library, an undefined symbol), none when it loads. A child that dies while its
// constructors run is no load error: each job then fails with that verdict.
std::optional<std::string> JudgeLoad(const JudgedRoutine& routine);

} // namespace trunc32
