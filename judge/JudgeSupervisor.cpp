/*
 * Runs one job in a child process and turns what comes back into a final record or an exception.
 * The loop in Run wakes at least every 20 ms, empties the output and record pipes, and hands each
 * decoded record to an event callback or into the supervision's own state. Only then does it look
 * at the child's exit, a stop request and stalls, so a result already in the pipe counts before
 * the way the child ended. Failures end the child first and read its shared area afterwards, while
 * nothing in it moves.
 */
#include "judge/JudgeSupervisor.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

#include "candidates/ShownBytes.h"
#include "judge/JudgeArea.h"
#include "judge/JudgeSpawn.h"
#include "judge/JudgeVerdicts.h"
#include "report/CommandSeams.h"

namespace trunc32 {

namespace {

using Clock = std::chrono::steady_clock;

// What the child wrote on 1 and 2: the first 64 KiB, and how much more there was.
class CapturedOutput {
public:
    static constexpr std::size_t Kept = 64 * 1024;

    // Reads what is there, up to 1 MiB, so that a child that never stops writing cannot keep the
    // parent from its other duties; false once the pipe is closed.
    bool Drain(int fd)
    {
        char chunk[16384];
        for (int chunks = 0; chunks < 64; ++chunks) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                // Room left under Kept; the rest is only counted. With 60000 bytes kept and 16384
                // read, room is 5536, so 5536 are appended and more_ grows by 10848.
                const std::size_t room = Kept - std::min(Kept, text_.size());
                const std::size_t taken = std::min(room, static_cast<std::size_t>(n));
                text_.append(chunk, taken);
                more_ += static_cast<std::size_t>(n) - taken;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // EAGAIN means an empty pipe that is still open, which relies on a non-blocking
                // descriptor. End of file and other errors give false, and the caller closes the
                // pipe.
                return n < 0 && errno == EAGAIN;
            }
        }
        return true;
    }
    std::string Text() const
    {
        return more_ == 0 ? text_ : text_ + "\n[" + std::to_string(more_) + " more bytes not kept]\n";
    }

private:
    std::string text_;
    std::size_t more_ = 0;
};

// When each slot last moved: a slot inside a call that has not moved for the limit is stalled.
class StallWatch {
public:
    // Gives the lowest stalled slot. The first sight of a slot, or a change in its calls, progress
    // or input, restarts its clock. With a limit of 12500 ms and the last change seen at 1000 ms,
    // it is reported from the first look at 13500 ms or later. ClaimedSlots must not exceed
    // InFlightSlots, the size of seen_.
    std::optional<std::uint32_t> Stalled(const InFlightArea& area, Clock::time_point now, std::chrono::milliseconds limit)
    {
        for (std::uint32_t slot = 0; slot < ClaimedSlots(area); ++slot) {
            const SlotReading reading = ReadSlot(area, slot);
            Seen& seen = seen_[slot];
            if (!seen.known || reading.calls != seen.reading.calls || reading.progress != seen.reading.progress
                || reading.input != seen.reading.input)
                seen = {true, reading, now};
            else if (reading.InCall() && now - seen.since >= limit)
                return slot;
        }
        return std::nullopt;
    }

private:
    struct Seen {
        bool known = false;
        SlotReading reading;
        Clock::time_point since;
    };
    std::array<Seen, InFlightSlots> seen_{};
};

// One supervised run of a job.
class Supervision {
public:
    // Keeps references to the job and the events, so both must outlive the supervision.
    Supervision(const JudgeJob& job, const JudgeEvents& events) : job_(job), events_(events), child_(Frame(job))
    {
        if (job.kind == JobKind::Check)
            during_ = job.check;
    }

    FinalRecord Run(SuiteRecord* suite);

private:
    // Static because it runs in the initialiser list, before the later members exist. The size is
    // passed explicitly, so zero bytes in the frame survive.
    static std::string Frame(const JudgeJob& job)
    {
        const QByteArray frame = EncodeJob(job);
        return std::string(frame.constData(), static_cast<std::size_t>(frame.size()));
    }

    JudgePhase Phase() const { return static_cast<JudgePhase>(child_.Area().phase.load()); }
    void ReadRecords();
    void Dispatch(const QByteArray& payload);
    void Drain();
    void CheckStopAndStalls();
    void AwaitEnd();

