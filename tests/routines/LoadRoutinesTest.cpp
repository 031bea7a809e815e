/*
 * Runs the routine loader end to end: a test writes sources into a RoutineFolder, turns each path
 * into a request with ParseRoutineOption, hands it to LoadRoutines and reads the new candidate
 * from the back of the registry's list for its type. Call then opens the candidate's object and
 * runs its symbol, so a load is mostly judged by the number the routine returns. Cache tests put a
 * wrapper script in CC that logs builds, and compare the log before and after a load. Tests of a
 * process's end or memory run the helper program at TRUNC32_LOAD_CHILD. The registry must outlive
 * the calls, since the private copy lives as long as its candidates.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "candidates/Invokers.h"
#include "routines/RoutineLoader.h"
#include "tests/routines/RoutineFolder.h"
#include "tests/routines/RoutineSources.h"

using namespace trunc32;

namespace {

// How the test turns its source into the file it gives the loader.
enum class Given { Source, Object, Archive, SharedObject };

// For C++ the last two fields differ: the candidate is shown as user::truncate(double) while dlsym
// needs _ZN4user8truncateEd.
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
    // Built files add their suffix to the whole source name, so object.c gives object.c.o and rows
    // sharing a folder do not overwrite each other.
    const std::string source = folder.Write(kind.name, kind.source);
    // The .cc and .cxx rows are handed over as sources, so this choice of compiler does not touch
    // them.
    const bool cxx = kind.name.ends_with(".cpp");
    const std::string compiler = cxx ? "c++" : "cc";
    switch (kind.given) {
    case Given::Source:
        return source;
    case Given::Object:
        RoutineFolder::Run({compiler, "-c", "-fPIC", "-O2", "-o", source + ".o", source});
        return source + ".o";
    case Given::Archive:
        // The archive's member must be position-independent, because its code ends up in a shared
        // object that dlopen can map.
        RoutineFolder::Run({compiler, "-c", "-fPIC", "-O2", "-o", source + ".o", source});
        RoutineFolder::Run({"ar", "rcs", source + ".a", source + ".o"});
        return source + ".a";
    case Given::SharedObject:
        RoutineFolder::Run({compiler, "-shared", "-fPIC", "-O2", "-o", source + ".so", source});
        return source + ".so";
    }
    return source;
}

// Calls the routine as a judge process would: from the private copy the loader made, opened
// here for the call and closed after it.
std::int32_t Call(const Candidate& candidate, double value)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of the
    // call. RTLD_LOCAL keeps equal names such as c_trunc in different objects apart.
    void* handle = dlopen(candidate.object.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(dlerror());
    // The guard closes the handle after the return value is computed, so the code stays mapped
    // while the routine runs, and also when the lookup below throws.
    const auto closed = std::unique_ptr<void, int (*)(void*)>(handle, dlclose);
    void* address = dlsym(handle, candidate.symbol.c_str());
    if (!address)
        throw std::runtime_error(dlerror());
    // The cast must match the type the routine was loaded as: a double and a float arrive in the
    // same register in different formats, so a wrong cast would pass other bits without any error.
    switch (TypeOf(candidate.routine)) {
    case InputType::Double: return Invoke(reinterpret_cast<TTrunc32DoubleFunction>(address), value);
    case InputType::Single: return Invoke(reinterpret_cast<TTrunc32SingleFunction>(address), static_cast<float>(value));
    case InputType::Extended: break;
    }
    return Invoke(reinterpret_cast<TTrunc32ExtendedFunction>(address), ExtendedFromDouble(value));
}

// Whether the process maps the file: a loaded routine's object never is in the tool's process.
bool Mapped(const std::string& path)
{
    // The path is the last column of a maps line, hence the comparison at the line's end. The file
    // must still exist when asked, because the kernel adds a note after the name of a deleted one.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.ends_with(path))
            return true;
    return false;
}

// The rows mix the kinds of file with the ways to name a symbol: left out, qualified, with
// parameters, and mangled. The spellings of the C++ function must all lead to the same candidate
// name and exported symbol.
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
        const std::size_t equals = kind.option.find('=');
        // The path goes in right after the '=': for "double=:user::truncate" equals is 6, so
        // "double=" comes first, then the file, then ":user::truncate".
        const std::string text = kind.option.substr(0, equals + 1) + file + kind.option.substr(equals + 1);
        const RoutineRequest request = ParseRoutineOption(text);
        CandidateRegistry registry;
        // A new registry is not assumed to be empty, so the test checks that the list grew by one.
        const std::size_t before = registry.Of(request.type).size();
        LoadRoutines({request}, {}, registry);

        ASSERT_EQ(registry.Of(request.type).size(), before + 1);
        const Candidate& loaded = registry.Of(request.type).back();
        EXPECT_EQ(loaded.name, kind.candidateName);
        EXPECT_EQ(loaded.symbol, kind.symbol);
        // Both fields keep the path the user gave, while object names the private copy.
        EXPECT_EQ(loaded.file, file);
        EXPECT_EQ(loaded.origin, file);
        EXPECT_EQ(loaded.contract, request.contract);
        EXPECT_EQ(TypeOf(loaded.routine), request.type);
        EXPECT_TRUE(loaded.Judged());
        // The tool's process holds only the private copy's name and the file's code segments.
        EXPECT_FALSE(Mapped(loaded.object));
        // With no ranges the loop below would pass without checking anything.
        ASSERT_FALSE(loaded.code.empty());
        for (const CodeRange& range : loaded.code)
            EXPECT_LT(range.begin, range.end);
        // One expected result serves every type: a float near 1e9 can hold only multiples of 64,
        // so the single value becomes exactly 1000000000, and the wider types drop the 0.75.
        EXPECT_EQ(Call(loaded, 1e9 + 0.75), 1000000000);
        // A negative value tells truncation from rounding down, which would give -3.
        EXPECT_EQ(Call(loaded, -2.5), -2);
        // Asked again because Call has mapped the copy in the meantime and must have released it.
        EXPECT_FALSE(Mapped(loaded.object));
    }
}

// The bare name is refused first, and the same registry then takes both overloads, so a refused
// load must leave the registry usable.
TEST(LoadRoutines, OneFileGivesSeveralRoutinesAndOverloadsAreNamedByTheirParameters)
{
    RoutineFolder folder;
    const std::string file = folder.Write("overloads.cpp",
        "int trunc_it(double x) { return static_cast<int>(x); }\n"
        "int trunc_it(float x) { return static_cast<int>(x); }\n");
    CandidateRegistry registry;
    try {
        LoadRoutines({ParseRoutineOption("double=" + file + ":trunc_it")}, {}, registry);
        ADD_FAILURE() << "an overloaded name was taken";
    } catch (const RoutineOptionError& error) {
        // The two signatures are searched for separately below, so the order in which the message
        // lists them is free.
        EXPECT_NE(error.Message().find("trunc_it names several functions, name one with its parameters: "),
            std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find("trunc_it(double)"), std::string::npos);
        EXPECT_NE(error.Message().find("trunc_it(float)"), std::string::npos);
    }
    // Both requests go in one call and name the same file. Their types differ, so each candidate
    // is the last of its own list.
    LoadRoutines({ParseRoutineOption("double=" + file + ":trunc_it(double)"),
                     ParseRoutineOption("single=" + file + ":trunc_it(float)")},
        {}, registry);
    EXPECT_EQ(registry.Of(InputType::Double).back().name, "trunc_it(double)");
    EXPECT_EQ(registry.Of(InputType::Single).back().name, "trunc_it(float)");
    EXPECT_EQ(Call(registry.Of(InputType::Single).back(), -3.5), -3);
}

// The source does not define OFFSET, so a build that lost the flag would fail. When it arrives,
// 1.5 gives 1 + 5 = 6.
TEST(LoadRoutines, TheUsersFlagsAndTheWordsOfCCReachTheCompiler)
{
    RoutineFolder folder;
    const std::string file = folder.Write("flagged.c", "int flagged(double x) { return (int)x + OFFSET; }\n");
    // The second row carries the flag inside CC, between spaces and a tab: the value has to be
    // split into words, with no empty word passed on.
    const struct {
        std::string cc;
        std::vector<std::string> flags;
    } cases[] = {
        {"cc", {"-DOFFSET=5"}},
        {" cc \t-DOFFSET=5 ", {}},
        // A driver whose assembler lists no includes.
        {"clang", {"-DOFFSET=5"}},
    };
    for (const auto& [cc, flags] : cases) {
        SCOPED_TRACE(cc);
        // Where clang is not installed, command -v ends with a nonzero status and the row is
        // skipped.
        if (cc == "clang" && RunChild({"sh", "-c", "command -v clang"}).status != 0)
            continue;
        const ScopedVariable compiler("CC", cc);
        CandidateRegistry registry;
        // No cache folder is given, so a row cannot be answered with an object built for an
        // earlier one.
        LoadRoutines({ParseRoutineOption("double=" + file)}, {flags, std::nullopt}, registry);
        EXPECT_EQ(Call(registry.Of(InputType::Double).back(), 1.5), 6);
    }
}

// Counts the builds (the calls with -o) of the compiler it stands for.
std::string CountingCompiler(const RoutineFolder& folder)
{
    // A word counts when it is exactly -o, so runs that only preprocess are left out. The exec
    // hands cc's output and exit status to the loader unchanged.
    return folder.Write("counting-cc",
        "#!/bin/sh\n"
        "for word in \"$@\"; do [ \"$word\" = -o ] && echo build >> " + folder / "builds" + "; done\n"
        "exec cc \"$@\"\n",
        true);
}

// Before the first build the log does not exist; the stream then yields no lines and the count is
// 0.
int Builds(const RoutineFolder& folder)
{
    std::ifstream in(folder / "builds");
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// Filtering by .so leaves out the .digest file kept beside an object. The folder must exist, or
// listing it throws.
int CachedObjects(const std::string& cache)
{
    const auto names = RoutineFolder::Entries(cache);
    return static_cast<int>(std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".so"); }));
}

// The builds go 1, 1, 2, 3: the second load finds the first one's object, then new flags and a new
// text each cost a build.
TEST(LoadRoutines, ACacheIsReusedUntilTheSourceOrTheFlagsChange)
{
    RoutineFolder folder;
    const ScopedVariable cc("CC", CountingCompiler(folder));
    const std::string file = folder.Write("cached.c", CDoubleSource);
    const std::string cache = folder / "cache";
    // Each load has its own registry, so the cache folder is the only thing that can carry an
    // object from one load to the next.
    const auto load = [&](std::vector<std::string> flags) {
        CandidateRegistry registry;
        LoadRoutines({ParseRoutineOption("double=" + file)}, {std::move(flags), cache}, registry);
        EXPECT_EQ(Call(registry.Of(InputType::Double).back(), -9.99), -9);
    };

    load({});
    EXPECT_EQ(Builds(folder), 1);
    EXPECT_EQ(CachedObjects(cache), 1);
    load({});
    EXPECT_EQ(Builds(folder), 1) << "the cached object was built again";
    load({"-O1"});
    EXPECT_EQ(Builds(folder), 2) << "other flags took the cached object";
    // The added comment does not change what the routine returns, so the build count alone shows
    // whether the change was noticed.
    folder.Write("cached.c", "/* another */\n" + CDoubleSource);
    load({});
    EXPECT_EQ(Builds(folder), 3) << "a changed source took the cached object";
    // Objects for the earlier flags and text stay in the cache beside the new one.
    EXPECT_EQ(CachedObjects(cache), 3);
}

