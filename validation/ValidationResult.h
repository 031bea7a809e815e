#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "candidates/InputTypes.h"
#include "fpcontrol/Selections.h"
#include "report/SettingNames.h"
#include "validation/Diagnosis.h"

namespace trunc32 {

// One candidate's validation under one setting, whatever ran it: the nineteen checks, or a wide
// run over every single, a sample or a vector file. The texts are the reporters'.

// FailedByDesign: it failed where every correct routine fails (counts only when strict).
enum class Outcome { Passed, Failed, FailedByDesign };

enum class ValidationMode { Suite, Exhaustive, Sample, Vectors };

inline constexpr std::size_t ReportedDisagreements = 10;

struct WideMode;   // validation/wide/WideModes.h

// How a wide run judged the inputs the reference refuses: each by its own call with the invalid
// flag cleared before it (Every), or one in RefusalSampleSpacing so and the rest by their value,
// the flag a refusal raised left up (Sampled: a flag that goes up from clear costs most of the call).
enum class RefusalJudging { Every, Sampled };

inline constexpr std::uint64_t RefusalSampleSpacing = 256;

// What a wide run ran over and with, as its documents name it.
struct WideRunInfo {
    const WideMode* mode = nullptr;   // the row that ran it; none: its mode's shipped row
    std::uint64_t first = 0;          // a range of single bit patterns
    std::uint64_t last = 0;
    std::uint64_t seed = 0;           // a sample's, how many it drew and how many edge values followed
    std::uint64_t sampleSize = 0;
    std::uint64_t edgeValues = 0;
    std::string file = {};            // a vector file's name as given
    unsigned threads = 0;             // the worker threads it ran on
    std::uint64_t maxDisagreements = 0;   // where it stops (--max-disagreements); 0: never
    std::string fileDigest = {};      // a vector file's content, as ContentDigest gives it
    // A shard's (--shard): which of how many, from 1 (0: the whole run), and the part of the run's
    // inputs it checked, first to last: bit patterns, or the sample's indices or the file's cases from 0.
    std::uint64_t shard = 0;
    std::uint64_t shards = 0;
    std::uint64_t shardFirst = 0;
    std::uint64_t shardLast = 0;
    RefusalJudging refusals = RefusalJudging::Every;   // --refusals
};

struct ValidationResult {
    ValidationMode mode = ValidationMode::Suite;
    std::string candidate;
    InputType type = InputType::Extended;
    Setting setting{};              // the selection it started from; a wide run's own of the twelve
    SettingNames settingNames;      // the setting as the reports name it (a suite's word in force
                                    // may be none of the twelve)
    Outcome outcome = Outcome::Passed;
    std::uint64_t valuesChecked = 0;
    std::optional<Diagnosis> failure = std::nullopt;   // why the suite failed
    double seconds = 0;             // the wall time it took

    // The wide runs'.
    std::string contract;                   // the candidate's contract, as named
    bool contractRaises = true;             // every outcome of the contract is a raise
    std::uint64_t refused = 0;              // inputs the reference refused, answered as the contract says
                                            // (refused too, for raise)
    std::uint64_t answeredByContract = 0;   // of those refused, answered as the contract says, without a raise
    std::uint64_t refusalsByDesign = 0;     // -2^31 refused by the integer-overflow error, as the contract allows
    std::uint64_t faultPathsConfirmed = 0;  // refused inputs that also raised under the unmasked word
    std::uint64_t disagreements = 0;
    std::vector<Diagnosis> first;           // the first ReportedDisagreements, in order of where
    std::vector<Diagnosis> every;           // when asked: every disagreement, up to the maximum, in order of where
    bool stoppedAtMaximum = false;          // disagreements reached the maximum: at least that many, the rest unchecked
    std::string error;                      // non-empty: the run itself went wrong
    WideRunInfo wide = {};
};

// A suite's outcome: a failure is by design when its diagnosis says why every correct routine
// fails there.
inline Outcome SuiteOutcome(bool passed, const std::optional<Diagnosis>& failure)
{
    return passed ? Outcome::Passed : failure && failure->byDesign ? Outcome::FailedByDesign : Outcome::Failed;
}

// A wide run's: failed by a disagreement or by an error of the run itself.
inline Outcome WideOutcome(const ValidationResult& result)
{
    return result.disagreements == 0 && result.error.empty() ? Outcome::Passed : Outcome::Failed;
}

} // namespace trunc32
