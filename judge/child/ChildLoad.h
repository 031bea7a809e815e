#pragma once

#include <optional>
#include <string>

#include "judge/Judge.h"

namespace trunc32 {

// Opens each routine of the start, as the loader would, into the registry after the built-ins:
// its code registered as foreign so that its faults stay precise. The loader's error text when
// one cannot be used.
std::optional<std::string> LoadJudgedRoutines(const JudgeStart& start);

// Each type's active candidate by name into its slot, then the selection, the word and MXCSR
// as the tool had them. An error text when a name is no candidate.
std::optional<std::string> ApplyStart(const JudgeStart& start);

} // namespace trunc32
