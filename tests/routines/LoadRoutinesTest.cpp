/*
 * Checks the loading of routines from their file to the call, with real compilers and real
 * processes. A test writes a source into its own folder, may compile it first, parses a --routine
 * text into a request and lets LoadRoutines add the candidate to a registry, where the last entry
 * of its type is the one just loaded. Small shell scripts set as CC stand in for the compiler to
 * count builds, to look at the loader's temporary folder during a build or to signal the loading
 * process. The later tests look at what is left on disk: cached objects, half-built ones and
 * temporary folders.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "candidates/Invokers.h"
#include "fpcontrol/ForeignCode.h"
#include "routines/RoutineLoader.h"
#include "tests/routines/RoutineFolder.h"
#include "tests/routines/RoutineSources.h"

using namespace trunc32;

namespace {

// How the test turns its source into the file it gives the loader.
enum class Given { Source, Object, Archive, SharedObject };

// One row of the table of file kinds: what to write, what to make of it, how to ask for it and the
// names the candidate must then have.
struct FileKind {
    std::string name;    // the source's name in the folder
    std::string source;
    Given given;
    std::string option;  // TYPE=, then the file, then this
    std::string candidateName;
    std::string symbol;  // as exported
};

// The file the loader is given: the source, or what the test's own compiler makes of it.
std::string FileFor(const RoutineFolder& folder, const FileKind& kind)
{
    const std::string source = folder.Write(kind.name, kind.source);
    // Only .cpp selects c++ here. The .cc and .cxx rows are given as sources, so they return
    // before this choice is used.
    const bool cxx = kind.name.ends_with(".cpp");
    const std::string compiler = cxx ? "c++" : "cc";
    switch (kind.given) {
    case Given::Source:
        return source;
    case Given::Object:
        RoutineFolder::Run({compiler, "-c", "-fPIC", "-O2", "-o", source + ".o", source});
        return source + ".o";
    case Given::Archive:
        RoutineFolder::Run({compiler, "-c", "-fPIC", "-O2", "-o", source + ".o", source});
        RoutineFolder::Run({"ar", "rcs", source + ".a", source + ".o"});
        return source + ".a";
    case Given::SharedObject:
        RoutineFolder::Run({compiler, "-shared", "-fPIC", "-O2", "-o", source + ".so", source});
        return source + ".so";
    }
    // No enumerator gets here; the return gives the function a value on every path.
    return source;
}

// Calls a routine of any of the three types with a double, converted to the routine's own
// parameter type. The value should survive that conversion: 1e9 + 0.75 becomes exactly 1e9 as a
// float, so the same whole number is expected of all types.
std::int32_t Call(const AnyRoutine& routine, double value)
{
    switch (TypeOf(routine)) {
    case InputType::Double: return Invoke(std::get<TTrunc32DoubleFunction>(routine), value);
    case InputType::Single: return Invoke(std::get<TTrunc32SingleFunction>(routine), static_cast<float>(value));
    // Extended leaves the switch for the return below, so the function ends in a return whatever
    // the value.
    case InputType::Extended: break;
    }
    return Invoke(std::get<TTrunc32ExtendedFunction>(routine), ExtendedFromDouble(value));
}

std::uintptr_t AddressOf(const AnyRoutine& routine)
{
    // The variant holds a function pointer of one of several types; the generic lambda turns
    // whichever it is into a number that can be compared with code ranges.
    return std::visit([](auto function) { return reinterpret_cast<std::uintptr_t>(function); }, routine);
}

TEST(LoadRoutines, EachKindOfFileIsLoadedAndCalled)
{
    const FileKind kinds[] = {
        {"c.c", CDoubleSource, Given::Source, "double=", "c_trunc", "c_trunc"},
        {"cxx.cpp", CxxDoubleSource, Given::Source, "double=:user::truncate", "user::truncate(double)",
            "_ZN4user8truncateEd"},
        {"cc.cc", CxxDoubleSource, Given::Source, "double=:_ZN4user8truncateEd", "user::truncate(double)",
            "_ZN4user8truncateEd"},
        {"cxx.cxx", CxxDoubleSource, Given::Source, "double=:user::truncate(double)", "user::truncate(double)",
            "_ZN4user8truncateEd"},
        {"no-cfi.s", AsmDoubleSource, Given::Source, "double=", "s_trunc", "s_trunc"},
        {"x87.s", AsmExtendedSource, Given::Source, "extended=,contract=any", "x_trunc", "x_trunc"},
        {"pp.S", PreprocessedAsmSingleSource, Given::Source, "single=:pp_trunc", "pp_trunc", "pp_trunc"},
        {"object.c", CSingleSource, Given::Object, "single=", "c_trunc_single", "c_trunc_single"},
        {"archive.cpp", CxxDoubleSource, Given::Archive, "double=", "user::truncate(double)", "_ZN4user8truncateEd"},
        {"shared.c", CDoubleSource, Given::SharedObject, "double=:c_trunc,contract=indefinite", "c_trunc", "c_trunc"},
    };
    RoutineFolder folder;
    for (const FileKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string file = FileFor(folder, kind);
        // The file goes in after the first equals sign. For x87.s, "extended=,contract=any"
        // becomes "extended=", the path and ",contract=any"; the second equals sign is left alone
        // because find stops at the first.
        const std::size_t equals = kind.option.find('=');
        const std::string text = kind.option.substr(0, equals + 1) + file + kind.option.substr(equals + 1);
        const RoutineRequest request = ParseRoutineOption(text);
        CandidateRegistry registry;
        const std::size_t before = registry.Of(request.type).size();
        LoadRoutines({request}, {}, registry);

        // This must hold before back() is read, or the last built-in would be examined as if it
        // were the loaded routine.
        ASSERT_EQ(registry.Of(request.type).size(), before + 1);
        const Candidate& loaded = registry.Of(request.type).back();
        // The candidate has the readable, demangled name while the symbol stays as exported,
        // whichever of the two the option used.
        EXPECT_EQ(loaded.name, kind.candidateName);
        EXPECT_EQ(loaded.symbol, kind.symbol);
        EXPECT_EQ(loaded.file, file);
        EXPECT_EQ(loaded.origin, file);
        EXPECT_EQ(loaded.contract, request.contract);
        EXPECT_EQ(TypeOf(loaded.routine), request.type);
        EXPECT_EQ(Call(loaded.routine, 1e9 + 0.75), 1000000000);
        // Truncation goes towards zero; rounding down would give -3.
        EXPECT_EQ(Call(loaded.routine, -2.5), -2);

        // Its code is known, and a fault there is the routine's.
        const std::uintptr_t address = AddressOf(loaded.routine);
        ASSERT_FALSE(loaded.code.empty());
        // Ranges are half-open: an address equal to end is already outside.
        EXPECT_TRUE(std::any_of(loaded.code.begin(), loaded.code.end(),
            [&](const CodeRange& range) { return address >= range.begin && address < range.end; }));
        const ForeignCode* foreign = ForeignCodeAt(address);
        // Asserted, not expected, since the next lines read through the pointer.
        ASSERT_NE(foreign, nullptr);
        EXPECT_STREQ(foreign->file, file.c_str());
        EXPECT_LT(foreign->base, address);
        // The built-ins' code is not foreign.
        EXPECT_EQ(ForeignCodeAt(AddressOf(registry.Of(InputType::Double).front().routine)), nullptr);
    }
}

TEST(LoadRoutines, OneFileGivesSeveralRoutinesAndOverloadsAreNamedByTheirParameters)
{
    RoutineFolder folder;
    const std::string file = folder.Write("overloads.cpp",
        "int trunc_it(double x) { return static_cast<int>(x); }\n"
        "int trunc_it(float x) { return static_cast<int>(x); }\n");
    // The registry of the refused load is used again below, so the refusal must not have left
    // either overload's name taken.
    CandidateRegistry registry;
    try {
        LoadRoutines({ParseRoutineOption("double=" + file + ":trunc_it")}, {}, registry);
        ADD_FAILURE() << "an overloaded name was taken";
    } catch (const RoutineOptionError& error) {
        EXPECT_NE(error.Message().find("trunc_it names several functions, name one with its parameters: "),
            std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find("trunc_it(double)"), std::string::npos);
        EXPECT_NE(error.Message().find("trunc_it(float)"), std::string::npos);
    }
    // Two requests for one file in one load: each picks its overload by the parameter list and
    // goes to the registry of its own type.
    LoadRoutines({ParseRoutineOption("double=" + file + ":trunc_it(double)"),
                     ParseRoutineOption("single=" + file + ":trunc_it(float)")},
        {}, registry);
    EXPECT_EQ(registry.Of(InputType::Double).back().name, "trunc_it(double)");
    EXPECT_EQ(registry.Of(InputType::Single).back().name, "trunc_it(float)");
    EXPECT_EQ(Call(registry.Of(InputType::Single).back().routine, -3.5), -3);
}

TEST(LoadRoutines, TheUsersFlagsAndTheWordsOfCCReachTheCompiler)
{
    RoutineFolder folder;
    const std::string file = folder.Write("flagged.c", "int flagged(double x) { return (int)x + OFFSET; }\n");
    // OFFSET reaches the compiler once through the user's flags and once as a word of CC, there
    // with a tab and stray blanks around the words. Without it the source does not compile; with
    // it, 1.5 gives 1 + 5 = 6.
    const struct {
        std::string cc;
        std::vector<std::string> flags;
    } cases[] = {
        {"cc", {"-DOFFSET=5"}},
        {" cc \t-DOFFSET=5 ", {}},
    };
    for (const auto& [cc, flags] : cases) {
        SCOPED_TRACE(cc);
        const ScopedVariable compiler("CC", cc);
        CandidateRegistry registry;
        LoadRoutines({ParseRoutineOption("double=" + file)}, {flags, std::nullopt}, registry);
        EXPECT_EQ(Call(registry.Of(InputType::Double).back().routine, 1.5), 6);
    }
}

// Counts the builds (the calls with -o) of the compiler it stands for.
std::string CountingCompiler(const RoutineFolder& folder)
{
    // The script adds a line to the file builds for a call with -o, then becomes the real cc
    // through exec, so the caller sees cc's own output and exit status.
    return folder.Write("counting-cc",
        "#!/bin/sh\n"
        "for word in \"$@\"; do [ \"$word\" = -o ] && echo build >> " + folder / "builds" + "; done\n"
        "exec cc \"$@\"\n",
        true);
}

int Builds(const RoutineFolder& folder)
{
    // If no build has happened the file does not exist, the stream fails at once and the count is
    // 0.
    std::ifstream in(folder / "builds");
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST(LoadRoutines, ACacheIsReusedUntilTheSourceOrTheFlagsChange)
{
    RoutineFolder folder;
    // CC stays the same through the whole test, so only the flags and the source vary between
    // loads.
    const ScopedVariable cc("CC", CountingCompiler(folder));
    const std::string file = folder.Write("cached.c", CDoubleSource);
    const std::string cache = folder / "cache";
    // Each load has a fresh registry; a build that is saved can therefore only come from the cache
    // folder. The call shows that the object taken from there works.
    const auto load = [&](std::vector<std::string> flags) {
        CandidateRegistry registry;
        LoadRoutines({ParseRoutineOption("double=" + file)}, {std::move(flags), cache}, registry);
        EXPECT_EQ(Call(registry.Of(InputType::Double).back().routine, -9.99), -9);
    };

    load({});
    EXPECT_EQ(Builds(folder), 1);
    EXPECT_EQ(RoutineFolder::Entries(cache).size(), 1u);
    load({});
    EXPECT_EQ(Builds(folder), 1) << "the cached object was built again";
    load({"-O1"});
    EXPECT_EQ(Builds(folder), 2) << "other flags took the cached object";
    // The added comment changes the bytes of the source but not what it does, and that alone must
    // lead to a new build.
    folder.Write("cached.c", "/* another */\n" + CDoubleSource);
    load({});
    EXPECT_EQ(Builds(folder), 3) << "a changed source took the cached object";
    // One object each for the plain build, the one with -O1 and the changed source: new ones do
    // not replace the old.
    EXPECT_EQ(RoutineFolder::Entries(cache).size(), 3u);
}

