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

    // The wide runs'.
    std::string contract;                   // the candidate's contract, as named
    bool contractRaises = true;             // every outcome of the contract is a raise
    std::uint64_t refused = 0;              // inputs the reference refused, answered as the contract says
                                            // (refused too, for raise)
    std::uint64_t answeredByContract = 0;   // of those refused, answered as the contract says, without a raise
                                            // (the single walk counts only those it judges one by one)
    std::uint64_t refusalsByDesign = 0;     // -2^31 refused by the SSE thrower, by design
    std::uint64_t faultPathsConfirmed = 0;  // refused inputs that also raised under the unmasked word
    std::uint64_t disagreements = 0;
    std::vector<Diagnosis> first;           // the first ReportedDisagreements, in order of where
    std::vector<Diagnosis> every;           // when asked: every disagreement, up to the maximum, in order of where
    bool stoppedAtMaximum = false;          // disagreements reached the maximum: at least that many, the rest unchecked
    std::string error;                      // non-empty: the run itself went wrong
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
