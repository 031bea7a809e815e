#include "routines/RoutineLoader.h"

#include <deque>
#include <filesystem>
#include <dlfcn.h>

#include "candidates/ShownBytes.h"
#include "fpcontrol/ForeignCode.h"
#include "routines/CompilerDriver.h"
#include "routines/ElfObject.h"
#include "routines/LoadedCode.h"
#include "routines/ObjectCache.h"
#include "routines/PrivateFolder.h"
#include "routines/Symbols.h"

namespace trunc32 {

namespace {

// A file the requests name, made loadable once however many of them name it.
struct PreparedFile {
    std::string file;       // as the user named it
    std::string loadPath;   // the shared object to open
    std::vector<DynamicSymbol> exports;
    void* handle = nullptr;
    LoadedCode code;
};

// Closes what was opened, unless the load went through: a failed load leaves nothing open.
struct OpenedObjects {
    std::vector<PreparedFile>& files;
    bool kept = false;
    ~OpenedObjects()
    {
        if (!kept)
            for (const PreparedFile& file : files)
                if (file.handle)
                    dlclose(file.handle);
    }
};

struct ChosenRoutine {
    const RoutineRequest* request;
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
    PreparedFile prepared{file, {}, {}, nullptr, {}};
    try {
        prepared.loadPath = LoadableCopy(file, settings, folder);
        prepared.exports = ReadDynamicSymbols(prepared.loadPath, file);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& error) {
        // Whatever the system runs out of, the failure is this file's.
        throw RoutineFileError(ShownName(file) + ": cannot be loaded: " + error.what());
    }
    return prepared;
}

// Names that the fault handler reads for as long as the process runs: never freed, never moved.
const char* LastingName(const std::string& name)
{
    static auto* names = new std::deque<std::string>;
    return names->emplace_back(name).c_str();
}

AnyRoutine RoutineAt(InputType type, void* address)
{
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
    // Removed once the objects are open: an open object needs no file.
    std::optional<PrivateFolder> folder;
    OpenedObjects opened{files};
    if (!requests.empty())
        folder.emplace();

    std::vector<ChosenRoutine> chosen;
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

    for (PreparedFile& file : files) {
        file.handle = dlopen(file.loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!file.handle)
            throw RoutineFileError(ShownName(file.file) + ": cannot be loaded: " + ShownName(dlerror()));
        file.code = CodeOf(file.handle);
    }
    std::vector<Candidate> candidates;
    for (const ChosenRoutine& routine : chosen) {
        const PreparedFile& file = files[routine.file];
        void* address = dlsym(file.handle, routine.function.symbol.c_str());
        if (!address)
            throw RoutineFileError(ShownName(file.file) + ": exports no function " + ShownBytes(routine.function.demangled));
        const RoutineRequest& request = *routine.request;
        candidates.push_back({routine.function.demangled, RoutineAt(request.type, address), request.file, request.contract,
            request.file, routine.function.symbol, file.code.code});
    }

    // From here the objects stay: the fault handler's table must never name code that is gone.
    opened.kept = true;
    for (const PreparedFile& file : files)
        for (const CodeRange& range : file.code.code)
            if (!AddForeignCode({range.begin, range.end, file.code.base, LastingName(ShownName(file.file))}))
                throw RoutineFileError(ShownName(file.file) + ": too many loaded objects to contain their faults");
    for (Candidate& candidate : candidates)
        registry.Add(std::move(candidate));
}

} // namespace trunc32
