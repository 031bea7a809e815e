#pragma once

// The tool's side of a judge process: every command that calls a loaded routine runs in a child
// program of the project that loads the routine and does the work, so that whatever the routine
// does (exit, abort, a fault anywhere, a hang, an exception, output, endless allocation) ends in
// a verdict here and never in the tool. Each call below starts a fresh child, supervises it and
// returns what it did, or raises RoutineFailed with what went wrong and the input in flight.

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark/BenchmarkKernels.h"
#include "candidates/Contract.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/Extended.h"
#include "fpcontrol/Selections.h"
#include "judge/JudgedRoutine.h"
#include "report/Progress.h"
#include "validation/JudgedInput.h"
#include "validation/ValidationResult.h"
#include "validation/suite/ValidationKinds.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

struct TimingOptions;   // benchmark/Timing.h
struct TimingResult;

// The state of the tool's process that a job starts from.
struct JudgeStart {
    Setting selection{};                 // the precision and rounding items selected
    std::uint16_t word = 0;              // Default8087CW, masks included
    std::uint32_t mxcsr = 0x1F80;
    std::vector<JudgedRoutine> routines; // loaded in the child after the built-ins, in this order
    std::array<std::string, 3> active;   // each type's active candidate by name: a built-in or one of routines
};

// What the child says while a job runs, as it says it; each may be empty.
struct JudgeEvents {
    ProgressSink progress;
    std::function<void(const Setting&)> select;        // a check selected another setting
    std::function<void(std::int32_t)> probeResult;     // a check's probe showed a value
    ResultDisplay showResult;                          // a kernel's last results
    std::function<void(const std::string&)> announce;  // a wide run's, before it starts
    std::function<void(const std::string&)> note;      // a wide run's, while it waits for its input
    // What the routine wrote on descriptors 1 and 2 (its constructors included), once the job ends.
    std::function<void(const std::string& routine, const std::string& text)> output;
    // Asked between records and at least every 100 ms: a yes kills the child and raises CommandStopped.
    std::function<bool()> stopRequested;
};

// Why the judge did not bring a job back, in parts, for the diagnosis and the documents.
struct JudgeVerdict {
    std::string routine;                   // the routine it was judging
    std::string cause;                     // "ended the judge with exit status 0", "killed by SIGABRT",
                                           // "crashed: SIGSEGV in libc.so.6+0x1a2b3", "no return from f",
                                           // "threw std::runtime_error (boom)", "ran out of memory under the judge's limit of 4096 MiB"
    std::optional<InputType> type;         // the input in flight, when there was one
    std::string inputBits;                 // "0x4F150000"
    std::string input;                     // "2.5e+09"
    std::string during;                    // the check reached, or "loading"; empty when not known
    std::uint64_t callsBefore = 0;         // calls that had returned on every thread
    std::string output;                    // what the routine wrote, as captured (bounded)
};

// A job the judge could not bring back. what(): the cause and the input, as one sentence:
// "ended the judge with exit status 0 on input 2.5e+09 (0x4F150000)".
class RoutineFailed : public Exception {
public:
    explicit RoutineFailed(JudgeVerdict verdict);
    const JudgeVerdict& Verdict() const { return verdict_; }

private:
    JudgeVerdict verdict_;
};

// The jobs. Each raises RoutineFailed as above, CommandStopped when asked to stop, and an
// Exception with the child's own message for an error the job itself raised (a kernel's
// "Invalid floating point operation", say), as the same work in the tool's process would.

// The type's checks in order on its active candidate (ValidationCommands' suite); the record is
// the child's.
bool JudgeSuite(const JudgeStart& start, InputType type, SuiteRecord& record, const JudgeEvents& events);
// One check by its name, as the window runs it by itself.
bool JudgeCheck(const JudgeStart& start, std::string_view check, SuiteRecord* record, const JudgeEvents& events);
// The kernel of that name on its type's active candidate, its untimed pass first.
KernelRun JudgeKernel(const JudgeStart& start, std::string_view kernel, const JudgeEvents& events);
// A wide mode's run as Session::RunWide makes it; candidates, when given, are the names the
// mode's run takes for the request's type instead of the active one (every candidate of a type).
std::vector<ValidationResult> JudgeWide(const JudgeStart& start, const WideMode& mode, const WideRequest& request,
    const WideOptions& options, const std::optional<std::vector<std::string>>& candidates, WideRunInfo& info,
    const JudgeEvents& events);
// The active Extended candidate on one number.
std::int32_t JudgeDevelop(const JudgeStart& start, const Extended& x, const JudgeEvents& events);
// One input of the type, judged as JudgeInput judges it, on the type's active candidate; its
// expectation names the contract of start's routine (none, raise, for a built-in), so start must
// outlive it.
JudgedInput JudgeOneInput(const JudgeStart& start, InputType type, const std::array<std::uint8_t, 16>& input, const JudgeEvents& events);
// --timing of the start's one routine (TimeCandidate), alone in its child.
TimingResult JudgeTiming(const JudgeStart& start, const TimingOptions& options, const JudgeEvents& events);
} // namespace trunc32
