// The judge program: runs one job of the tool on loaded routines, in a process of its own, so
// that whatever a routine does ends here. Started by the tool (judge/JudgeSpawn.cpp) with the
// job on descriptor 3, its records to write on 4 and the shared area on 5; no shell, no window.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cxxabi.h>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <typeinfo>

#include "fpcontrol/Exception.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/RoutineThread.h"
#include "judge/JudgeArea.h"
#include "judge/ChildGuards.h"
#include "judge/ChildJobs.h"
#include "judge/ChildLoad.h"
#include "judge/ChildRecords.h"
#include "validation/suite/Pause.h"

using namespace trunc32;

namespace {

// The job's frame, from the memfd the parent filled.
QByteArray ReadJob()
{
    struct stat status {};
    if (fstat(JobDescriptor, &status) != 0 || status.st_size <= 0)
        return {};
    QByteArray frame(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < frame.size()) {
        const ssize_t n = pread(JobDescriptor, frame.data() + done, static_cast<std::size_t>(frame.size() - done), done);
        if (n <= 0)
            return {};
        done += n;
    }
    close(JobDescriptor);
    return frame;
}

std::string Demangled(const char* name)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : name;
}

// The slot of the call an exception came out of: one inside a call, else the thread's own once
// it has called (a call again on the same input, as a check's diagnosis makes, leaves the count
// even); -1 when it has called nothing.
std::int32_t SlotOfThrow(const InFlightArea& area)
{
    for (std::uint32_t slot = 0; slot < ClaimedSlots(area); ++slot)
        if (ReadSlot(area, slot).InCall())
            return static_cast<std::int32_t>(slot);
    const std::int32_t own = ThreadSlotIndex(area);
    return own >= 0 && ReadSlot(area, static_cast<std::uint32_t>(own)).calls != 0 ? own : -1;
}

// The exception under way as an error record. Ours are the job's errors (the engines raise
// Exception, and bad_alloc is memory); anything else that escapes a job that has called the
// routine came out of it.
ErrorRecord ErrorOf(const std::exception_ptr& raised, const InFlightArea& area)
{
    ErrorRecord error;
    try {
        std::rethrow_exception(raised);
    } catch (const std::bad_alloc& e) {
        error.kind = ErrorRecord::Kind::OutOfMemory;
        error.message = e.what();
        error.slot = SlotOfThrow(area);
    } catch (const Exception& e) {
        error.message = e.Message();
    } catch (const std::exception& e) {
        error.message = e.what();
        error.thrownType = Demangled(typeid(e).name());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        error.message = "an exception that is no std::exception";
        error.thrownType = type ? Demangled(type->name()) : "an unknown type";
    }
    if (!error.thrownType.empty()) {
        error.slot = SlotOfThrow(area);
        if (error.slot >= 0)
            error.kind = ErrorRecord::Kind::Threw;
    }
    return error;
}

// A wide run's workers keep what a call threw as their result's error: a call left inside
// makes it the routine's.
void ClaimWideThrow(const JudgeJob& job, const FinalRecord& final, const InFlightArea& area)
{
    if (job.kind != JobKind::Wide)
        return;
    const std::int32_t slot = SlotOfThrow(area);
    for (const ValidationResult& result : final.results)
        if (slot >= 0 && !result.error.empty()) {
            ErrorRecord error;
            error.kind = ErrorRecord::Kind::Threw;
            error.message = result.error;
            error.thrownType = "an exception";
            error.slot = slot;
            throw error;
        }
}

[[noreturn]] void Finish(InFlightArea& area)
{
    area.phase.store(static_cast<std::uint32_t>(JudgePhase::Done));
    // No destructor of a routine's object runs after the job: the parent has its answer.
    _exit(0);
}

} // namespace

int main()
{
    InFlightArea* area = MapSharedArea(AreaDescriptor);
    if (!area)
        return 70;
    close(AreaDescriptor);
    JudgeJob job;
    if (!DecodeJob(ReadJob(), job))
        return 71;
    area->magic = InFlightMagic;
    PublishInto(area);
    GuardProcess(*area, job.memoryLimit);
    StartFloatingPointControl();
    // The parent judges hangs from the slots: the watchdog's probe would end a call blocked in
    // the kernel (pause, a read) as if it had returned, on every call, so that it never hangs.
    LeaveHangsToTheSupervisor();
    const NoReturnLimit noReturn{std::chrono::milliseconds(job.noReturnMilliseconds)};
    const auto pauses = PauseSleep().Replace(job.settingPauses ? PauseSleep().Current() : std::function<void(std::chrono::milliseconds)>());

    area->phase.store(static_cast<std::uint32_t>(JudgePhase::Loading));
    std::optional<std::string> refused = LoadJudgedRoutines(job.start);
    area->phase.store(static_cast<std::uint32_t>(JudgePhase::Running));
    if (!refused)
        refused = ApplyStart(job.start);
    if (refused) {
        ErrorRecord error;
        error.message = *refused;
        SendRecord(RecordKind::Error, error);
        Finish(*area);
    }

    FinalRecord final;
    try {
        RunJob(job, final);
        ClaimWideThrow(job, final, *area);
    } catch (const ErrorRecord& error) {
        SendRecord(RecordKind::Error, error);
        Finish(*area);
    } catch (...) {
        ErrorRecord error = ErrorOf(std::current_exception(), *area);
        error.record = std::move(final.record);
        SendRecord(RecordKind::Error, error);
        Finish(*area);
    }
    SendRecord(RecordKind::Final, final);
    Finish(*area);
}