// A build cut short by a kill leaves its half-built object under the building process's number:
// the next use of the cache removes it once that process has ended, and never while it lives.
TEST(LoadRoutines, ACacheDropsAHalfBuiltObjectWhoseProcessHasEndedAndKeepsTheOthers)
{
    RoutineFolder folder;
    const std::string file = folder.Write("cached.c", CDoubleSource);
    const std::string cache = folder / "cache";
    std::filesystem::create_directory(cache);
    // Forks only to obtain the number of a process that has surely ended.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    // _exit leaves at once, without running the exit handlers or flushing the buffers copied from
    // the test process.
    if (ended == 0)
        _exit(0);
    // Waiting also reaps the child. Until then it would remain as a zombie and its number would
    // still count as a live process.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string key = "00112233445566778899aabbccddeeff.so";
    // Only the first entry may go. The second belongs to this running process, the third does not
    // end in a plain number, the fourth is a finished object and the last does not start with an
    // object's name.
    const struct {
        std::string name;
        bool kept;
    } entries[] = {
        {key + ".building-" + std::to_string(ended), false},
        {key + ".building-" + std::to_string(getpid()), true},
        {key + ".building-" + std::to_string(ended) + "x", true},
        {key, true},
        {"notes.building-" + std::to_string(ended), true},
    };
    for (const auto& entry : entries)
        folder.Write("cache/" + entry.name, "half\n");

    CandidateRegistry registry;
    // This ordinary load is the next use of the cache that clears it; it must still build and load
    // its own routine beside the leftovers.
    LoadRoutines({ParseRoutineOption("double=" + file)}, {{}, cache}, registry);
    EXPECT_EQ(Call(registry.Of(InputType::Double).back().routine, 2.5), 2);
    for (const auto& entry : entries)
        EXPECT_EQ(std::filesystem::exists(cache + "/" + entry.name), entry.kept) << entry.name;
}

