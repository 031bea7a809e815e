#include "batch/RunStatus.h"

#include <algorithm>

namespace trunc32 {

ExitStatus ExitStatusOf(const RunRecord& record, bool strict)
{
    const auto& validations = record.validations;
    // A wide run whose judge process could not bring it back carries the verdict as its failure:
    // the routine failed, the run did not go wrong.
    const bool runError =
        std::ranges::any_of(validations, [](const RoundValidation& v) { return !v.result.error.empty() && !v.result.failure; });
    if (!record.errors.empty() || runError)
        return ExitError;
    const bool failed = std::ranges::any_of(validations, [strict](const RoundValidation& v) {
        return v.result.outcome == Outcome::Failed || (strict && v.result.outcome == Outcome::FailedByDesign);
    });
    const bool probeDisagreed = std::ranges::any_of(record.probes, [](const ProbeRecord& p) { return p.disagrees; });
    return failed || probeDisagreed || !record.failedRuns.empty() || !record.routineFailures.empty() ? ExitFailed : ExitPassed;
}

} // namespace trunc32
