#pragma once

#include <optional>
#include <string>
#include <vector>

#include "routines/ElfObject.h"

namespace trunc32 {

// A function an object exports, as the loader shows and matches it.
struct ExportedFunction {
    std::string symbol;      // as exported
    std::string demangled;   // the C++ name with its parameter list; the symbol itself for C
};

// The C++ name a symbol stands for, or the symbol when it is not a mangled one.
std::string Demangled(const std::string& symbol);

// The function a request names in an object's exports: by its symbol, its demangled name, or
// that name without its parameter list; with no name, the one function the object exports that
// is not the compiler's or the runtime's. Raises RoutineOptionError when several fit (naming
// them), RoutineFileError when none does or the name is not a function's.
ExportedFunction ChooseFunction(const std::vector<DynamicSymbol>& exports, const std::optional<std::string>& wanted,
    const std::string& file);

} // namespace trunc32
