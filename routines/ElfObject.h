#pragma once

#include <string>
#include <vector>

#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// What a file given to --routine holds, by its first bytes.
enum class ObjectKind {
    SharedObject,   // an x86-64 ELF shared object: loaded as it is
    Object,         // an x86-64 ELF relocatable object: linked first
    Archive,        // an ar archive: its members linked first
    Other,          // not an object: a source file, if its name says so
};

// Reads the file's header; raises RoutineFileError naming the file when it cannot be read or is
// an ELF file that is not an x86-64 object or shared object (a 32-bit one included).
ObjectKind ReadObjectKind(const std::string& file);

// A defined global or weak symbol of a shared object's dynamic symbol table.
struct DynamicSymbol {
    std::string name;   // as exported: mangled, for C++
    bool function;
};

// The shared object's exported symbols, read from its file (no code of it runs); raises
// RoutineFileError naming shownFile when the file is not a well-formed x86-64 shared object.
std::vector<DynamicSymbol> ReadDynamicSymbols(const std::string& path, const std::string& shownFile);

// The shared object's executable segments as its program headers lay them out, as offsets from
// where it is loaded; raises RoutineFileError naming shownFile when the headers are malformed.
std::vector<CodeRange> ReadExecutableSegments(const std::string& path, const std::string& shownFile);

// The bytes of those segments as the file holds them, one after the other: the code that runs.
std::string ReadExecutableBytes(const std::string& path, const std::string& shownFile);

} // namespace trunc32
