/*
 * Runs each command's work in a supervised child. Every Judge function starts from JobOf, which
 * copies the start state and the process-wide limits, adds its own arguments, and passes the job
 * to Supervise; it then takes its part of the FinalRecord. Failures leave Supervise as exceptions
 * and pass through to the caller, except in JudgeLoad, which turns them into its return value.
 */
#include "judge/Judge.h"

#include "benchmark/KernelTable.h"
#include "benchmark/Timing.h"
#include "fpcontrol/RoutineThread.h"
#include "judge/JudgeSupervisor.h"
#include "validation/suite/Pause.h"
#include "validation/suite/ValidationChecks.h"

namespace trunc32 {

namespace {

JudgeJob JobOf(JobKind kind, const JudgeStart& start)
{
    JudgeJob job;
    job.kind = kind;
    job.start = start;
    // Integer division drops part milliseconds: 2,500,000 ns becomes 2, and anything under
    // 1,000,000 ns becomes 0.
    job.noReturnMilliseconds = NoReturnLimit::Nanoseconds() / 1'000'000;
    job.memoryLimit = CurrentJudgeLimits().memoryBytes;
    // A function cannot be handed to another process, so the job says only whether a pause is set.
    job.settingPauses = static_cast<bool>(PauseSleep().Current());
    return job;
}

} // namespace

JudgeLimits& CurrentJudgeLimits()
{
    // One object for the whole process, returned by reference: a change affects jobs built
    // afterwards, while a job already built keeps its copied limit.
    static JudgeLimits limits;
    return limits;
}

bool JudgeSuite(const JudgeStart& start, InputType type, SuiteRecord& record, const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::Suite, start);
    job.type = type;
    FinalRecord final = Supervise(job, events, &record);
    // The move below replaces the whole record with the child's, so this side's start time is
    // taken out first and put back after it. If Supervise throws, the replacement does not happen.
    const auto began = record.began;
    record = std::move(final.record);
    record.began = began;
    return final.passed;
}

bool JudgeCheck(const JudgeStart& start, std::string_view check, SuiteRecord* record, const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::Check, start);
    job.check = check;
    job.keepRecord = record != nullptr;
    // The check's type names the routine a verdict blames.
    for (InputType type : InputTypes)
        for (const ValidationCheck& row : SuiteOf(type))
            if (row.name == check)
                job.type = type;
    FinalRecord final = Supervise(job, events, record);
    // The caller may pass null when it wants only the verdict; keepRecord has then told the child
    // to keep none.
    if (record) {
        const auto began = record->began;
        *record = std::move(final.record);
        record->began = began;
    }
    return final.passed;
}

KernelRun JudgeKernel(const JudgeStart& start, std::string_view kernel, const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::Kernel, start);
    job.kernel = kernel;
    // Finds the type whose active routine the kernel calls; an unknown name leaves the type at its
    // default, and the child raises the error.
    for (const KernelRow& row : Kernels())
        if (row.name == kernel)
            job.type = row.type;
    return Supervise(job, events).kernel;
}

std::vector<ValidationResult> JudgeWide(const JudgeStart& start, const WideMode& mode, const WideRequest& request,
    const WideOptions& options, const std::optional<std::vector<std::string>>& candidates, WideRunInfo& info,
    const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::Wide, start);
    job.wideMode = mode.name;
    job.request = request;
    job.type = request.everyCandidateOf.value_or(job.type);
    job.options = options;
    // The callback stays on this side: the child sends its progress as records, which arrive
    // through events.
    job.options.progress = {};
    job.candidates = candidates;
    FinalRecord final = Supervise(job, events);
    info = final.info;
    return std::move(final.results);
}

std::int32_t JudgeDevelop(const JudgeStart& start, const Extended& x, const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::Develop, start);
    job.type = InputType::Extended;
    job.extended = x;
    return Supervise(job, events).value;
}

JudgedInput JudgeOneInput(const JudgeStart& start, InputType type, const std::array<std::uint8_t, 16>& input, const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::OneInput, start);
    job.type = type;
    job.input = input;
    JudgedInput judged = Supervise(job, events).judged;
    // A pointer from the child's memory would mean nothing here, so the contract is pointed into
    // start; with no routine found, the expectation stays as it came.
    if (const JudgedRoutine* routine = ActiveRoutine(start, type))
        judged.expected.contract = &routine->contract;
    return judged;
}

TimingResult JudgeTiming(const JudgeStart& start, const TimingOptions& options, const JudgeEvents& events)
{
    JudgeJob job = JobOf(JobKind::Timing, start);
    // front() needs a non-empty list. The child rejects a list that does not hold exactly one
    // routine.
    if (!start.routines.empty())
        job.type = start.routines.front().type;
    job.timing = options;
    return Supervise(job, events).timing;
}

std::optional<std::string> JudgeLoad(const JudgedRoutine& routine)
{
    JudgeStart start;
    start.routines = {routine};
    try {
        // RoutineFailed derives from Exception, so its clause must come first. It gives no
        // message, just as a successful load does; other Exceptions return theirs.
        Supervise(JobOf(JobKind::Load, start), {});
    } catch (const RoutineFailed&) {
        return std::nullopt;
    } catch (const Exception& error) {
        return error.Message();
    }
    return std::nullopt;
}

} // namespace trunc32
