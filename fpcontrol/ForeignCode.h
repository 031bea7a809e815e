#pragma once

#include <cstddef>
#include <cstdint>

namespace trunc32 {

// Code the tool did not build: the executable segments of a loaded routine's object. A fault
// whose program counter lies here fails that routine instead of the process. The signal handler
// reads the table, so it is fixed in size, filled before any call into the code and never shrunk.
struct ForeignCode {
    std::uintptr_t begin;   // the segment's first byte
    std::uintptr_t end;     // one past its last byte
    std::uintptr_t base;    // the object's load address: a fault is shown as FILE+(pc - base)
    const char* file;       // the object's file as the user named it; lives as long as the process
};

inline constexpr std::size_t MaximumForeignCode = 256;

// Adds a range; false when the table is full.
bool AddForeignCode(const ForeignCode& code);

// The range holding that address, or none. Safe in a signal handler.
const ForeignCode* ForeignCodeAt(std::uintptr_t address);

} // namespace trunc32
