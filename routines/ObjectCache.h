#pragma once

#include <string>

#include "routines/CompilerDriver.h"

namespace trunc32 {

// The shared object the plan builds, kept in the folder under a key of what it is built from (the
// compiler's version, the command, the preprocessed source): a later request for the same finds it
// there and nothing runs but the preprocessor. Raises RoutineFileError as Build does, or naming
// the folder when it cannot be made or written. A half-built object left by a process that has
// ended is removed from the folder on the way.
std::string CachedBuild(const BuildPlan& plan, const std::string& folder);

} // namespace trunc32