TEST(LoadRoutines, WithoutACacheNoFileIsLeft)
{
    RoutineFolder folder;
    const std::string tmp = folder / "tmp";
    std::filesystem::create_directory(tmp);
    // Points the loader's temporary files to an empty folder, so that whatever turns up there can
    // be checked.
    const ScopedVariable tmpdir("TMPDIR", tmp);
    // The compiler's own temporaries go elsewhere: what is left in TMPDIR is the loader's.
    const ScopedVariable cc("CC", folder.Write("cc-elsewhere",
        "#!/bin/sh\nls " + tmp + " > " + folder / "during" + "\nstat -c %a " + tmp + "/* >> " + folder / "during"
            + "\nTMPDIR=/tmp exec cc \"$@\"\n",
        true));
    CandidateRegistry registry;
    LoadRoutines({ParseRoutineOption("double=" + folder.Write("kept.c", CDoubleSource))}, {}, registry);
    EXPECT_EQ(Call(registry.Of(InputType::Double).back().routine, 7.5), 7);
    // The script wrote the listing first and the mode second, so the lines are read in that order.
    // They show that the folder existed during the build; without that, an empty folder at the end
    // would prove nothing.
    std::ifstream during(folder / "during");
    std::string folderDuringTheBuild, itsMode;
    std::getline(during, folderDuringTheBuild);
    std::getline(during, itsMode);
    EXPECT_TRUE(folderDuringTheBuild.starts_with("trunc32bench-")) << folderDuringTheBuild;
    // Only the owner may enter the folder or change what is in it.
    EXPECT_EQ(itsMode, "700");
    // The registry is still alive here: the loaded routine does not need its file, as a mapped
    // object stays usable after its name is removed.
    EXPECT_TRUE(RoutineFolder::Entries(tmp).empty());
}

} // namespace

