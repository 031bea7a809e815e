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

// Why one input failed.
struct Disagreement {
    std::uint64_t where;      // the bit pattern, the sample's index, or the file's line number
    std::string inputBits;    // "0x449A522B"
    std::string input;        // a decimal that reads back to the same bits
    std::string expected;     // the integer, or the refusal
    std::string got;          // the integer, the refusal, the error, or what the call changed
};

inline constexpr std::size_t ReportedDisagreements = 10;

// One candidate under one setting.
struct WideResult {
    std::string candidate;
    std::string contract;                   // the candidate's contract, as named
    bool contractRaises = true;             // every outcome of the contract is a raise
    InputType type = InputType::Single;
    Setting setting{};
    std::uint64_t checked = 0;
    std::uint64_t refused = 0;              // inputs the reference refused, answered as the contract says
                                            // (refused too, for raise)
    std::uint64_t answeredByContract = 0;   // of those refused, answered as the contract says, without a raise
                                            // (the single walk counts only those it judges one by one)
    std::uint64_t refusalsByDesign = 0;    // -2^31 refused by the SSE thrower, by design
    std::uint64_t faultPathsConfirmed = 0;  // refused inputs that also raised under the unmasked word
    std::uint64_t disagreements = 0;
    std::vector<Disagreement> first;        // the first ReportedDisagreements, in order of where
    bool stoppedAtMaximum = false;          // disagreements reached the maximum: at least that many, the rest unchecked
    std::string error;                      // non-empty: the run itself went wrong
};

struct WideProgress {
    std::uint64_t done;
    std::uint64_t total;
    double seconds;
};

struct WideOptions {
    std::vector<Setting> settings;
    unsigned threads = 0;          // 0: one per processor
    std::uint16_t baseWord = 0;    // the exception masks and the other bits the settings keep
    std::uint32_t mxcsr = 0x1F80;
    // A candidate's run under a setting stops once this many disagree among its lowest inputs
    // (whole chunks, so the same for any number of threads); 0: never.
    std::uint64_t maxDisagreements = 1000;
    // Called on the calling thread now and then while a candidate and setting runs.
    std::function<void(const NamedRoutine&, const Setting&, const WideProgress&)> progress;
};

// Every single pattern from first to last, inclusive, of each candidate under each setting. The
// walk calls only the candidates and compares them with the exact truncation; the reference is
// walked against it once per setting first, and wherever the two differ the candidates are judged
// against the reference there, and a result named after the reference (its error set) reports
// those patterns: a reference and oracle that disagree fail the run. The reference's result comes
// before the candidates', the rest in the order of candidates, then settings.
std::vector<WideResult> ValidateSingles(std::span<const NamedRoutine> candidates, std::uint64_t first, std::uint64_t last,
    const WideOptions& options);

// The reference the single walk judges by: RtlTruncSingle. Tests replace it to plant a
// disagreement with the exact truncation.
Seam<SingleReference()>& SingleReferenceChoice();

// Whether the single walk judges against the exact truncation, or every pattern by itself against
// the reference's own call (slow; tests compare the two).
enum class SingleWalkMode { Oracle, OneByOne };
Seam<SingleWalkMode()>& SingleWalkModeChoice();

// The sample of count inputs of the type (plus the edge values) drawn from seed.
std::vector<WideResult> ValidateSample(InputType type, std::span<const NamedRoutine> candidates, std::uint64_t count,
    std::uint64_t seed, const WideOptions& options);

// Every case of a vector file (read with ReadVectorFile) of the candidate's type.
struct VectorCase;
std::vector<WideResult> ValidateVectors(std::span<const VectorCase> cases, std::span<const NamedRoutine> candidates,
    const WideOptions& options);

// Every case of a vector file, read again chunk by chunk for each candidate and setting.
class VectorFile;
std::vector<WideResult> ValidateVectors(const VectorFile& file, std::span<const NamedRoutine> candidates, const WideOptions& options);

} // namespace trunc32
