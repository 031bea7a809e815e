#pragma once

#include <string>

namespace trunc32 {

// A folder of mode 0700 under $TMPDIR (or /tmp) for the objects the loader builds, removed with
// what it holds when it goes, and also when SIGINT, SIGTERM or SIGHUP ends the process first (through
// SignalRemoval). Files are named through File() so that the handler knows them.
class PrivateFolder {
public:
    // Raises RoutineFileError when the folder cannot be made.
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The path of a file in the folder, which the folder removes.
    std::string File(const std::string& name);

private:
    std::string path_;
};

} // namespace trunc32