// An assembler routine that truncates and then runs what it includes.
std::string AsmIncluding(const std::string& name, const std::string& included)
{
    // For 5.5 the conversion leaves 5 in %eax, and an included "addl $1, %eax" makes the result 6.
    // The .note.GNU-stack section tells the linker that the code needs no executable stack.
    return "    .text\n    .globl " + name + "\n    .type " + name + ", @function\n" + name
        + ":\n    cvttsd2si %xmm0, %eax\n    .include \"" + included + "\"\n    ret\n"
          "    .section .note.GNU-stack,\"\",@progbits\n";
}

// The named source stays the same within a row and only a file it includes changes, so a cache key
// made from the source's text alone would return the old object.
TEST(LoadRoutines, ACachedObjectIsBuiltAgainWhenAFileItIncludesChanges)
{
    RoutineFolder folder;
    const ScopedVariable cc("CC", CountingCompiler(folder));
    const std::string cache = folder / "cache";
    // included is the file that changes, first and second are its contents. They add 1 and then 2,
    // so 5.5 gives 6 and then 7.
    const struct {
        std::string source, text, included, first, second;
    } cases[] = {
        {"include.c", "#include \"" + folder / "offset.h" + "\"\nint with_offset(double x) { return (int)x + OFFSET; }\n",
            "offset.h", "#define OFFSET 1\n", "#define OFFSET 2\n"},
        {"include.s", AsmIncluding("s_offset", folder / "offset.s"), "offset.s", "addl $1, %eax\n", "addl $2, %eax\n"},
        {"include.S", AsmIncluding("pp_offset", folder / "offset.S.inc"), "offset.S.inc", "addl $1, %eax\n",
            "addl $2, %eax\n"},
        // The preprocessor never sees what the assembler includes from a C file.
        {"asm.c", "__asm__(\".include \\\"" + folder / "body.s" + "\\\"\");\n", "body.s",
            AsmIncluding("c_asm_offset", folder / "offset.s"), AsmIncluding("c_asm_offset", folder / "other.s")},
    };
    // The asm.c row needs this file: its body.s first includes offset.s and then other.s, one
    // level further down.
    folder.Write("other.s", "addl $2, %eax\n");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source);
        const std::string file = folder.Write(test.source, test.text);
        // builds is the running total in the folder's log, not the number for this load.
        const auto load = [&](int expected, int builds) {
            CandidateRegistry registry;
            LoadRoutines({ParseRoutineOption("double=" + file)}, {{}, cache}, registry);
            EXPECT_EQ(Call(registry.Of(InputType::Double).back(), 5.5), expected);
            EXPECT_EQ(Builds(folder), builds);
        };
        // The include.s row leaves this file adding 2, and the asm.c row reads it again expecting
        // 1, so it is reset for each row.
        folder.Write("offset.s", "addl $1, %eax\n");
        folder.Write(test.included, test.first);
        const int before = Builds(folder);
        load(6, before + 1);
        // Nothing changed since the load before, so the total must stand still.
        load(6, before + 1);
        folder.Write(test.included, test.second);
        load(7, before + 2);
    }
}

