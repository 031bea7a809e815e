#pragma once

// A loaded routine as a judge process opens it, apart from the rest of the judge's interface so
// that the loader can check a routine there without the engines' types.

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

// Opens the routine in a child and finds its symbol: the loader's error text when it cannot
// (a missing library, an undefined symbol), none when it loads. A child that dies while its
// constructors run is no load error: each job then fails with that verdict.
std::optional<std::string> JudgeLoad(const JudgedRoutine& routine);

} // namespace trunc32
