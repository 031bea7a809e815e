/*
 * Feeds the routine loader files and options it must refuse, and checks the kind of exception, its
 * message and that nothing stays behind. The fixture writes a folder of sources, bare ELF headers
 * and damaged copies of one good shared object, using the real compiler. Tests name these files
 * with @ for the folder, which Requests expands in the options and Here in the expected messages.
 * The main test runs its table of cases through LoadRoutines, each with a new registry, then
 * compares the number of loader copies open in the process with the number before.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "routines/RoutineLoader.h"
#include "tests/routines/RoutineFolder.h"
#include "tests/routines/RoutineSources.h"

using namespace trunc32;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty string,
// not an error.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An ELF header alone, as a 32-bit or a foreign object begins.
template <class Header> std::string ElfHeader(unsigned char elfClass, std::uint16_t machine)
{
    // Zeroed first, so the header announces no program headers and no sections; only the
    // identification, type, machine and version are filled in.
    Header header = {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    // The length is passed explicitly because the header is full of zero bytes, at which a C
    // string would end.
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// A shared object's bytes with one field of its headers or symbols set to a hostile value.
std::string Spoilt(std::string bytes, const std::function<void(Elf64_Ehdr&, Elf64_Shdr* dynsym, Elf64_Shdr* dynstr, Elf64_Sym* first)>& spoil)
{
    // The header, section and symbol pointers all point into the string's own buffer, so nothing
    // may resize it before the return. The string is a by-value copy, which leaves the caller's
    // bytes intact for the next spoiler.
    auto& header = *reinterpret_cast<Elf64_Ehdr*>(bytes.data());
    auto* sections = reinterpret_cast<Elf64_Shdr*>(bytes.data() + header.e_shoff);
    Elf64_Shdr* dynsym = nullptr;
    for (unsigned index = 0; index < header.e_shnum; ++index)
        if (sections[index].sh_type == SHT_DYNSYM)
            dynsym = &sections[index];
    EXPECT_NE(dynsym, nullptr);
    // The link of the dynamic symbol table is the section index of its name table. Symbol 0 is the
    // reserved null entry, hence the + 1. All of these are located before the spoiler runs, while
    // the headers can still be followed.
    spoil(header, dynsym, &sections[dynsym->sh_link], reinterpret_cast<Elf64_Sym*>(bytes.data() + dynsym->sh_offset) + 1);
    return bytes;
}

// The objects open in this process that the loader opened from its private copies.
int OpenLoaderCopies()
{
    // The callback captures nothing, as it must convert to a plain function pointer; the count
    // travels through the data argument instead.
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (std::string_view(info->dlpi_name).find("/trunc32bench-") != std::string_view::npos)
                ++*static_cast<int*>(data);
            // Zero continues the walk; any other value would end it at this object.
            return 0;
        },
        &count);
    return count;
}

class BadRoutineInput : public testing::Test {
protected:
    // Runs anew before each test of the fixture, compiler calls included.
    void SetUp() override
    {
        folder_.Write("one.c", CDoubleSource);
        std::filesystem::create_directory(folder_ / "other");
        // The same source under another folder, so that two different files export the same
        // function name.
        folder_.Write("other/one.c", CDoubleSource);
        folder_.Write("two.c", "int first(double x) { return (int)x; }\nint second(double x) { return (int)x; }\n");
        // Exports an object beside a function, so that naming the object fails for its kind and
        // not because the file has nothing to offer.
        folder_.Write("data.c", "int table[4] = {1};\nint with_table(double x) { return (int)x + table[0]; }\n");
        folder_.Write("nofunction.c", "int only_data = 3;\n");
        folder_.Write("broken.c", "int broken(double x) { return x +; }\n");
        folder_.Write("builtin.c", "int Trunc32DoubleMWT(double x) { return (int)x; }\n");
        folder_.Write("notes.txt", "not a routine\n");
        folder_.Write("elf32.so", ElfHeader<Elf32_Ehdr>(ELFCLASS32, EM_386));
        folder_.Write("arm.so", ElfHeader<Elf64_Ehdr>(ELFCLASS64, EM_AARCH64));
        // The archive magic is right and the rest is not, so the file gets as far as the linker
        // and fails there.
        folder_.Write("bogus.a", "!<arch>\nnonsense\n");
        // A folder whose name ends like a source file, to show that the name alone does not
        // decide.
        std::filesystem::create_directory(folder_ / "adir.c");
        // Linking a shared object tolerates an undefined symbol by default, so the build succeeds
        // and the failure comes only on loading.
        const std::string undefined = folder_.Write("undefined.c", "int nowhere(void);\nint needs(double x) { return nowhere() + (int)x; }\n");
        RoutineFolder::Run({"cc", "-shared", "-fPIC", "-o", folder_ / "undefined.so", undefined});
        const std::string good = folder_.Write("good.c", "int good_one(double x) { return (int)x; }\n");
        RoutineFolder::Run({"cc", "-shared", "-fPIC", "-o", folder_ / "good.so", good});
        std::filesystem::copy_file(folder_ / "good.so", folder_ / "truncated.so");
        // The 64-byte ELF header survives the cut, but the section table it points to, near the
        // end of the file, is gone.
        std::filesystem::resize_file(folder_ / "truncated.so", 256);
        const std::string bytes = ReadBytes(folder_ / "good.so");
        const std::uint64_t size = bytes.size();
        // Each entry breaks one field. Some values merely lie past the end: 0xffff sections of 64
        // bytes need about 4 MB. Others aim at overflow: the offset in sections-wrap is 2^64 - 64,
        // so adding one 64-byte section header gives 0, and a check of the form offset + size <=
        // length would pass. A check must hold without that sum wrapping.
        const std::pair<std::string, std::function<void(Elf64_Ehdr&, Elf64_Shdr*, Elf64_Shdr*, Elf64_Sym*)>> spoilers[] = {
            {"sections-past-end", [&](Elf64_Ehdr& h, auto*, auto*, auto*) { h.e_shoff = size - 10; }},
            {"sections-wrap", [](Elf64_Ehdr& h, auto*, auto*, auto*) { h.e_shoff = ~std::uint64_t(0) - 63; }},
            {"sections-many", [](Elf64_Ehdr& h, auto*, auto*, auto*) { h.e_shnum = 0xffff; }},
            {"section-size", [](Elf64_Ehdr& h, auto*, auto*, auto*) { h.e_shentsize = 10; }},
            {"symbols-past-end", [&](Elf64_Ehdr&, Elf64_Shdr* t, auto*, auto*) { t->sh_offset = size; }},
            {"symbols-huge", [](Elf64_Ehdr&, Elf64_Shdr* t, auto*, auto*) { t->sh_size = std::uint64_t(1) << 62; }},
            {"names-huge", [](Elf64_Ehdr&, auto*, Elf64_Shdr* n, auto*) { n->sh_size = ~std::uint64_t(0); }},
            {"names-wrap", [](Elf64_Ehdr&, auto*, Elf64_Shdr* n, auto*) { n->sh_offset = ~std::uint64_t(0) - 3; }},
            {"names-link", [](Elf64_Ehdr&, Elf64_Shdr* t, auto*, auto*) { t->sh_link = 0xfff0; }},
            {"name-past-names", [](Elf64_Ehdr&, auto*, auto*, Elf64_Sym* s) { s->st_name = 0xfffffff0; }},
        };
        for (const auto& [name, spoil] : spoilers)
            folder_.Write(name + ".so", Spoilt(bytes, spoil));
    }

    // The options with @ standing for the folder.
    std::vector<RoutineRequest> Requests(const std::vector<std::string>& options) const
    {
        std::vector<RoutineRequest> requests;
        for (std::string option : options) {
            // Each search starts again from the front, so the folder's path must not itself
            // contain an @. The option @/two.c:first becomes double=, the path, then /two.c:first.
            for (std::size_t at; (at = option.find('@')) != std::string::npos;)
                option.replace(at, 1, folder_.Path());
            requests.push_back(ParseRoutineOption("double=" + option));
        }
        return requests;
    }
    // Does for expected text what Requests does for options, so both sides carry the same path.
    std::string Here(std::string text) const
    {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, folder_.Path());
        return text;
    }

    RoutineFolder folder_;
};

// The message is given as pieces to be found, not as a whole, since the compiler's and linker's
// own words vary between systems.
struct BadCase {
    std::vector<std::string> options;
    int exitClass;   // 2: RoutineOptionError, 3: RoutineFileError
    std::vector<std::string> message;   // each in the message, @ for the folder
};

TEST_F(BadRoutineInput, IsRefusedWithItsExitClassAndAMessageNamingTheFileAndNothingIsAdded)
{
    // The byte 0xff in a file name must appear in the message as the four characters \xff, so that
    // the message stays printable. Class 2 covers requests that clash or leave the choice of
    // function open; class 3 covers files that cannot be used as asked.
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
        // Hostile headers and symbols: every offset and size is checked against the file's length.
        {{"@/sections-past-end.so"}, 3, {"@/sections-past-end.so: is a malformed ELF shared object"}},
        {{"@/sections-wrap.so"}, 3, {"@/sections-wrap.so: is a malformed ELF shared object"}},
        {{"@/sections-many.so"}, 3, {"@/sections-many.so: is a malformed ELF shared object"}},
        {{"@/section-size.so"}, 3, {"@/section-size.so: is a malformed ELF shared object"}},
        {{"@/symbols-past-end.so"}, 3, {"@/symbols-past-end.so: is a malformed ELF shared object"}},
        {{"@/symbols-huge.so"}, 3, {"@/symbols-huge.so: is a malformed ELF shared object"}},
        {{"@/names-huge.so"}, 3, {"@/names-huge.so: is a malformed ELF shared object"}},
        {{"@/names-wrap.so"}, 3, {"@/names-wrap.so: is a malformed ELF shared object"}},
        {{"@/names-link.so"}, 3, {"@/names-link.so: is a malformed ELF shared object"}},
        {{"@/name-past-names.so"}, 3, {"@/name-past-names.so: is a malformed ELF shared object"}},
        {{"@/two.c"}, 2, {"@/two.c: exports several functions, name one as FILE:SYMBOL: first, second"}},
        {{"@/builtin.c"}, 2, {"--routine double=@/builtin.c: the name Trunc32DoubleMWT is taken by a built-in routine"}},
        {{"@/one.c", "@/other/one.c"}, 2,
            {"--routine double=@/other/one.c: the name c_trunc is taken by --routine double=@/one.c"}},
        // Good requests before and after a bad one are not added either.
        {{"@/one.c", "@/missing.c", "@/two.c:first"}, 3, {"@/missing.c: No such file"}},
        {{"@/good.so", "@/undefined.so"}, 3, {"@/undefined.so: cannot be loaded"}},
    };
    // Counted before the first case, since other tests in this process may have left copies open;
    // only the difference matters.
    const int openBefore = OpenLoaderCopies();
    for (const BadCase& bad : cases) {
        SCOPED_TRACE(bad.options.front() + (bad.options.size() > 1 ? " ..." : ""));
        CandidateRegistry registry;
        // The registry need not start empty, as built-in names are already taken, so the size is
        // compared with this one and not with 0.
        const std::size_t before = registry.Of(InputType::Double).size();
        // Stays 0 if nothing is thrown, which matches no case, so a bad input that loads fails the
        // test.
        int exitClass = 0;
        std::string message;
        try {
            // Requests is called inside the try as well, so an option error thrown while parsing
            // is counted like one thrown while loading.
            LoadRoutines(Requests(bad.options), {}, registry);
        } catch (const RoutineOptionError& error) {
            exitClass = 2, message = error.Message();
        } catch (const RoutineFileError& error) {
            exitClass = 3, message = error.Message();
        }
        EXPECT_EQ(exitClass, bad.exitClass) << message;
        for (const std::string& part : bad.message)
            EXPECT_NE(message.find(Here(part)), std::string::npos) << message << "\nlacks: " << Here(part);
        // A request list is added whole or not at all: in the case with one.c, missing.c and
        // two.c:first, the two usable files must leave no entry either.
        EXPECT_EQ(registry.Of(InputType::Double).size(), before);
    }
    // The objects opened before the failing one were closed again.
    EXPECT_EQ(OpenLoaderCopies(), openBefore);
}

TEST_F(BadRoutineInput, ANameTakenByALoadedRoutineIsRefused)
{
    CandidateRegistry registry;
    // Must succeed, as it takes the name c_trunc. Unlike the table's case with both files in one
    // list, the clash is now between two calls, and the message names the loaded file instead of
    // an option.
    LoadRoutines(Requests({"@/one.c"}), {}, registry);
    try {
        LoadRoutines(Requests({"@/other/one.c"}), {}, registry);
        // Reached only if the second load did not throw; without it the test would pass silently.
        ADD_FAILURE() << "a second c_trunc was loaded";
    } catch (const RoutineOptionError& error) {
        EXPECT_EQ(error.Message(),
            Here("--routine double=@/other/one.c: the name c_trunc is taken by the routine loaded from @/one.c"));
    }
}

TEST_F(BadRoutineInput, NoCompilerFoundIsAFileError)
{
    for (const char* variable : {"CC", "CXX"}) {
        SCOPED_TRACE(variable);
        // The value holds a program and an argument, yet the expected message names only the
        // program, so the value must be split into words before use.
        const ScopedVariable compiler(variable, "/nonexistent/compiler -O1");
        CandidateRegistry registry;
        // A C source needs the C compiler, while the archive is linked with the C++ one, so each
        // variable is tried with the file that depends on it.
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
