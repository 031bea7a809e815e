// The runner's exit status as a function of what its run recorded and --strict.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch/RunStatus.h"

using namespace trunc32;

namespace {

// Any outcome but Passed makes a failure with a diagnosis; byDesign matters only then and is
// dropped for a passed one. The stored outcome comes from SuiteOutcome, so the status is tested on
// what that rule yields, not on the word given here.
RoundValidation Validation(const char* outcome, std::optional<std::string> byDesign = std::nullopt)
{
    ValidationResult result;
    result.candidate = "Trunc32Single";
    const bool passed = std::string(outcome) == "Passed";
    if (!passed) {
        Diagnosis failure{};
        failure.byDesign = std::move(byDesign);
        result.failure = failure;
    }
    result.outcome = SuiteOutcome(passed, result.failure);
    return {0, result};
}

// The counts and the error are filled in first because WideOutcome is given the result. Wide(3) is
// 3 disagreements in 100 values, and Wide(0, "out of memory") an error without one.
RoundValidation Wide(std::uint64_t disagreements, std::string error = {})
{
    RoundValidation check;
    check.result.mode = ValidationMode::Exhaustive;
    check.result.valuesChecked = 100;
    check.result.disagreements = disagreements;
    check.result.error = std::move(error);
    check.result.outcome = WideOutcome(check.result);
    return check;
}

// A wide run of a loaded routine that ended its judge process: its verdict is its failure.
RoundValidation JudgedWide(std::string verdict)
{
    // Wide takes a copy of the verdict, which is moved from only afterwards. Its outcome was
    // worked out while only the error was set, so it is replaced below once the diagnosis is
    // there.
    RoundValidation check = Wide(0, verdict);
    check.result.failure = Diagnosis{};
    check.result.failure->got = std::move(verdict);
    check.result.outcome = Outcome::Failed;
    return check;
}

struct StatusCase {
    const char* name;
    RunRecord record;
    bool strict;
    ExitStatus expected;
};

// Both kinds of check go into one list, the wide ones last; their mode tells them apart.
RunRecord With(std::vector<RoundValidation> validations, std::vector<RoundValidation> wide = {}, std::vector<RoundFailedRun> failedRuns = {},
    std::vector<std::string> errors = {})
{
    RunRecord record;
    record.validations = std::move(validations);
    record.validations.insert(record.validations.end(), wide.begin(), wide.end());
    record.failedRuns = std::move(failedRuns);
    record.errors = std::move(errors);
    return record;
}

// Leaves every other list empty, so the status can come from the routine's failure alone.
RunRecord WithRoutineFailure(std::string verdict)
{
    RunRecord record;
    record.routineFailures.push_back(std::move(verdict));
    return record;
}

const RoundFailedRun FailedRun{1, {QStringLiteral("Trunc32Double"), InputType::Double, QStringLiteral("The clock has stopped")}};
// Given to Validation, it marks the failure as expected; std::nullopt leaves the mark off.
const char* const ByDesign = "-2147483648 is refused by every SSE routine";

TEST(ExitStatusOf, ComesFromTheFailuresAndErrorsTheRunRecorded)
{
    // Errors outrank failures: Wide(2, "out of memory") is ExitError although it has 2
    // disagreements. A failure by design counts only under --strict. A judged run's verdict, which
    // comes with a diagnosis, is ExitFailed where a plain error is ExitError.
    const std::vector<StatusCase> cases = {
        {"nothing ran", With({}), false, ExitPassed},
        {"a passed run", With({Validation("Passed"), Validation("Passed")}, {Wide(0)}), true, ExitPassed},
        {"a failure", With({Validation("Passed"), Validation("Failed")}), false, ExitFailed},
        {"a failure, strict", With({Validation("Failed")}), true, ExitFailed},
        {"a failure by design", With({Validation("Passed"), Validation("Failed", ByDesign)}), false, ExitPassed},
        {"a failure by design, strict", With({Validation("Failed", ByDesign)}), true, ExitFailed},
        {"a failure without a diagnosis", With({Validation("Failed", std::nullopt)}), false, ExitFailed},
        {"a failed benchmark run", With({Validation("Passed")}, {}, {FailedRun}), false, ExitFailed},
        {"a wide disagreement", With({}, {Wide(0), Wide(3)}), false, ExitFailed},
        {"a wide run's error", With({}, {Wide(0, "out of memory")}), false, ExitError},
        {"a wide run the judge could not bring back", With({}, {JudgedWide("ended the judge with exit status 0")}), false, ExitFailed},
        {"a --develop the judge could not bring back", WithRoutineFailure("killed by SIGABRT while loading"), false, ExitFailed},
        {"a wide error and a disagreement", With({}, {Wide(2, "out of memory")}), false, ExitError},
        {"an error box's text", With({Validation("Passed")}, {}, {}, {"Invalid function selected"}), false, ExitError},
        {"an error plus a failure", With({Validation("Failed")}, {Wide(1)}, {FailedRun}, {"report.txt: Permission denied"}), true, ExitError},
    };
    for (const StatusCase& c : cases)
        EXPECT_EQ(ExitStatusOf(c.record, c.strict), c.expected) << c.name;
}

} // namespace
