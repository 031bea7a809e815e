#pragma once

#include <optional>
#include <string>
#include <vector>

#include "routines/ElfObject.h"

namespace trunc32 {

// How a file that is not a shared object becomes one: which compiler driver, with which words.
struct BuildPlan {
    std::string file;                    // as the user named it
    std::vector<std::string> compiler;   // CC or CXX split at blanks, or cc / c++
    std::vector<std::string> options;    // -O2 -fPIC -shared and the user's flags
    std::vector<std::string> inputs;     // the file, an archive's whole
    bool preprocessed;                   // a source the preprocessor reads (its -E output keys the cache)
    bool linkOnly;                       // an object or archive: its errors are link errors
};

// The plan for an object, an archive or a source file (.c, .cc, .cpp, .cxx, .s, .S); none when the
// file is none of them.
std::optional<BuildPlan> PlanBuild(const std::string& file, ObjectKind kind, const std::vector<std::string>& flags);

// The command that writes the shared object to output.
std::vector<std::string> BuildCommand(const BuildPlan& plan, const std::string& output);

// Runs the compiler; raises RoutineFileError with its own message when it fails or is not found.
void Build(const BuildPlan& plan, const std::string& output);

// What keys a built object: the compiler's --version, the command, and the preprocessed source
// (or the file's bytes when nothing preprocesses it). Raises as Build does.
std::string BuildKeyText(const BuildPlan& plan);

} // namespace trunc32
