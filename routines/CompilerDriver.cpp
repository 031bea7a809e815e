#include "routines/CompilerDriver.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "candidates/ShownBytes.h"
#include "routines/ChildProgram.h"
#include "routines/RoutineErrors.h"

namespace trunc32 {

namespace {

enum class Driver { C, Cxx };

struct SourceKind {
    std::string_view extension;
    Driver driver;
    bool preprocessed;
    std::string_view staged;   // what the preprocessor makes of it, or the copy
};

constexpr std::array<SourceKind, 6> Sources{{
    {".c", Driver::C, true, ".i"},
    {".cc", Driver::Cxx, true, ".ii"},
    {".cpp", Driver::Cxx, true, ".ii"},
    {".cxx", Driver::Cxx, true, ".ii"},
    {".s", Driver::C, false, ".s"},
    {".S", Driver::C, true, ".s"},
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
        // find_first_of gives npos when the text ends with a word; min turns that into the text's
        // length. CC set to "gcc -m64" yields two words.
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

// Text of a program's own for a message: each control character written as in a name, the line
// ends kept as lines.
std::string ShownLines(std::string_view text)
{
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        shown += ShownName(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return shown;
        shown += '\n';
        start = end + 1;
    }
}

// The compiler's output for a message: the private copy's name and the user's file's, which the
// preprocessor's line marks hand on as they are, each the user's file named as other names are;
// the rest as ShownLines.
std::string ShownOutput(std::string_view output, const std::string& file, const std::string& staged)
{
    std::string shown;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t next = std::string_view::npos;
        std::size_t length = 0;
        for (const std::string* name : {&staged, &file}) {
            const std::size_t found = name->empty() ? std::string_view::npos : output.find(*name, at);
            if (found < next || (found == next && found != std::string_view::npos && name->size() > length)) {
                next = found;
                length = name->size();
            }
        }
        shown += ShownLines(output.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos)
            break;
        shown += ShownName(file);
        at = next + length;
    }
    return shown;
}

// Runs a compiler command; raises with the compiler's own message when it fails.
// The compiler's messages name the private copy as the user's file.
ProgramRun RunCompiler(const BuildPlan& plan, const std::vector<std::string>& command, std::string_view what,
    const std::string& staged = {})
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
            + std::to_string(run->status) + "):\n" + ShownOutput(message, plan.file, staged));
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

// A name the driver never takes for an option: "-o.c" is the file "./-o.c".
std::string AsOperand(const std::string& file)
{
    return file.starts_with('-') ? "./" + file : file;
}

// The files a dependency file (make's syntax, as -MD and --MD write it) names after its target.
std::vector<std::string> Dependencies(const std::string& text)
{
    std::vector<std::string> files;
    const std::size_t colon = text.find(": ");
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            files.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = colon == std::string::npos ? text.size() : colon + 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            flush();
        } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '#')) {
            word += text[++i];
        } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') {
            word += text[++i];
        } else if (c == ' ' || c == '\t' || c == '\n') {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    return files;
}

unsigned NextStem()
{
    static unsigned stem = 0;
    return stem++;
}

} // namespace

std::optional<std::string> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<BuildPlan> PlanBuild(const std::string& file, ObjectKind kind, const std::vector<std::string>& flags)
{
    std::vector<std::string> options{"-O2", "-fPIC", "-shared"};
    options.insert(options.end(), flags.begin(), flags.end());
    switch (kind) {
    case ObjectKind::SharedObject:
        return std::nullopt;
    case ObjectKind::Object:
        // The C++ driver links either language's object and brings the C++ library when needed.
        return BuildPlan{file, CompilerOf(Driver::Cxx), options, ".o", false, true};
    case ObjectKind::Archive:
        return BuildPlan{file, CompilerOf(Driver::Cxx), options, ".a", false, true};
    case ObjectKind::Other:
        break;
    }
    for (const SourceKind& source : Sources)
        if (file.ends_with(source.extension) && file.size() > source.extension.size())
            return BuildPlan{file, CompilerOf(source.driver), options, std::string(source.staged), source.preprocessed, false};
    return std::nullopt;
}

StagedInput Stage(const BuildPlan& plan, PrivateFolder& folder)
{
    const std::string stem = std::to_string(NextStem());
    StagedInput staged{folder.File(stem + plan.staged), folder.File(stem + plan.staged + ".so"), {}, false};
    const std::vector<std::string> version{"--version"};
    std::string& key = staged.keyText;
    key = RunCompiler(plan, Joined({&plan.compiler, &version}), "compiler").out;
    // Another driver's own assembler (clang's) takes no --MD: its includes go unlisted.
    staged.listsIncludes = !plan.linkOnly && key.find("Free Software Foundation") != std::string::npos;
    key += '\0';
    const std::vector<std::string> placeholder{"-o", "OUTPUT", "INPUT" + plan.staged};
    for (const std::string& word : Joined({&plan.compiler, &plan.options, &placeholder}))
        key += word + '\0';
    std::vector<std::string> read;
    if (plan.preprocessed) {
        const std::string depends = folder.File(stem + ".d");
        const std::vector<std::string> preprocess{"-E", "-MD", "-MF", depends, AsOperand(plan.file)};
        const std::string text = RunCompiler(plan, Joined({&plan.compiler, &plan.options, &preprocess}), "compile").out;
        if (!(std::ofstream(staged.input, std::ios::binary) << text))
            throw RoutineFileError(ShownName(plan.file) + ": cannot be preprocessed into " + ShownName(staged.input));
        if (const auto listed = FileBytes(depends))
            read = Dependencies(*listed);
    } else {
        std::error_code error;
        std::filesystem::copy_file(plan.file, staged.input, error);
        if (error)
            throw RoutineFileError(ShownName(plan.file) + ": cannot be read: " + error.message());
    }
    const auto bytes = FileBytes(staged.input);
    if (!bytes)
        throw RoutineFileError(ShownName(plan.file) + ": cannot be read");
    key += *bytes;
    for (const std::string& file : read)
        key += '\0' + file + '\0' + FileBytes(file).value_or(std::string("\0missing", 8));
    return staged;
}

std::vector<std::string> Build(const BuildPlan& plan, const StagedInput& staged, PrivateFolder& folder)
{
    std::vector<std::string> tail{"-o", staged.output};
    if (plan.staged == ".a")
        // Nothing refers to the members: every one is linked in.
        tail.insert(tail.end(), {"-Wl,--whole-archive", staged.input, "-Wl,--no-whole-archive"});
    else
        tail.push_back(staged.input);
    const std::string depends = folder.File(std::to_string(NextStem()) + ".ad");
    std::vector<std::string> assemblerDepends;
    if (staged.listsIncludes)
        assemblerDepends.push_back("-Wa,--MD," + depends);
    RunCompiler(plan, Joined({&plan.compiler, &plan.options, &assemblerDepends, &tail}),
        plan.linkOnly ? "link" : "compile", staged.input);
    std::vector<std::string> included;
    if (!staged.listsIncludes)
        return included;
    // The staged copy, the compiler's own temporaries (gone by now) and the source named by line
    // markers are not what the assembler was asked to include.
    for (std::string& file : Dependencies(FileBytes(depends).value_or("")))
        if (file != staged.input && std::filesystem::exists(file) && !file.starts_with(folder.Path() + "/"))
            included.push_back(std::move(file));
    return included;
}

} // namespace trunc32