TEST(LoadRoutines, ACacheFolderThatAnotherUserCouldWriteIsRefused)
{
    namespace fs = std::filesystem;
    RoutineFolder folder;
    const std::string file = folder.Write("r.c", CDoubleSource);
    // The message shows the mode in octal: 700 with 070 is 770, and 700 with 002 and 001 is 703.
    const struct {
        fs::perms mode;
        bool otherOwner;
        std::string why;
    } cases[] = {
        {fs::perms::owner_all | fs::perms::group_all, false, "is writable by its group or by others (mode 770); make it private (chmod go-w)"},
        {fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec, false,
            "is writable by its group or by others (mode 703)"},
        {fs::perms::owner_all, true, "belongs to another user (uid 65534); the cache must be your own folder"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.why);
        if (test.otherOwner && geteuid() != 0)
            continue;   // only root can give a folder away
        const std::string cache = folder / "cache";
        fs::remove_all(cache);
        fs::create_directory(cache);
        // The mode is set in a step of its own because the umask would take bits away from the one
        // a new folder gets.
        fs::permissions(cache, test.mode);
        if (test.otherOwner) {
            ASSERT_EQ(chown(cache.c_str(), 65534, 65534), 0);
        }
        CandidateRegistry registry;
        try {
            LoadRoutines({ParseRoutineOption("double=" + file)}, {{}, cache}, registry);
            ADD_FAILURE() << "used the cache";
        } catch (const RoutineFileError& error) {
            EXPECT_NE(error.Message().find("routine cache " + cache + ": " + test.why), std::string::npos) << error.Message();
        }
        // The refusal has to come before the loader puts anything in the folder.
        EXPECT_TRUE(RoutineFolder::Entries(cache).empty());
    }
}

