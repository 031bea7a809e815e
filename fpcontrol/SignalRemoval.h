#pragma once

#include <string_view>

namespace trunc32 {

// Paths that SIGINT, SIGTERM or SIGHUP removes before the process ends, while they are registered:
// temporaries that must not outlive an interrupted run. Files go first, then folders, so a folder
// whose files were all registered is empty by then. The handler is installed with the first
// registration and stays; a signal that was ignored stays ignored, and a handler that was in
// place before runs after the removal, with the signal's information. At most 256 paths are held
// at once; more are not removed. Qt-free and async-signal-safe in the handler.
enum class RemovalKind { File, Folder };

// The slot that now holds path, or -1 when the path is too long or every slot is taken.
int RegisterRemoval(std::string_view path, RemovalKind kind);

// The slot's path is left alone from now on; -1 is ignored.
void ReleaseRemoval(int slot);

// Every registered path that is folder or lies in it is left alone from now on.
void ReleaseRemovalsUnder(std::string_view folder);

} // namespace trunc32
