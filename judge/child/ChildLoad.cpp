/*
 * Brings the routines of a job into the judge process and makes the chosen candidates active.
 * LoadJudgedRoutines opens the shared objects and registers what they export; ApplyStart then
 * looks names up in that registry, so it has to run second. Both return an error text at the first
 * problem and leave what was done up to then in place.
 */
#include "judge/child/ChildLoad.h"

#include <dlfcn.h>
#include <xmmintrin.h>

#include <deque>
#include <map>

#include "candidates/ActiveCandidates.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/ShownBytes.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/ForeignCode.h"
#include "judge/child/ChildRecords.h"
#include "routines/LoadedCode.h"

namespace trunc32 {

namespace {

// Names the fault handler reads for as long as the process runs.
const char* LastingName(const std::string& name)
{
    // Never freed, and a deque does not move its elements when it grows at the end, so the
    // pointers handed out stay valid.
    static auto* names = new std::deque<std::string>;
    return names->emplace_back(name).c_str();
}

AnyRoutine RoutineAt(InputType type, void* address)
{
    return WithValueType(type, [address]<class T>() {
        return AnyRoutine(std::in_place_index<static_cast<std::size_t>(InputTypeRow<T>::Type)>, reinterpret_cast<RoutineOf<T>>(address));
    });
}

struct OpenedObject {
    void* handle;
    LoadedCode code;
};

} // namespace

std::optional<std::string> LoadJudgedRoutines(const JudgeStart& start)
{
    std::map<std::string, OpenedObject> opened;
    for (std::size_t i = 0; i < start.routines.size(); ++i) {
        const JudgedRoutine& routine = start.routines[i];
        // Sent before dlopen, which runs the object's constructors: if they hang, the parent knows
        // which file to name.
        SendRecord(RecordKind::Loading, static_cast<std::int32_t>(i));
        // Routines that share an object share one handle, and its code ranges are registered once.
        auto object = opened.find(routine.object);
        if (object == opened.end()) {
            // RTLD_NOW makes an undefined function fail here instead of at its first call.
            void* handle = dlopen(routine.object.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return ShownName(routine.file) + ": cannot be loaded: " + ShownName(dlerror());
            object = opened.emplace(routine.object, OpenedObject{handle, CodeOf(handle)}).first;
            for (const CodeRange& range : object->second.code.code)
                if (!AddForeignCode({range.begin, range.end, object->second.code.base, LastingName(ShownName(routine.file))}))
                    return ShownName(routine.file) + ": too many loaded objects to contain their faults";
        }
        void* address = dlsym(object->second.handle, routine.symbol.c_str());
        if (!address)
            return ShownName(routine.file) + ": exports no function " + ShownBytes(routine.name);
        if (Candidates().Find(routine.name))
            return "the name " + ShownBytes(routine.name) + " is taken by another candidate";
        Candidates().Add({routine.name, RoutineAt(routine.type, address), routine.file, routine.contract, routine.file, routine.symbol,
            object->second.code.code});
    }
    return std::nullopt;
}

std::optional<std::string> ApplyStart(const JudgeStart& start)
{
    for (InputType type : InputTypes) {
        const std::string& name = start.active[static_cast<std::size_t>(type)];
        const auto& entries = Candidates().Of(type);
        // An empty name takes the type's first candidate; a name that matches none is an error,
        // not a fallback.
        const Candidate* chosen = entries.empty() ? nullptr : &entries.front();
        if (!name.empty()) {
            chosen = nullptr;
            for (const Candidate& candidate : entries)
                if (candidate.name == name)
                    chosen = &candidate;
        }
        if (!chosen)
            return "no " + std::string(WordOf(type)) + " candidate named " + ShownBytes(name);
        WithValueType(type, [chosen]<class T>() { *SlotCells().Of<T>() = std::get<RoutineOf<T>>(chosen->routine); });
    }
    ApplyPrecisionSelection(start.selection.precision);
    ApplyRoundingSelection(start.selection.rounding);
    // The exact word and MXCSR come last, so that they stand whatever the selections above wrote.
    Set8087CW(start.word);
    _mm_setcsr(start.mxcsr);
    return std::nullopt;
}

} // namespace trunc32