    const JudgedRoutine* Judged(std::optional<InputType> type) const;
    JudgeVerdict Verdict(std::string cause, std::optional<std::uint32_t> slot);
    [[noreturn]] void Fail(std::string cause, std::optional<std::uint32_t> slot);
    [[noreturn]] void FailFromError(SuiteRecord* suite);
    [[noreturn]] void FailFromEnd(int status);
    void TellOutput();

    const JudgeJob& job_;
    const JudgeEvents& events_;
    JudgeProcess child_;
    FrameReader reader_;
    CapturedOutput output_;
    StallWatch stalls_;
    // Once final_, error_ or broken_ is set, ReadRecords reads no further and Run leaves its loop.
    std::optional<FinalRecord> final_;
    std::optional<ErrorRecord> error_;
    bool broken_ = false;
    // The check last reached, for the verdict; a Check job starts with its own check's name.
    std::string during_;
    std::optional<std::size_t> loading_;   // the routine whose object is being opened
    // Starts at construction, so that the limit on loading also covers a child that never sends a
    // record.
    Clock::time_point lastRecord_ = Clock::now();
};

void Supervision::ReadRecords()
{
    char chunk[65536];
    // At most 64 reads of 64 KiB, 4 MiB a call, so that a flood of records cannot hold up the stop
    // and stall checks.
    for (int chunks = 0; chunks < 64 && child_.Records() >= 0 && !final_ && !error_ && !broken_; ++chunks) {
        const ssize_t n = read(child_.Records(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;   // EAGAIN: all there is for now
        if (n == 0) {
            // The end of the record pipe is no verdict by itself: Run waits for the child's exit
            // or a stall to decide.
            child_.CloseRecords();
            return;
        }
        reader_.Feed(chunk, static_cast<std::size_t>(n));
        // One read may bring several frames or part of one; the reader keeps the remainder for the
        // next Feed. Nothing after a final or error record is dispatched.
        while (!final_ && !error_) {
            const std::optional<QByteArray> payload = reader_.Next();
            if (!payload)
                break;
            Dispatch(*payload);
        }
        broken_ = broken_ || reader_.Broken();
    }
}

// Calls take only with a fully decoded value; false makes Dispatch mark the stream as broken.
template <class T, class F> bool Take(const QByteArray& payload, const F& take)
{
    T value{};
    if (!DecodeRecord(payload, value))
        return false;
    take(value);
    return true;
}

// An event the front end may leave empty.
template <class T> auto Tell(const std::function<void(T)>& event)
{
    // Captures the event by reference, so the result must not outlive it; Dispatch uses it up
    // within the statement.
    return [&event](const std::remove_cvref_t<T>& value) {
        if (event)
            event(value);
    };
}

void Supervision::Dispatch(const QByteArray& payload)
{
    // Any record counts as a sign of life for the limit on loading, even one that turns out to be
    // unreadable.
    lastRecord_ = Clock::now();
    const std::optional<RecordKind> kind = KindOf(payload);
    bool read = kind.has_value();
    if (!read) {
        broken_ = true;
        return;
    }
    switch (*kind) {
    case RecordKind::Progress:
        read = Take<ProgressEvent>(payload, [this](const ProgressEvent& event) {
            // Noted whether or not anyone listens for progress, since a later verdict needs it.
            if (event.kind == ProgressEvent::Kind::CheckReached)
                during_ = event.detail.toStdString();
            if (events_.progress)
                events_.progress(event);
        });
        break;
    case RecordKind::Select: read = Take<Setting>(payload, Tell(events_.select)); break;
    case RecordKind::ProbeResult: read = Take<std::int32_t>(payload, Tell(events_.probeResult)); break;
    case RecordKind::ShowResult: read = Take<QString>(payload, Tell(events_.showResult)); break;
    case RecordKind::Announce: read = Take<std::string>(payload, Tell(events_.announce)); break;
    case RecordKind::Note: read = Take<std::string>(payload, Tell(events_.note)); break;
    case RecordKind::Loading:
        // An index outside the job's routines is ignored and leaves loading_ as it was; it does
        // not break the stream.
        read = Take<std::int32_t>(payload, [this](std::int32_t index) {
            if (index >= 0 && static_cast<std::size_t>(index) < job_.start.routines.size())
                loading_ = static_cast<std::size_t>(index);
        });
        break;
    case RecordKind::Final: read = Take<FinalRecord>(payload, [this](const FinalRecord& r) { final_ = r; }); break;
    case RecordKind::Error: read = Take<ErrorRecord>(payload, [this](const ErrorRecord& r) { error_ = r; }); break;
    }
    broken_ = broken_ || !read;
}

// Runs each round, again after the child has ended and from Fail, so it has to cope with pipes
// already closed: a negative descriptor is skipped here and in ReadRecords.
void Supervision::Drain()
{
    if (child_.Capture() >= 0 && !output_.Drain(child_.Capture()))
        child_.CloseCapture();
    ReadRecords();
}

void Supervision::CheckStopAndStalls()
{
    const Clock::time_point now = Clock::now();
    if (events_.stopRequested && events_.stopRequested()) {
        // The child is killed and reaped before the exception leaves, and no verdict is made for a
        // stop.
        child_.Kill();
        child_.Wait();
        throw CommandStopped{};
    }
    const std::chrono::milliseconds limit = CurrentJudgeLimits().noProgress;
    if (const std::optional<std::uint32_t> slot = stalls_.Stalled(child_.Area(), now, limit)) {
        const JudgedRoutine* routine = Judged(SlotType(child_.Area(), *slot));
        Fail("no return from " + (routine ? routine->symbol : std::string("the routine")), slot);
    }
    // Constructors run outside any call, so no slot shows them hanging; the time since the last
    // record does. The child sends a Loading record before opening each object, so the limit
    // starts afresh for each.
    if (Phase() == JudgePhase::Loading && now - lastRecord_ >= limit) {
        // Without a Loading record yet, the first routine is blamed.
        const std::size_t index = loading_.value_or(0);
        const std::string file = index < job_.start.routines.size() ? ShownName(job_.start.routines[index].file) : std::string("its file");
        Fail("no return from the constructors of " + file, std::nullopt);
    }
}

FinalRecord Supervision::Run(SuiteRecord* suite)
{
    for (;;) {
        pollfd fds[2] = {{child_.Records(), POLLIN, 0}, {child_.Capture(), POLLIN, 0}};
        // The result is ignored, because Drain tries both pipes anyway and poll skips negative
        // descriptors. The timeout keeps the checks below running while the child is silent.
        poll(fds, 2, 20);
        Drain();
        if (final_ || error_ || broken_)
            break;
        // Asked after the first Drain: the child may have written its final record between that
        // Drain and its exit, hence the second one.
        if (const std::optional<int> status = child_.Poll()) {
            // Whatever it wrote before it ended is in the pipes still.
            Drain();
            if (final_ || error_ || broken_)
                break;
            FailFromEnd(*status);
        }
        CheckStopAndStalls();
    }
    if (broken_) {
        // Fail kills the child as well, but its slot argument is worked out before it runs; ending
        // the child here keeps the area still for SlotInFlight.
        child_.Kill();
        child_.Wait();
        Fail("wrote what the judge cannot read on its record pipe", SlotInFlight(child_.Area()));
    }
    AwaitEnd();
    if (error_)
        FailFromError(suite);
    // What a job brings back after an allocation failed under the limit (a worker's error, say)
    // is no judgement of the routine.
    if (job_.memoryLimit != 0 && child_.Area().memoryReached.load() != 0)
        Fail(OutOfMemoryCause(job_.memoryLimit), SlotInFlight(child_.Area()));
    // Fail and FailFromError pass the output on themselves, so each way out tells it once.
    TellOutput();
    return std::move(*final_);
}

// A child that has said its last exits at once; one that lingers (a routine's destructor, a
// thread it left) is killed.
void Supervision::AwaitEnd()
{
    const Clock::time_point until = Clock::now() + std::chrono::seconds(2);
    // Keeps emptying the output while waiting, since a child blocked on a full pipe could not
    // exit. Looks every 5 ms or sooner, for up to two seconds.
    while (!child_.Poll() && Clock::now() < until) {
        pollfd fds[1] = {{child_.Capture(), POLLIN, 0}};
        poll(fds, 1, 5);
        if (child_.Capture() >= 0 && !output_.Drain(child_.Capture()))
            child_.CloseCapture();
    }
    // Runs even when Poll has already seen the end, and Fail may repeat it, so Kill and Wait must
    // accept a child that is already reaped.
    child_.Kill();
    child_.Wait();
    if (child_.Capture() >= 0)
        output_.Drain(child_.Capture());
}

// Finds the routine to blame, best match first: the active one of the given type, the first of the
// job's candidates that is loaded, the active one of the job's type, then the first loaded. Null
// only when the job loads none. The pointer leads into the job.
const JudgedRoutine* Supervision::Judged(std::optional<InputType> type) const
{
    const JudgeStart& start = job_.start;
    if (type)
        if (const JudgedRoutine* routine = ActiveRoutine(start, *type))
            return routine;
    if (job_.candidates)
        for (const std::string& name : *job_.candidates)
            for (const JudgedRoutine& routine : start.routines)
                if (routine.name == name)
                    return &routine;
    if (const JudgedRoutine* routine = ActiveRoutine(start, job_.type))
        return routine;
    return start.routines.empty() ? nullptr : &start.routines.front();
}

JudgeVerdict Supervision::Verdict(std::string cause, std::optional<std::uint32_t> slot)
{
    const InFlightArea& area = child_.Area();
    JudgeVerdict verdict;
    verdict.cause = std::move(cause);
    // Comes before Judged, which needs the type NameInput sets. Without a slot the type stays
    // empty and Judged goes by the job instead.
    if (slot)
        NameInput(verdict, area.slots[*slot]);
    if (const JudgedRoutine* routine = Judged(verdict.type))
        verdict.routine = routine->name;
    // VerdictSentence compares with this exact word to add "while loading".
    verdict.during = Phase() == JudgePhase::Loading ? std::string("loading") : during_;
    verdict.callsBefore = ReturnedCalls(area);
    verdict.output = output_.Text();
    return verdict;
}

void Supervision::Fail(std::string cause, std::optional<std::uint32_t> slot)
{
    child_.Kill();
    child_.Wait();
    // After the child's death and before the verdict, so that the verdict holds its last output
    // and the last check it reached.
    Drain();
    JudgeVerdict verdict = Verdict(std::move(cause), slot);
    TellOutput();
    throw RoutineFailed(std::move(verdict));
}

void Supervision::FailFromError(SuiteRecord* suite)
{
    const InFlightArea& area = child_.Area();
    ErrorRecord& error = *error_;
    // The child's own slot number is used if it lies among the claimed slots; otherwise, as with
    // -1, the area tells which call was in flight.
    const std::optional<std::uint32_t> slot = error.slot >= 0 && static_cast<std::uint32_t>(error.slot) < ClaimedSlots(area)
        ? std::optional(static_cast<std::uint32_t>(error.slot)) : SlotInFlight(area);
    // The memory flag outranks the kind of error, since a failed allocation can surface as some
    // other error. Without a limit it is raised as a plain bad_alloc, not as the routine's
    // failure.
    if (error.kind == ErrorRecord::Kind::OutOfMemory || area.memoryReached.load() != 0) {
        if (job_.memoryLimit == 0)
            throw std::bad_alloc();
        Fail(OutOfMemoryCause(job_.memoryLimit), slot);
    }
    if (error.kind == ErrorRecord::Kind::Threw)
        Fail("threw " + error.thrownType + " (" + error.message + ")", slot);
    if (suite) {
        // The caller's start time is kept across the move; everything else comes from the child's
        // record.
        const auto began = suite->began;
        *suite = std::move(error.record);
        suite->began = began;
    }
    TellOutput();
    throw Exception(error.message);
}

// Picks the most telling cause: memory run out, then the fatal text left in the area, then the
// wait status. The text is read with strnlen, as it may fill its array without a terminator.
void Supervision::FailFromEnd(int status)
{
    const InFlightArea& area = child_.Area();
    std::string cause;
    if (area.memoryReached.load() != 0)
        cause = OutOfMemoryCause(job_.memoryLimit);
    else if (const std::string fatal(area.fatal, strnlen(area.fatal, sizeof area.fatal)); !fatal.empty())
        cause = "crashed: " + fatal;
    else
        cause = EndCause(status);
    Fail(std::move(cause), SlotInFlight(area));
}

void Supervision::TellOutput()
{
    const std::string text = output_.Text();
    if (text.empty() || !events_.output)
        return;
    const JudgedRoutine* routine = Judged(std::nullopt);
    events_.output(routine ? routine->name : std::string(), text);
}

} // namespace

// Name and type must both match. A built-in has no entry among the loaded routines, so it gives
// null.
const JudgedRoutine* ActiveRoutine(const JudgeStart& start, InputType type)
{
    const std::string& name = start.active[static_cast<std::size_t>(type)];
    for (const JudgedRoutine& routine : start.routines)
        if (routine.type == type && routine.name == name)
            return &routine;
    return nullptr;
}

FinalRecord Supervise(const JudgeJob& job, const JudgeEvents& events, SuiteRecord* suite)
{
    Supervision supervision(job, events);
    return supervision.Run(suite);
}

} // namespace trunc32
