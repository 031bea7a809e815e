#pragma once

#include <string>

#include "routines/CompilerDriver.h"
#include "routines/PrivateFolder.h"

namespace trunc32 {

// The shared object the plan builds from the staged copy, kept in the cache folder under a key of
// what it is built from (the staged key text and the files the assembler included, as the folder
// recorded them at its build), with a digest of the key and the object beside it. A cached object
// is copied into the private folder, checked against its digest there and returned; one that does
// not match is built again. What is returned is always a private file: nothing in the cache
// folder is loaded.
//
// The folder must be the user's own and writable by no one else: otherwise, or when it cannot be
// made or written, raises RoutineFileError naming it. Raises as Build does. A half-built object
// left by a process that has ended is removed from the folder on the way.
std::string CachedBuild(const BuildPlan& plan, const StagedInput& staged, const std::string& cache,
    PrivateFolder& folder);

} // namespace trunc32
