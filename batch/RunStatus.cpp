#include "batch/RunStatus.h"

#include <algorithm>

namespace trunc32 {

bool Passed(const ValidationResult& result) { return result.outcome == QLatin1String("Passed"); }

bool FailedByDesign(const ValidationResult& result) { return !Passed(result) && result.failure && result.failure->byDesign; }

ExitStatus ExitStatusOf(const RunRecord& record, bool strict)
{
    const bool wideError = std::ranges::any_of(record.wide, [](const WideCheck& check) { return !check.result.error.empty(); });
    if (!record.errors.empty() || wideError)
        return ExitError;
    const bool validationFailed = std::ranges::any_of(record.validations, [strict](const RoundValidation& validation) {
        return !Passed(validation.result) && (strict || !FailedByDesign(validation.result));
    });
    const bool wideFailed = std::ranges::any_of(record.wide, [](const WideCheck& check) { return check.result.disagreements != 0; });
    return validationFailed || wideFailed || !record.failedRuns.empty() ? ExitFailed : ExitPassed;
}

} // namespace trunc32
