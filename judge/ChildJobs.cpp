/*
 * Carries out one job inside the judge's child process. RunJob picks the work by the job's kind
 * and stores its result in the matching part of the FinalRecord, while selections, progress, probe
 * values and notes go out as records during the run. The routines are reached through SlotCells,
 * the cells of the active candidates, or through the candidate registry. A name that matches no
 * check, kernel, wide mode or timed candidate ends the job with an Exception.
 */
#include "judge/ChildJobs.h"

#include <cstring>

#include "benchmark/KernelTable.h"
#include "candidates/ActiveCandidates.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/Invokers.h"
#include "candidates/ShownBytes.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "judge/ChildRecords.h"
#include "validation/suite/ValidationChecks.h"
#include "validation/suite/ValidationCommands.h"

namespace trunc32 {

namespace {

// The candidate in the type's slot, named by the registry.
NamedRoutine Active(InputType type)
{
    return WithValueType(type, []<class T>() -> NamedRoutine {
        // The slot holds just a routine, so its name and contract are looked up in the registry. A
        // routine that is not registered still runs, under a general name and with no contract
        // given.
        const AnyRoutine routine(*SlotCells().Of<T>());
        const Candidate* candidate = RegisteredCandidate(routine);
        return candidate ? NamedRoutine{candidate->name, routine, candidate->contract} : NamedRoutine{"the active candidate", routine};
    });
}

// The checks' context: the selection kept here and told to the parent, the slots as cells.
CheckContext Checks(Setting& selection)
{
    // The lambdas hold selection by reference, so the caller's variable must outlive the returned
    // context.
    CheckContext context;
    context.selected = [&selection] { return selection; };
    context.select = [&selection](const Setting& setting) {
        // The new setting is stored and put into the control word before the parent is told, so
        // the record reports a selection already in force.
        selection = setting;
        ApplyPrecisionSelection(setting.precision);
        ApplyRoundingSelection(setting.rounding);
        SendRecord(RecordKind::Select, setting);
    };
    context.repaint = [] {};
    context.showProbeResult = [](std::int32_t value) { SendRecord(RecordKind::ProbeResult, value); };
    context.cells = SlotCells();
    context.contract = [](InputType type) { return Active(type).contract; };
    return context;
}

void SendProgress(const ProgressEvent& event) { SendRecord(RecordKind::Progress, event); }

bool RunSuite(const JudgeJob& job, SuiteRecord& record)
{
    Setting selection = job.start.selection;
    ValidationFrontEnd frontEnd{Checks(selection), {[](const QString&) {}, [] {}}, {}, [](bool) {}};
    // Progress leaves as records; the front end's other callbacks above are empty in the child.
    frontEnd.progress = SendProgress;
    return RunChecks(frontEnd, job.type, QString::fromStdString(Active(job.type).name), record);
}

bool RunCheck(const JudgeJob& job, SuiteRecord& record)
{
    Setting selection = job.start.selection;
    CheckContext context = Checks(selection);
    // A null record tells the check that the caller asked for none; JudgeCheck sets keepRecord
    // from its own pointer.
    context.record = job.keepRecord ? &record : nullptr;
    for (InputType type : InputTypes)
        for (const ValidationCheck& check : SuiteOf(type))
            if (check.name == job.check)
                return check.run(context);
    throw Exception("no check named " + ShownBytes(job.check));
}

KernelRun RunKernel(const JudgeJob& job)
{
    for (const KernelRow& row : Kernels())
        if (row.name == job.kernel) {
            // A row's own check, where it has one, comes before the timing, so a check that throws
            // leaves the kernel untimed.
            if (row.check)
                row.check(SlotCells());
            // No stop point between the sweeps: a stop kills the child.
            return row.time(SlotCells(), [](const QString& text) { SendRecord(RecordKind::ShowResult, text); }, {});
        }
    throw Exception("no kernel named " + ShownBytes(job.kernel));
}

// The named candidates of the type, in the registry's order; the active one when none is named.
std::vector<NamedRoutine> CandidatesOf(const JudgeJob& job, InputType type)
{
    // The name list applies to the type in everyCandidateOf, or to whichever type is asked for
    // when that is unset. With everyCandidateOf at Single, a request for Double gets the active
    // Double candidate alone.
    if (!job.candidates || job.request.everyCandidateOf.value_or(type) != type)
        return {Active(type)};
    // The outer loop runs over the names, so the result follows the order of job.candidates; a
    // name without a candidate of this type adds nothing.
    std::vector<NamedRoutine> named;
    for (const std::string& name : *job.candidates)
        for (const Candidate& candidate : Candidates().Of(type))
            if (candidate.name == name)
                named.push_back({candidate.name, candidate.routine, candidate.contract});
    // With no name matched, the active candidate stands in, so the mode never receives an empty
    // list.
    if (named.empty())
        named.push_back(Active(type));
    return named;
}

void RunWide(const JudgeJob& job, FinalRecord& final)
{
    const WideMode* mode = nullptr;
    for (const WideMode& row : WideModes())
        if (row.name == job.wideMode)
            mode = &row;
    if (!mode)
        throw Exception("no wide mode named " + ShownBytes(job.wideMode));
    WideOptions options = job.options;
    // JudgeWide empties the progress callback before the job is sent; this one takes its place and
    // turns each report into a record for the parent.
    options.progress = [](const NamedRoutine& candidate, const Setting& setting, const WideProgress& p) {
        SendProgress({ProgressEvent::Kind::InputsChecked, QString::fromStdString(candidate.name), QString::fromStdString(SettingName(setting)),
            {}, p.done, p.total, p.seconds});
    };
    const auto say = [](RecordKind kind) { return [kind](const std::string& text) { SendRecord(kind, text); }; };
    WideRunInfo info;
    final.results = mode->run({job.request, Active, [&job](InputType type) { return CandidatesOf(job, type); }, options,
                                  say(RecordKind::Announce), say(RecordKind::Note)},
        info);
    // These fields must be set before the loop below, which gives each result info as it then
    // stands.
    info.mode = mode;
    info.threads = options.threads;
    info.maxDisagreements = job.request.settings.maxDisagreements;
    info.refusals = job.request.settings.refusals;
    for (ValidationResult& result : final.results)
        result.wide = info;
    final.info = info;
}

JudgedInput RunOneInput(const JudgeJob& job)
{
    return WithValueType(job.type, [&job]<class T>() {
        T x{};
        // An Extended value has 80 bits, so 10 bytes are copied whatever its padded size; a double
        // takes 8 and a float 4 from the front of the 16-byte input.
        std::memcpy(static_cast<void*>(&x), job.input.data(), sizeof(T) == sizeof(Extended) ? 10 : sizeof(T));
        const Contract contract = Active(job.type).contract;
        return JudgeInput<T>(*SlotCells().Of<T>(), x, contract, Default8087CW);
    });
}

// The start's one routine, as the child's registry holds it.
TimingResult RunTiming(const JudgeJob& job)
{
    if (job.start.routines.size() != 1)
        throw Exception("a timing job times one routine, not " + std::to_string(job.start.routines.size()));
    const JudgedRoutine& routine = job.start.routines.front();
    // The lookup goes by type and name, and times the registry's routine directly instead of the
    // one in the active slot.
    for (const Candidate& candidate : Candidates().Of(routine.type))
        if (candidate.name == routine.name)
            return TimeCandidate({candidate.name, candidate.routine}, job.timing);
    throw Exception("no candidate named " + ShownBytes(routine.name));
}

} // namespace

void RunJob(const JudgeJob& job, FinalRecord& final)
{
    switch (job.kind) {
    case JobKind::Suite: final.passed = RunSuite(job, final.record); break;
    case JobKind::Check: final.passed = RunCheck(job, final.record); break;
    case JobKind::Kernel: final.kernel = RunKernel(job); break;
    case JobKind::Wide: RunWide(job, final); break;
    case JobKind::Develop: final.value = Invoke(*SlotCells().extended, job.extended); break;
    case JobKind::OneInput: final.judged = RunOneInput(job); break;
    // Load calls no routine: JudgeLoad ignores the record and goes by whether Supervise throws.
    case JobKind::Load: final.passed = true; break;
    case JobKind::Timing: final.timing = RunTiming(job); break;
    }
}

} // namespace trunc32
