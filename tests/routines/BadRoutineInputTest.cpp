/*
 * Checks that routine files and options which cannot be used are refused with the right kind of
 * error and a message naming the culprit. The fixture fills a fresh folder with one specimen of
 * each fault, some written as text or bare headers, others made by the real compiler. Tests write
 * options with @ for that folder, turn them into requests, load them into a fresh registry and
 * compare the exception caught with the expected text. A refused load must also leave the
 * registry's count as it was and no object open.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>

#include "routines/RoutineLoader.h"
#include "tests/routines/RoutineFolder.h"
#include "tests/routines/RoutineSources.h"

using namespace trunc32;

namespace {

// An ELF header alone, as a 32-bit or a foreign object begins.
template <class Header> std::string ElfHeader(unsigned char elfClass, std::uint16_t machine)
{
    // Zeroing leaves the offsets and counts of the program and section headers at 0, so the class
    // and the machine are what sets one specimen apart from another.
    Header header = {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    // The length is passed because the header is full of zero bytes, at the first of which a plain
    // C string would end.
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// SetUp runs before each test, so every test has its own copies and may not rely on what another
// one loaded or wrote.
class BadRoutineInput : public testing::Test {
protected:
    void SetUp() override
    {
        // The same source goes into two folders: two different files that both export c_trunc, for
        // the clashes of names.
        folder_.Write("one.c", CDoubleSource);
        std::filesystem::create_directory(folder_ / "other");
        folder_.Write("other/one.c", CDoubleSource);
        folder_.Write("two.c", "int first(double x) { return (int)x; }\nint second(double x) { return (int)x; }\n");
        // Exports a variable beside a function, so that asking for table finds a symbol of the
        // wrong kind, not a missing one.
        folder_.Write("data.c", "int table[4] = {1};\nint with_table(double x) { return (int)x + table[0]; }\n");
        folder_.Write("nofunction.c", "int only_data = 3;\n");
        folder_.Write("broken.c", "int broken(double x) { return x +; }\n");
        // The function carries the name of a built-in routine, so the file compiles and the
        // refusal comes from the name alone.
        folder_.Write("builtin.c", "int Trunc32DoubleMWT(double x) { return (int)x; }\n");
        folder_.Write("notes.txt", "not a routine\n");
        folder_.Write("elf32.so", ElfHeader<Elf32_Ehdr>(ELFCLASS32, EM_386));
        folder_.Write("arm.so", ElfHeader<Elf64_Ehdr>(ELFCLASS64, EM_AARCH64));
        // The first line is the magic of an ar archive: the file passes for an archive by its
        // start and fails only when the linker reads on.
        folder_.Write("bogus.a", "!<arch>\nnonsense\n");
        // A folder whose name ends like a C source, so the suffix alone must not decide.
        std::filesystem::create_directory(folder_ / "adir.c");
        // Linking a shared object accepts undefined symbols by default, so this one builds without
        // complaint and fails only when it is loaded.
        const std::string undefined = folder_.Write("undefined.c", "int nowhere(void);\nint needs(double x) { return nowhere() + (int)x; }\n");
        RoutineFolder::Run({"cc", "-shared", "-fPIC", "-o", folder_ / "undefined.so", undefined});
        const std::string good = folder_.Write("good.c", "int good_one(double x) { return (int)x; }\n");
        RoutineFolder::Run({"cc", "-shared", "-fPIC", "-o", folder_ / "good.so", good});
        // The first 256 bytes keep the 64-byte ELF header whole, while the section headers it
        // points to lie beyond the new end.
        std::filesystem::copy_file(folder_ / "good.so", folder_ / "truncated.so");
        std::filesystem::resize_file(folder_ / "truncated.so", 256);
    }

    // The options with @ standing for the folder.
    std::vector<RoutineRequest> Requests(const std::vector<std::string>& options) const
    {
        std::vector<RoutineRequest> requests;
        for (std::string option : options) {
            // The search starts again from the front after each replacement, so the loop ends only
            // if the folder's path itself has no @.
            for (std::size_t at; (at = option.find('@')) != std::string::npos;)
                option.replace(at, 1, folder_.Path());
            requests.push_back(ParseRoutineOption("double=" + option));
        }
        return requests;
    }
    std::string Here(std::string text) const
    {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, folder_.Path());
        return text;
    }

    // Removed with the fixture after each test, together with what the test built in it.
    RoutineFolder folder_;
};

// One refusal: the options given in a single load, the kind of exception and the pieces its
// message must hold. Pieces are used where the compiler, linker or dynamic loader words part of
// the text.
struct BadCase {
    std::vector<std::string> options;
    int exitClass;   // 2: RoutineOptionError, 3: RoutineFileError
    std::vector<std::string> message;   // each in the message, @ for the folder
};

TEST_F(BadRoutineInput, IsRefusedWithItsExitClassAndAMessageNamingTheFileAndNothingIsAdded)
{
    // The file name with the byte 0xff shows that a byte which is not valid text appears in the
    // message as the four characters \xff.
    const BadCase cases[] = {
        {{"@/missing.c"}, 3, {"@/missing.c: No such file or directory"}},
        {{"@/r\xff.c"}, 3, {"@/r\\xff.c: No such file or directory"}},
        {{"@/adir.c"}, 3, {"@/adir.c: is a folder, not a file"}},
        {{"@/notes.txt"}, 3, {"@/notes.txt: is not an ELF object for x86-64, nor a source file"}},
        {{"@/elf32.so"}, 3, {"@/elf32.so: is a 32-bit ELF object, not one for x86-64"}},
        {{"@/arm.so"}, 3, {"@/arm.so: is an ELF object for another processor"}},
        {{"@/broken.c"}, 3, {"@/broken.c: compile error (cc exited with 1):\n", "broken.c:1:", "error:"}},
        {{"@/bogus.a"}, 3, {"@/bogus.a: link error (c++ exited with 1):\n", "bogus.a"}},
        {{"@/one.c:nosuch"}, 3, {"@/one.c: exports no function nosuch"}},
        {{"@/data.c:table"}, 3, {"@/data.c: table is not a function"}},
        {{"@/nofunction.c"}, 3, {"@/nofunction.c: exports no function"}},
        {{"@/undefined.so"}, 3, {"@/undefined.so: cannot be loaded: ", "nowhere"}},
        {{"@/truncated.so"}, 3, {"@/truncated.so: is a malformed ELF shared object"}},
        {{"@/two.c"}, 2, {"@/two.c: exports several functions, name one as FILE:SYMBOL: first, second"}},
        {{"@/builtin.c"}, 2, {"--routine double=@/builtin.c: the name Trunc32DoubleMWT is taken by a built-in routine"}},
        {{"@/one.c", "@/other/one.c"}, 2,
            {"--routine double=@/other/one.c: the name c_trunc is taken by --routine double=@/one.c"}},
        // Good requests before and after a bad one are not added either.
        {{"@/one.c", "@/missing.c", "@/two.c:first"}, 3, {"@/missing.c: No such file"}},
        {{"@/good.so", "@/undefined.so"}, 3, {"@/undefined.so: cannot be loaded"}},
    };
    for (const BadCase& bad : cases) {
        SCOPED_TRACE(bad.options.front() + (bad.options.size() > 1 ? " ..." : ""));
        CandidateRegistry registry;
        // A registry starts with the built-in routines, so the count before the load is the
        // baseline, not zero.
        const std::size_t before = registry.Of(InputType::Double).size();
        // 0 stands for no exception: a load that wrongly succeeds fails the comparison below.
        int exitClass = 0;
        std::string message;
        try {
            // Parsing happens inside the try as well, so an option error thrown by
            // ParseRoutineOption would be recorded like one from the load.
            LoadRoutines(Requests(bad.options), {}, registry);
        } catch (const RoutineOptionError& error) {
            exitClass = 2, message = error.Message();
        } catch (const RoutineFileError& error) {
            exitClass = 3, message = error.Message();
        }
        EXPECT_EQ(exitClass, bad.exitClass) << message;
        for (const std::string& part : bad.message)
            EXPECT_NE(message.find(Here(part)), std::string::npos) << message << "\nlacks: " << Here(part);
        EXPECT_EQ(registry.Of(InputType::Double).size(), before);
    }
    // The object opened before the failing one was closed again.
    EXPECT_EQ(dlopen((folder_ / "good.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(BadRoutineInput, ANameTakenByALoadedRoutineIsRefused)
{
    // One registry serves both loads. The clash is thus with a routine already registered, and the
    // message names the file it was loaded from, whereas two options in one load name each other.
    CandidateRegistry registry;
    LoadRoutines(Requests({"@/one.c"}), {}, registry);
    try {
        LoadRoutines(Requests({"@/other/one.c"}), {}, registry);
        ADD_FAILURE() << "a second c_trunc was loaded";
    } catch (const RoutineOptionError& error) {
        EXPECT_EQ(error.Message(),
            Here("--routine double=@/other/one.c: the name c_trunc is taken by the routine loaded from @/one.c"));
    }
}

TEST_F(BadRoutineInput, NoCompilerFoundIsAFileError)
{
    // The C source needs CC and the archive is linked with CXX, so each variable gets the file
    // that depends on it.
    for (const char* variable : {"CC", "CXX"}) {
        SCOPED_TRACE(variable);
        // The value has a flag after the program; the message must name the program alone.
        const ScopedVariable compiler(variable, "/nonexistent/compiler -O1");
        CandidateRegistry registry;
        const std::string file = std::string(variable) == "CC" ? "@/one.c" : "@/bogus.a";
        try {
            LoadRoutines(Requests({file}), {}, registry);
            ADD_FAILURE() << "loaded without a compiler";
        } catch (const RoutineFileError& error) {
            EXPECT_EQ(error.Message(), Here(file + ": no compiler found: /nonexistent/compiler cannot be run (set CC or CXX)"));
        }
    }
}

} // namespace
