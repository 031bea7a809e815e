#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "candidates/Contract.h"
#include "candidates/InputTypes.h"
#include "routines/RoutineErrors.h"

namespace trunc32 {

// A user's routine as --routine names it: TYPE=FILE[:SYMBOL][,contract=C].
struct RoutineRequest {
    std::string text;                    // as given, for messages
    InputType type;
    std::string file;                    // bytes, as given
    std::optional<std::string> symbol;   // none: the file's one exported function
    Contract contract;
};

// Parses one --routine value; raises RoutineOptionError.
RoutineRequest ParseRoutineOption(std::string_view text);

struct LoadSettings {
    std::vector<std::string> flags;       // added to the compiler's command line
    std::optional<std::string> cache;     // a folder that keeps compiled objects; none: nothing kept
};

// Compiles or links what needs it, loads every request, and adds them all to the registry after
// the built-ins, in order, or none of them: a name that clashes with a candidate or with another
// request, or a file exporting several functions with no symbol named, raises RoutineOptionError;
// a file that cannot be used raises RoutineFileError. Loading runs the object's constructors.
void LoadRoutines(const std::vector<RoutineRequest>& requests, const LoadSettings& settings,
    CandidateRegistry& registry);

} // namespace trunc32