TEST(LoadRoutines, ACorruptOrPlantedCachedObjectIsBuiltAgainAndNeverLoaded)
{
    namespace fs = std::filesystem;
    RoutineFolder folder;
    const ScopedVariable cc("CC", CountingCompiler(folder));
    const std::string file = folder.Write("cached.c", CDoubleSource);
    // It exports the same symbol as the real routine, so the lookup would succeed; if it were
    // loaded, 3.5 would give 103 and not 3.
    const std::string planted = folder.Write("planted.c", "int c_trunc(double x) { return (int)x + 100; }\n");
    RoutineFolder::Run({"cc", "-shared", "-fPIC", "-o", planted + ".so", planted});
    const std::string cache = folder / "cache";
    const auto load = [&] {
        CandidateRegistry registry;
        LoadRoutines({ParseRoutineOption("double=" + file)}, {{}, cache}, registry);
        EXPECT_EQ(Call(registry.Of(InputType::Double).back(), 3.5), 3);
    };
    load();
    // The object's name comes from the loader, so it is found by its suffix; one source with one
    // set of flags has left one object.
    std::string object;
    for (const std::string& name : RoutineFolder::Entries(cache))
        if (name.ends_with(".so"))
            object = cache + "/" + name;
    ASSERT_FALSE(object.empty());

    // The spoilers work on the same path in turn, each on the object that the round before had
    // rebuilt.
    const std::pair<std::string, std::function<void()>> spoilers[] = {
        {"truncated", [&] { fs::resize_file(object, 200); }},
        {"planted", [&] { fs::copy_file(planted + ".so", object, fs::copy_options::overwrite_existing); }},
        {"one byte changed", [&] {
             // Opening for both reading and writing keeps the content, so one byte is overwritten
             // in place and the file keeps its length.
             std::fstream bytes(object, std::ios::in | std::ios::out | std::ios::binary);
             bytes.seekp(1000);
             bytes.put('\x5a');
         }},
        {"its digest gone", [&] { fs::remove(object + ".digest"); }},
    };
    for (const auto& [spoiler, spoil] : spoilers) {
        SCOPED_TRACE(spoiler);
        const int before = Builds(folder);
        spoil();
        load();
        EXPECT_EQ(Builds(folder), before + 1);
        load();
        EXPECT_EQ(Builds(folder), before + 1) << "the rebuilt object was not kept";
    }
}

