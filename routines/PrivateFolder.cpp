/*
 * Creates a uniquely named temporary folder, registers it and each file name handed out for
 * removal on a signal, and deletes the whole tree on destruction.
 */
#include "routines/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fpcontrol/SignalRemoval.h"
#include "routines/RoutineErrors.h"

namespace trunc32 {

PrivateFolder::PrivateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trunc32bench-XXXXXX";
    // mkdtemp makes it 0700.
    if (!mkdtemp(pattern.data()))
        throw RoutineFileError("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) + ": "
            + std::strerror(errno));
    path_ = pattern;
    RegisterRemoval(path_, RemovalKind::Folder);
}

PrivateFolder::~PrivateFolder()
{
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    // Released last, so that a signal during the deletion still finds the paths registered.
    ReleaseRemovalsUnder(path_);
}

std::string PrivateFolder::File(const std::string& name)
{
    std::string path = path_ + "/" + name;
    // Nothing exists at the path yet.
    RegisterRemoval(path, RemovalKind::File);
    return path;
}

} // namespace trunc32
