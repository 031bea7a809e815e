#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace trunc32 {

// A test's own folder of routine sources and objects, gone with the test.
class RoutineFolder {
public:
    RoutineFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "routine-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~RoutineFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    RoutineFolder(const RoutineFolder&) = delete;
    RoutineFolder& operator=(const RoutineFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text, bool executable = false) const
    {
        const std::string path = *this / name;
        std::ofstream(path, std::ios::binary) << text;
        if (executable)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Runs a tool of the test (the compiler, ar) and expects it to succeed.
    static void Run(const std::vector<std::string>& argv)
    {
        const ChildResult result = RunChild(argv);
        ASSERT_EQ(result.status, 0) << argv.front() << ": " << result.err;
    }

    // The names in a folder.
    static std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string path_;
};

// Sets an environment variable for the scope, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace trunc32
