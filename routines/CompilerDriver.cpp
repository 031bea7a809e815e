#include "routines/CompilerDriver.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "candidates/ShownBytes.h"
#include "routines/ChildProgram.h"
#include "routines/RoutineLoader.h"

namespace trunc32 {

namespace {

enum class Driver { C, Cxx };

struct SourceKind {
    std::string_view extension;
    Driver driver;
    bool preprocessed;
};

constexpr std::array<SourceKind, 6> Sources{{
    {".c", Driver::C, true},
    {".cc", Driver::Cxx, true},
    {".cpp", Driver::Cxx, true},
    {".cxx", Driver::Cxx, true},
    {".s", Driver::C, false},
    {".S", Driver::C, true},
}};

// $CC or $CXX split at blanks; cc or c++ when unset or blank.
std::vector<std::string> CompilerOf(Driver driver)
{
    const char* variable = std::getenv(driver == Driver::C ? "CC" : "CXX");
    std::vector<std::string> words;
    const std::string_view text = variable ? variable : "";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = text.find_first_not_of(" \t\n", i);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
        words.emplace_back(text.substr(start, end - start));
        i = end;
    }
    if (words.empty())
        words.emplace_back(driver == Driver::C ? "cc" : "c++");
    return words;
}

std::string Shown(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += ShownBytes(word);
    }
    return text;
}

// Runs a compiler command; raises with the compiler's own message when it fails.
ProgramRun RunCompiler(const BuildPlan& plan, const std::vector<std::string>& command, std::string_view what)
{
    const auto run = RunProgram(command);
    const std::string file = ShownName(plan.file);
    if (!run)
        throw RoutineFileError(file + ": no compiler found: " + ShownBytes(command.front())
            + " cannot be run (set CC or CXX)");
    if (run->status != 0) {
        std::string message = run->err + run->out;
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw RoutineFileError(file + ": " + std::string(what) + " error (" + Shown(plan.compiler) + " exited with "
            + std::to_string(run->status) + "):\n" + ShownBytes(message));
    }
    return *run;
}

std::vector<std::string> Joined(std::initializer_list<const std::vector<std::string>*> parts)
{
    std::vector<std::string> words;
    for (const auto* part : parts)
        words.insert(words.end(), part->begin(), part->end());
    return words;
}

} // namespace

std::optional<BuildPlan> PlanBuild(const std::string& file, ObjectKind kind, const std::vector<std::string>& flags)
{
    std::vector<std::string> options{"-O2", "-fPIC", "-shared"};
    options.insert(options.end(), flags.begin(), flags.end());
    switch (kind) {
    case ObjectKind::SharedObject:
        return std::nullopt;
    case ObjectKind::Object:
        // The C++ driver links either language's object and brings the C++ library when needed.
        return BuildPlan{file, CompilerOf(Driver::Cxx), options, {file}, false, true};
    case ObjectKind::Archive:
        // Nothing refers to the members: every one is linked in.
        return BuildPlan{file, CompilerOf(Driver::Cxx), options, {"-Wl,--whole-archive", file, "-Wl,--no-whole-archive"},
            false, true};
    case ObjectKind::Other:
        break;
    }
    for (const SourceKind& source : Sources)
        if (file.ends_with(source.extension) && file.size() > source.extension.size())
            return BuildPlan{file, CompilerOf(source.driver), options, {file}, source.preprocessed, false};
    return std::nullopt;
}

std::vector<std::string> BuildCommand(const BuildPlan& plan, const std::string& output)
{
    const std::vector<std::string> out{"-o", output};
    return Joined({&plan.compiler, &plan.options, &out, &plan.inputs});
}

void Build(const BuildPlan& plan, const std::string& output)
{
    RunCompiler(plan, BuildCommand(plan, output), plan.linkOnly ? "link" : "compile");
}

std::string BuildKeyText(const BuildPlan& plan)
{
    const std::vector<std::string> version{"--version"};
    std::string key = RunCompiler(plan, Joined({&plan.compiler, &version}), "compiler").out;
    key += '\0';
    for (const std::string& word : BuildCommand(plan, "OUTPUT"))
        key += word + '\0';
    if (plan.preprocessed) {
        const std::vector<std::string> preprocess{"-E"};
        const std::vector<std::string> input{plan.file};
        key += RunCompiler(plan, Joined({&plan.compiler, &plan.options, &preprocess, &input}), "compile").out;
    } else {
        std::ifstream in(plan.file, std::ios::binary);
        key.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            throw RoutineFileError(ShownName(plan.file) + ": cannot be read");
    }
    return key;
}

} // namespace trunc32
