#include "routines/RoutineLoader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mman.h>

#include "candidates/ShownBytes.h"
#include "judge/JudgedRoutine.h"
#include "routines/CompilerDriver.h"
#include "routines/ElfObject.h"
#include "routines/ObjectCache.h"
#include "routines/PrivateFolder.h"
#include "routines/Symbols.h"

namespace trunc32 {

namespace {

// A file the requests name, made loadable once however many of them name it.
struct PreparedFile {
    std::string file;       // as the user named it
    std::string loadPath;   // the private copy of the shared object a judge process opens
    std::vector<DynamicSymbol> exports;
    std::vector<CodeRange> code;
};

struct ChosenRoutine {
    const RoutineRequest* request;
    // An index, not a pointer, because the vector of files may move its elements as it grows.
    std::size_t file;
    ExportedFunction function;
};

// The shared object to open, in the private folder: the user's one copied once, or one built
// from a private copy of what the user gave, so that what is checked is what is loaded.
std::string LoadableCopy(const std::string& file, const LoadSettings& settings, PrivateFolder& folder)
{
    const ObjectKind kind = ReadObjectKind(file);
    if (kind == ObjectKind::SharedObject) {
        static unsigned copied = 0;
        const std::string copy = folder.File("given-" + std::to_string(copied++) + ".so");
        std::error_code error;
        std::filesystem::copy_file(file, copy, error);
        if (error)
            throw RoutineFileError(ShownName(file) + ": cannot be read: " + error.message());
        return copy;
    }
    const auto plan = PlanBuild(file, kind, settings.flags);
    if (!plan)
        throw RoutineFileError(ShownName(file)
            + ": is not an ELF object for x86-64, nor a source file (.c, .cc, .cpp, .cxx, .s, .S)");
    const StagedInput staged = Stage(*plan, folder);
    if (settings.cache)
        return CachedBuild(*plan, staged, *settings.cache, folder);
    Build(*plan, staged, folder);
    return staged.output;
}

PreparedFile Prepare(const std::string& file, const LoadSettings& settings, PrivateFolder& folder)
{
    PreparedFile prepared{file, {}, {}, {}};
    try {
        prepared.loadPath = LoadableCopy(file, settings, folder);
        prepared.exports = ReadDynamicSymbols(prepared.loadPath, file);
        prepared.code = ReadExecutableSegments(prepared.loadPath, file);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& error) {
        // Whatever the system runs out of, the failure is this file's.
        throw RoutineFileError(ShownName(file) + ": cannot be loaded: " + error.what());
    }
    return prepared;
}

// A routine of the type that stands for a loaded one in the tool's process: an address of its
// own in a page that can be neither read nor run, so that a call by mistake faults at once.
AnyRoutine PlaceholderRoutine(InputType type)
{
    static constexpr std::size_t Page = 4096;
    static char* const page = [] {
        void* p = mmap(nullptr, Page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw RoutineFileError(std::string("cannot reserve a page for the loaded routines: ") + std::strerror(errno));
        return static_cast<char*>(p);
    }();
    static std::size_t used = 0;
    if (used == Page)
        throw RoutineFileError("too many loaded routines");
    void* address = page + used++;
    return WithValueType(type, [address]<class T>() {
        return AnyRoutine(std::in_place_index<static_cast<std::size_t>(InputTypeRow<T>::Type)>,
            reinterpret_cast<RoutineOf<T>>(address));
    });
}

RoutineOptionError Clash(const RoutineRequest& request, const std::string& name, const std::string& holder)
{
    return RoutineOptionError("--routine " + ShownName(request.text) + ": the name " + ShownBytes(name)
        + " is taken by " + holder);
}

} // namespace

void LoadRoutines(const std::vector<RoutineRequest>& requests, const LoadSettings& settings, CandidateRegistry& registry)
{
    std::vector<PreparedFile> files;
    std::vector<ChosenRoutine> chosen;
    // The private copies stay for as long as a candidate of this load does: the judge processes
    // open them at every command.
    std::shared_ptr<PrivateFolder> folder;
    if (!requests.empty())
        folder = std::make_shared<PrivateFolder>();
    for (const RoutineRequest& request : requests) {
        std::size_t index = 0;
        while (index < files.size() && files[index].file != request.file)
            ++index;
        if (index == files.size())
            files.push_back(Prepare(request.file, settings, *folder));
        ExportedFunction function = ChooseFunction(files[index].exports, request.symbol, request.file);
        const std::string& name = function.demangled;
        if (const Candidate* taken = registry.Find(name))
            throw Clash(request, name,
                taken->Loaded() ? "the routine loaded from " + ShownName(taken->file) : std::string("a built-in routine"));
        for (const ChosenRoutine& earlier : chosen)
            if (earlier.function.demangled == name)
                throw Clash(request, name, "--routine " + ShownName(earlier.request->text));
        chosen.push_back({&request, index, std::move(function)});
    }

    // Each routine is opened once in a judge process of its own, which runs its constructors:
    // what cannot be opened there (a missing library, an undefined symbol) is this file's error.
    std::vector<Candidate> candidates;
    for (const ChosenRoutine& routine : chosen) {
        const PreparedFile& file = files[routine.file];
        const RoutineRequest& request = *routine.request;
        const JudgedRoutine judged{routine.function.demangled, request.type, file.loadPath, routine.function.symbol, request.file,
            request.contract};
        if (const std::optional<std::string> error = JudgeLoad(judged))
            throw RoutineFileError(ShownName(file.file) + ": cannot be loaded: " + ShownName(*error));
        candidates.push_back({routine.function.demangled, PlaceholderRoutine(request.type), request.file, request.contract,
            request.file, routine.function.symbol, file.code, file.loadPath, folder});
    }
    for (Candidate& candidate : candidates)
        registry.Add(std::move(candidate));
}

} // namespace trunc32
