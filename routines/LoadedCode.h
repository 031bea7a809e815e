#pragma once

#include <cstdint>
#include <vector>

#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// Where a loaded object lies: its load address and its executable segments.
struct LoadedCode {
    std::uintptr_t base = 0;
    std::vector<CodeRange> code;
};

// The executable segments of the object a dlopen handle stands for.
LoadedCode CodeOf(void* handle);

} // namespace trunc32