// A compiler that, before it builds, saves another text of the source, as an editor may between
// the preprocessor's run and the compiler's.
TEST(LoadRoutines, TheObjectIsBuiltFromTheTextItIsKeyedBy)
{
    RoutineFolder folder;
    const std::string file = folder.Write("edited.c", CDoubleSource);
    // The edit adds 100, so 1.5 tells the texts apart: 1 from the first, 101 from this one.
    const std::string edited = "int c_trunc(double x) { return (int)x + 100; }\n";
    folder.Write("edited.new", edited);
    const std::string cache = folder / "cache";
    const auto load = [&](const std::string& compiler) {
        const ScopedVariable cc("CC", compiler);
        CandidateRegistry registry;
        LoadRoutines({ParseRoutineOption("double=" + file)}, {{}, cache}, registry);
        return Call(registry.Of(InputType::Double).back(), 1.5);
    };
    // The copy is made in the run that has -o, just before cc starts, so any run without -o has
    // still read the first text.
    const std::string editing = folder.Write("editing-cc",
        "#!/bin/sh\nfor word in \"$@\"; do [ \"$word\" = -o ] && cp " + folder / "edited.new" + " " + file
            + "; done\nexec cc \"$@\"\n",
        true);
    EXPECT_EQ(load(editing), 1) << "the edit saved during the build was compiled under the earlier text's key";
    // The file on disk now holds the edit, which must be built as a text of its own.
    EXPECT_EQ(load("cc"), 101);
    folder.Write("edited.c", CDoubleSource);
    // With the first text back, 101 would mean that the edit's object had answered for it.
    EXPECT_EQ(load("cc"), 1);
}