namespace {

// One way for the loading process to end, with the shell lines that bring it about and the status
// expected: 128 plus the signal's number, so 143 for SIGTERM and 130 for SIGINT.
struct ProcessEnd {
    std::string compilerDoes;   // after noting the folder, before compiling
    int status;
};

TEST(LoadRoutines, NoTemporaryFolderIsLeftWhenTheProcessEndsOrIsInterrupted)
{
    // $PPID is the process that started the script, so the signal strikes the loader in the middle
    // of a build. The exit 1 keeps the script from going on to compile.
    const ProcessEnd ends[] = {
        {"", 0},
        {"kill -TERM $PPID; exit 1\n", 128 + SIGTERM},
        {"kill -INT $PPID; exit 1\n", 128 + SIGINT},
    };
    for (const ProcessEnd& end : ends) {
        SCOPED_TRACE(end.compilerDoes);
        RoutineFolder folder;
        const std::string tmp = folder / "tmp";
        std::filesystem::create_directory(tmp);
        const std::string compiler = folder.Write("cc",
            "#!/bin/sh\nls " + tmp + " > " + folder / "during" + "\n" + end.compilerDoes + "TMPDIR=/tmp exec cc \"$@\"\n", true);
        // Loads in a separate process, as the signal would otherwise end the test itself. The
        // variables are set through env, for that child alone.
        const ChildResult child = RunChild({"env", "TMPDIR=" + tmp, "CC=" + compiler, TRUNC32_LOAD_CHILD,
            "double=" + folder.Write("r.c", CDoubleSource)});
        EXPECT_EQ(child.status, end.status) << child.err;
        // An interrupted child must not get as far as reporting success.
        EXPECT_EQ(child.out, end.status == 0 ? "loaded\n" : "");
        std::ifstream during(folder / "during");
        std::string folderDuringTheBuild;
        std::getline(during, folderDuringTheBuild);
        // Shows that the temporary folder was there when the process was struck, so the empty
        // listing below means it was removed, not that it was never made.
        EXPECT_TRUE(folderDuringTheBuild.starts_with("trunc32bench-")) << folderDuringTheBuild;
        EXPECT_TRUE(RoutineFolder::Entries(tmp).empty());
    }
}

} // namespace
