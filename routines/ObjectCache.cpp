#include "routines/ObjectCache.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "candidates/ShownBytes.h"
#include "routines/RoutineErrors.h"

namespace trunc32 {

namespace {

namespace fs = std::filesystem;

// 128 bits from two differently seeded hashes of the text: a key's file name, an object's digest.
std::string Digest(const std::string& text)
{
    const std::hash<std::string_view> hash;
    const std::string seeded = "trunc32bench object\n" + text;
    char name[40];
    std::snprintf(name, sizeof name, "%016zx%016zx", hash(text), hash(seeded));
    return name;
}

constexpr std::string_view BuildingMark = ".building-";
constexpr std::size_t DigestLength = 32;

// A cache file whose writing was cut short by the end of its process: "DIGEST....building-PID"
// with no process PID. One whose process lives may still become a file, and stays.
bool Leftover(const std::string& name)
{
    const auto mark = name.rfind(BuildingMark);
    if (mark == std::string::npos || mark < DigestLength
        || name.find_first_not_of("0123456789abcdef") != DigestLength)
        return false;
    const std::string_view digits = std::string_view(name).substr(mark + BuildingMark.size());
    pid_t pid = 0;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return failed == std::errc() && end == digits.data() + digits.size() && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveLeftovers(const std::string& cache)
{
    std::error_code error;
    for (fs::directory_iterator entry(cache, error), end; !error && entry != end; entry.increment(error))
        if (Leftover(entry->path().filename().string())) {
            std::error_code ignored;   // one that cannot go is rebuilt under another name anyway
            fs::remove(entry->path(), ignored);
        }
}

RoutineFileError CacheError(const std::string& cache, const std::string& why)
{
    return RoutineFileError("routine cache " + ShownName(cache) + ": " + why);
}

// Makes the folder when it is missing, and refuses one that another user could plant objects in.
void CheckFolder(const std::string& cache)
{
    std::error_code error;
    if (!fs::exists(cache, error)) {
        fs::create_directories(cache, error);
        if (error)
            throw CacheError(cache, error.message());
        fs::permissions(cache, fs::perms::owner_all, error);
    }
    struct stat status = {};
    if (lstat(cache.c_str(), &status) != 0)
        throw CacheError(cache, std::strerror(errno));
    if (!S_ISDIR(status.st_mode))
        throw CacheError(cache, "is not a folder");
    if (status.st_uid != geteuid())
        throw CacheError(cache, "belongs to another user (uid " + std::to_string(status.st_uid)
            + "); the cache must be your own folder");
    if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(status.st_mode & 0777));
        throw CacheError(cache, std::string("is writable by its group or by others (mode ") + mode
            + "); make it private (chmod go-w)");
    }
}

// Writes the file beside its name and renames it: a reader never finds half of one.
void WriteWhole(const std::string& cache, const std::string& path, const std::string& bytes)
{
    const std::string building = path + std::string(BuildingMark) + std::to_string(getpid());
    std::error_code error;
    {
        std::ofstream out(building, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            error = std::make_error_code(std::errc::io_error);
    }
    if (!error)
        fs::rename(building, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(building, ignored);
        throw CacheError(cache, error.message());
    }
}

// What the folder recorded of the assembler's includes at the key's last build, one a line.
std::vector<std::string> RecordedIncludes(const std::string& path)
{
    std::vector<std::string> files;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        files.push_back(line);
    return files;
}

// The staged key and the included files' names and bytes as they are now.
std::string FullKey(const StagedInput& staged, const std::vector<std::string>& includes)
{
    std::string key = staged.keyText;
    for (const std::string& file : includes)
        key += std::string("\0include\0", 9) + file + '\0' + FileBytes(file).value_or(std::string("\0missing", 8));
    return key;
}

} // namespace

std::string CachedBuild(const BuildPlan& plan, const StagedInput& staged, const std::string& cache, PrivateFolder& folder)
{
    CheckFolder(cache);
    RemoveLeftovers(cache);
    const std::string includesPath = cache + "/" + Digest(staged.keyText) + ".includes";
    const std::string& output = staged.output;

    std::error_code missing;
    if (fs::exists(includesPath, missing)) {
        const std::string key = FullKey(staged, RecordedIncludes(includesPath));
        const std::string object = cache + "/" + Digest(key) + ".so";
        std::error_code error;
        fs::copy_file(object, output, fs::copy_options::overwrite_existing, error);
        const auto copied = error ? std::nullopt : FileBytes(output);
        const auto digest = FileBytes(object + ".digest");
        // A corrupt or planted object, or one whose digest is missing, is built again.
        if (copied && digest && *digest == Digest(key + '\0' + *copied))
            return output;
    }

    const std::vector<std::string> includes = Build(plan, staged, folder);
    const auto bytes = FileBytes(output);
    if (!bytes)
        throw CacheError(cache, "the built object cannot be read back");
    std::vector<std::string> absolute;
    std::string recorded;
    for (const std::string& file : includes)
        recorded += absolute.emplace_back(fs::absolute(file).string()) + '\n';
    const std::string key = FullKey(staged, absolute);
    const std::string object = cache + "/" + Digest(key) + ".so";
    // The digest goes first: an object found beside an older digest is only built again.
    WriteWhole(cache, object + ".digest", Digest(key + '\0' + *bytes));
    WriteWhole(cache, object, *bytes);
    WriteWhole(cache, includesPath, recorded);
    return output;
}

} // namespace trunc32
