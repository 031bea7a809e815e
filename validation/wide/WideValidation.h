#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "candidates/Contract.h"
#include "candidates/InputTypes.h"
#include "candidates/Trunc32Types.h"
#include "fpcontrol/Seam.h"
#include "fpcontrol/Selections.h"
#include "validation/MaskedCalls.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

// Validation over many inputs on worker threads: every single bit pattern, a sample of doubles
// or extendeds, or the cases of a vector file. Each worker loads its own control word and MXCSR
// and recovers its own word after a fault; the process-wide word and the seams are left alone.
// Results are the same for any number of threads.


struct NamedRoutine {
    std::string name;
    AnyRoutine routine;
    // What it gives where the reference refuses: by default its registry entry's.
    Contract contract = RegisteredContract(routine);
};

struct WideProgress {
    std::uint64_t done;
    std::uint64_t total;
    double seconds;
};

// The inputs a chunk of each run holds: a shard takes whole chunks, so that its chunks are the
// whole run's.
inline constexpr std::uint64_t WalkChunkPatterns = std::uint64_t{1} << 20;
inline constexpr std::uint64_t ListChunkInputs = std::uint64_t{1} << 16;

struct WideOptions {
    std::vector<Setting> settings;
    unsigned threads = 0;          // 0: one per processor
    std::uint16_t baseWord = 0;    // the exception masks and the other bits the settings keep
    std::uint32_t mxcsr = 0x1F80;
    // A candidate's run under a setting stops once this many disagree among its lowest inputs
    // (whole chunks, so the same for any number of threads); 0: never.
    std::uint64_t maxDisagreements = 1000;
    // Every disagreement kept, up to the maximum (in the result's every), not only the first.
    bool keepEvery = false;
    // The part of the inputs the run checks, from partBegin (a multiple of the chunk's size) to
    // before partEnd: a shard's. The rest is left to the other shards.
    std::uint64_t partBegin = 0;
    std::uint64_t partEnd = UINT64_MAX;
    // Sampled: a refused input's call may find the invalid flag up from one before, and is then
    // judged by its value (JudgeByValue); the flag is cleared again at least every
    // RefusalSampleSpacing inputs, and before an input in range.
    RefusalJudging refusals = RefusalJudging::Every;
    // Called on the calling thread now and then while a candidate and setting runs.
    std::function<void(const NamedRoutine&, const Setting&, const WideProgress&)> progress;
};

// Every single pattern from first to last, inclusive, of each candidate under each setting. The
// walk calls only the candidates and compares them with the exact truncation; the reference is
// walked against it once per setting first, and wherever the two differ the candidates are judged
// against the reference there, and a result named after the reference (its error set) reports
// those patterns: a reference and oracle that disagree fail the run. The reference's result comes
// before the candidates', the rest in the order of candidates, then settings.
std::vector<ValidationResult> ValidateSingles(std::span<const NamedRoutine> candidates, std::uint64_t first, std::uint64_t last,
    const WideOptions& options);

// The reference the single walk judges by: RtlTruncSingle. Tests replace it to plant a
// disagreement with the exact truncation.
Seam<SingleReference()>& SingleReferenceChoice();

// Whether the single walk judges against the exact truncation, or every pattern by itself against
// the reference's own call (slow; tests compare the two).
enum class SingleWalkMode { Oracle, OneByOne };
Seam<SingleWalkMode()>& SingleWalkModeChoice();

// The sample of count inputs of the type (plus the edge values) drawn from seed; a count above
// MaxSampleCount is refused (std::length_error).
std::vector<ValidationResult> ValidateSample(InputType type, std::span<const NamedRoutine> candidates, std::uint64_t count,
    std::uint64_t seed, const WideOptions& options);

// Every case of a vector file (read with ReadVectorFile) of the candidate's type.
struct VectorCase;
std::vector<ValidationResult> ValidateVectors(std::span<const VectorCase> cases, std::span<const NamedRoutine> candidates,
    const WideOptions& options);

// Every case of a vector file, read again chunk by chunk for each candidate and setting.
class VectorFile;
std::vector<ValidationResult> ValidateVectors(const VectorFile& file, std::span<const NamedRoutine> candidates, const WideOptions& options);

} // namespace trunc32