// A shared object truncated in place takes its mapped pages with it: the loader's own copy is
// what runs.
TEST(LoadRoutines, ASharedObjectChangedAfterItsLoadIsNotWhatRuns)
{
    RoutineFolder folder;
    const std::string source = folder.Write("shared.c", CDoubleSource);
    const std::string object = source + ".so";
    RoutineFolder::Run({"cc", "-shared", "-fPIC", "-O2", "-o", object, source});
    CandidateRegistry registry;
    LoadRoutines({ParseRoutineOption("double=" + object)}, {}, registry);
    const Candidate loaded = registry.Of(InputType::Double).back();
    // Touching a mapped page beyond the end of its file raises SIGBUS, so running from the user's
    // file would crash here.
    std::filesystem::resize_file(object, 0);
    // The call runs in a child process, so a crash fails this test without ending the whole run.
    // 42.9 must give 42, which becomes exit code 0.
    EXPECT_EXIT(std::exit(Call(loaded, 42.9) == 42 ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(LoadRoutines, ALoadFitsInFarLessThanAGibibyteOfAddressSpace)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory alone is larger than any address-space limit this test can set";
#endif
    RoutineFolder folder;
    const std::string source = folder.Write("small.c", CDoubleSource);
    RoutineFolder::Run({"cc", "-shared", "-fPIC", "-o", source + ".so", source});
    for (const std::string& file : {source, source + ".so"}) {
        SCOPED_TRACE(file);
        // ulimit -v counts in KiB, so the limit is about 390 MiB. The shell sets it on itself and
        // the exec keeps it, as do the compilers the program starts; the test's own process is not
        // limited. The words after the script become $0 and $1.
        const ChildResult child = RunChild({"sh", "-c", "ulimit -v 400000 && exec \"$0\" \"$1\"", TRUNC32_LOAD_CHILD,
            "double=" + file});
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_EQ(child.out, "loaded\n");
    }
}

TEST(LoadRoutines, AFileNamedLikeAnOptionReachesTheCompilerAsAFile)
{
    RoutineFolder folder;
    for (const auto& [name, source] : {std::pair{"-o.c", CDoubleSource}, std::pair{"-o.s", AsmDoubleSource},
             std::pair{"-shared.cpp", CxxDoubleSource}}) {
        SCOPED_TRACE(name);
        folder.Write(name, source);
        // The name has to be relative, since a full path would start with '/' and not '-'. That is
        // why env -C starts the program inside the folder.
        const ChildResult child = RunChild({"env", "-C", folder.Path(), TRUNC32_LOAD_CHILD, std::string("double=") + name});
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_EQ(child.out, "loaded\n");
        // Read as an option, -o.c means "write the output to .c", so such a file would give the
        // mistake away.
        EXPECT_FALSE(std::filesystem::exists(folder / ".c"));
    }
}

// A build cut short by a kill leaves its half-built object under the building process's number:
// the next use of the cache removes it once that process has ended, and never while it lives.
TEST(LoadRoutines, ACacheDropsAHalfBuiltObjectWhoseProcessHasEndedAndKeepsTheOthers)
{
    RoutineFolder folder;
    const std::string file = folder.Write("cached.c", CDoubleSource);
    const std::string cache = folder / "cache";
    std::filesystem::create_directory(cache);
    // The child ends at once and is waited for, which yields the number of a process that is
    // really gone: until the wait, an ended child still counts as existing.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string key = "00112233445566778899aabbccddeeff.so";
    // Only the first entry may go: a key, the building mark and an ended process's number. The
    // others each differ in one point: a living process, a trailing x, no building mark, or a name
    // that is not a key.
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
    LoadRoutines({ParseRoutineOption("double=" + file)}, {{}, cache}, registry);
    EXPECT_EQ(Call(registry.Of(InputType::Double).back(), 2.5), 2);
    for (const auto& entry : entries)
        EXPECT_EQ(std::filesystem::exists(cache + "/" + entry.name), entry.kept) << entry.name;
}

TEST(LoadRoutines, WithoutACacheNoFileIsLeftOnceTheCandidatesAreGone)
{
    RoutineFolder folder;
    const std::string tmp = folder / "tmp";
    std::filesystem::create_directory(tmp);
    // The loader runs in this process, so the variable is set here; the test's own folder was made
    // before and lies outside tmp.
    const ScopedVariable tmpdir("TMPDIR", tmp);
    // The compiler's own temporaries go elsewhere: what is left in TMPDIR is the loader's.
    const ScopedVariable cc("CC", folder.Write("cc-elsewhere",
        "#!/bin/sh\nls " + tmp + " > " + folder / "during" + "\nstat -c %a " + tmp + "/* >> " + folder / "during"
            + "\nTMPDIR=/tmp exec cc \"$@\"\n",
        true));
    {
        // The block ends the registry, and its candidates with it, before the last look at TMPDIR.
        CandidateRegistry registry;
        LoadRoutines({ParseRoutineOption("double=" + folder.Write("kept.c", CDoubleSource))}, {}, registry);
        EXPECT_EQ(Call(registry.Of(InputType::Double).back(), 7.5), 7);
        // The private copy stays while its candidate does: the judge processes open it.
        EXPECT_EQ(RoutineFolder::Entries(tmp).size(), 1u);
    }
    // Each run of the script writes this file anew: first the names in TMPDIR, then their modes.
    // With a single folder there, the second line is its mode.
    std::ifstream during(folder / "during");
    std::string folderDuringTheBuild, itsMode;
    std::getline(during, folderDuringTheBuild);
    std::getline(during, itsMode);
    EXPECT_TRUE(folderDuringTheBuild.starts_with("trunc32bench-")) << folderDuringTheBuild;
    EXPECT_EQ(itsMode, "700");
    EXPECT_TRUE(RoutineFolder::Entries(tmp).empty());
}

} // namespace

namespace {

// compilerDoes is pasted into a shell script, so it is empty or ends with a newline. A process
// ended by SIGTERM (15) is expected as status 143, one ended by SIGINT (2) as 130.
struct ProcessEnd {
    std::string compilerDoes;   // after noting the folder, before compiling
    int status;
};

TEST(LoadRoutines, NoTemporaryFolderIsLeftWhenTheProcessEndsOrIsInterrupted)
{
    // The script signals its parent, the loading program, so the signal arrives in the middle of a
    // build while the folder exists; exit 1 then stops the script before it compiles.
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
        // env sets both variables for the child alone, so nothing has to be put back in this
        // process.
        const ChildResult child = RunChild({"env", "TMPDIR=" + tmp, "CC=" + compiler, TRUNC32_LOAD_CHILD,
            "double=" + folder.Write("r.c", CDoubleSource)});
        EXPECT_EQ(child.status, end.status) << child.err;
        // An interrupted program must end before it reports the load.
        EXPECT_EQ(child.out, end.status == 0 ? "loaded\n" : "");
        std::ifstream during(folder / "during");
        std::string folderDuringTheBuild;
        std::getline(during, folderDuringTheBuild);
        // This shows that there was a folder to remove; without it, the empty listing below would
        // prove nothing.
        EXPECT_TRUE(folderDuringTheBuild.starts_with("trunc32bench-")) << folderDuringTheBuild;
        EXPECT_TRUE(RoutineFolder::Entries(tmp).empty());
    }
}

} // namespace
