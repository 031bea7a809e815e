#include "routines/ObjectCache.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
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

} // namespace

std::string CachedBuild(const BuildPlan& plan, const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string object = folder + "/" + KeyName(BuildKeyText(plan)) + ".so";
    std::error_code error;
    if (fs::is_regular_file(object, error))
        return object;
    fs::create_directories(folder, error);
    if (error)
        throw RoutineFileError("routine cache " + ShownBytes(folder) + ": " + error.message());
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
        throw RoutineFileError("routine cache " + ShownBytes(folder) + ": " + error.message());
    }
    return object;
}

} // namespace trunc32
