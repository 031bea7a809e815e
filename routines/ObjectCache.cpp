#include "routines/ObjectCache.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

#include "candidates/ShownBytes.h"
#include "routines/RoutineLoader.h"

namespace trunc32 {

namespace {

// 128 bits from two differently seeded hashes of the key's text: the object's file name.
std::string KeyName(const std::string& text)
{
    const std::hash<std::string_view> hash;
    const std::string seeded = "trunc32bench object\n" + text;
    char name[40];
    std::snprintf(name, sizeof name, "%016zx%016zx", hash(text), hash(seeded));
    return name;
}

constexpr std::string_view BuildingMark = ".so.building-";

// An object whose build was cut short by the end of its process: "KEY.so.building-PID" with no
// process PID. One whose process lives may still become an object, and stays.
bool Leftover(const std::string& name)
{
    const auto mark = name.rfind(BuildingMark);
    if (mark == std::string::npos)
        return false;
    const std::string_view digits = std::string_view(name).substr(mark + BuildingMark.size());
    pid_t pid = 0;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return failed == std::errc() && end == digits.data() + digits.size() && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveLeftovers(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (Leftover(entry->path().filename().string())) {
            std::error_code ignored;   // one that cannot go is rebuilt under another name anyway
            fs::remove(entry->path(), ignored);
        }
}

} // namespace

std::string CachedBuild(const BuildPlan& plan, const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string object = folder + "/" + KeyName(BuildKeyText(plan)) + ".so";
    RemoveLeftovers(folder);
    std::error_code error;
    if (fs::is_regular_file(object, error))
        return object;
    fs::create_directories(folder, error);
    if (error)
        throw RoutineFileError("routine cache " + ShownName(folder) + ": " + error.message());
    // Built beside its name and renamed: a reader never finds half an object.
    const std::string building = object + ".building-" + std::to_string(getpid());
    try {
        Build(plan, building);
    } catch (...) {
        fs::remove(building, error);
        throw;
    }
    fs::rename(building, object, error);
    if (error) {
        fs::remove(building, error);
        throw RoutineFileError("routine cache " + ShownName(folder) + ": " + error.message());
    }
    return object;
}

} // namespace trunc32
