#pragma once

// What a judge process and the tool say to each other: one job down, then records up, each a
// length and its fields. Every struct is read and written by the one field list of
// JudgeProtocol.cpp, so the two directions cannot drift apart.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "benchmark/BenchmarkKernels.h"
#include "benchmark/Timing.h"
#include "fpcontrol/Extended.h"
#include "judge/Judge.h"
#include "report/Progress.h"
#include "validation/JudgedInput.h"
#include "validation/ValidationResult.h"
#include "validation/suite/ValidationKinds.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

enum class JobKind : std::uint8_t { Suite, Check, Kernel, Wide, Develop, OneInput, Load, Timing };

// One job as the child runs it; each kind reads the fields it needs.
struct JudgeJob {
    JobKind kind = JobKind::Load;
    JudgeStart start;
    InputType type = InputType::Double;      // Suite, OneInput
    std::string check;                       // Check
    bool keepRecord = true;                  // Check: whether the caller takes its record
    std::string kernel;                      // Kernel
    std::string wideMode;                    // Wide: the mode's name, its request and options
    WideRequest request;
    WideOptions options;                     // all but its progress, which comes back as records
    std::optional<std::vector<std::string>> candidates;
    Extended extended;                       // Develop
    std::array<std::uint8_t, 16> input{};    // OneInput
    TimingOptions timing;                    // Timing, of the start's one routine
    std::int64_t noReturnMilliseconds = 10'000;   // the child's own watchdog
    std::uint64_t memoryLimit = 0;           // its RLIMIT_AS; 0: none
    bool settingPauses = true;               // the checks pause before each setting, as the tool's would
};

enum class RecordKind : std::uint8_t { Progress, Select, ProbeResult, ShowResult, Announce, Note, Loading, Final, Error };

// What a job brought back; each kind fills its part.
struct FinalRecord {
    bool passed = false;                     // Suite, Check
    SuiteRecord record;                      // its time point stays the parent's
    KernelRun kernel{};
    std::vector<ValidationResult> results;   // Wide
    WideRunInfo info;
    std::int32_t value = 0;                  // Develop
    JudgedInput judged;                      // OneInput (its expectation names no contract)
    TimingResult timing;                     // Timing
};

// A job that ended in an exception: the job's own error, one thrown out of a routine's call, or
// memory running out.
struct ErrorRecord {
    enum class Kind : std::uint8_t { Error, Threw, OutOfMemory };
    Kind kind = Kind::Error;
    std::string message;        // what()
    std::string thrownType;     // Threw: the exception's type, demangled
    std::int32_t slot = -1;     // Threw: the slot of the call it came out of
    SuiteRecord record;         // Suite, Check: what the checks noted before it
};

// A frame: the payload's length (4 bytes, little-endian), then the kind, then the fields.
template <class T> QByteArray EncodeRecord(RecordKind kind, const T& value);
QByteArray EncodeJob(const JudgeJob& job);

// The fields of a frame's payload (after its kind byte); false when they do not read back.
template <class T> bool DecodeRecord(const QByteArray& payload, T& value);
bool DecodeJob(const QByteArray& frame, JudgeJob& job);

// The record kind of a payload; none for an empty one.
std::optional<RecordKind> KindOf(const QByteArray& payload);

// Frames out of a byte stream as it arrives.
class FrameReader {
public:
    // The largest payload believed: a bigger length is a broken stream.
    static constexpr std::uint32_t MaximumPayload = 1u << 30;

    void Feed(const char* bytes, std::size_t size) { buffer_.append(bytes, static_cast<qsizetype>(size)); }
    // The next whole payload, if one has arrived.
    std::optional<QByteArray> Next();
    bool Broken() const { return broken_; }

private:
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool broken_ = false;
};

} // namespace trunc32
