/*
 * Passes each reported validation result to the sink currently set, and does nothing when there is
 * none.
 */
#include "validation/ValidationResult.h"

namespace trunc32 {

Seam<void(const ValidationResult&)>& ValidationResultSink()
{
    static Seam<void(const ValidationResult&)> sink;
    return sink;
}

void ReportValidationResult(const ValidationResult& result)
{
    if (const auto& sink = ValidationResultSink().Current())
        sink(result);
}

} // namespace trunc32
