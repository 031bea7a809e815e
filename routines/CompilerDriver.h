#pragma once

#include <optional>
#include <string>
#include <vector>

#include "routines/ElfObject.h"
#include "routines/PrivateFolder.h"

namespace trunc32 {

// How a file that is not a shared object becomes one: which compiler driver, with which words.
struct BuildPlan {
    std::string file;                    // as the user named it
    std::vector<std::string> compiler;   // CC or CXX split at blanks, or cc / c++
    std::vector<std::string> options;    // -O2 -fPIC -shared and the user's flags
    std::string staged;                  // the private copy's extension: .i, .ii, .s, .o or .a
    bool preprocessed;                   // a source the preprocessor reads once, into the private copy
    bool linkOnly;                       // an object or archive: its errors are link errors
};

// The plan for an object, an archive or a source file (.c, .cc, .cpp, .cxx, .s, .S); none when the
// file is none of them.
std::optional<BuildPlan> PlanBuild(const std::string& file, ObjectKind kind, const std::vector<std::string>& flags);

// What the compiler builds from: the user's file read once into the private folder (preprocessed,
// or copied as it is), so that what keys the object is what it is built from.
struct StagedInput {
    std::string input;     // the private copy
    std::string output;    // the private shared object to build from it
    std::string keyText;   // the compiler's --version, the command, the copy's bytes and every file the preprocessor read
    bool listsIncludes;    // the assembler writes the files it includes (GNU as, through -Wa,--MD)
};

// Reads the file once into the private folder; raises RoutineFileError naming the file when it
// cannot be read or preprocessed, or when no compiler is found.
StagedInput Stage(const BuildPlan& plan, PrivateFolder& folder);

// Builds the staged copy's shared object and returns the files the assembler read besides it (its
// .include's); raises RoutineFileError with the compiler's own message when it fails.
std::vector<std::string> Build(const BuildPlan& plan, const StagedInput& staged, PrivateFolder& folder);

// A file's bytes, or none when it cannot be read.
std::optional<std::string> FileBytes(const std::string& path);

} // namespace trunc32
