/*
 * Passes progress events to one shared hook, calling it directly on the reporting thread.
 */
#include "report/Progress.h"

namespace trunc32 {

Seam<void(const ProgressEvent&)>& ProgressHook()
{
    // Constructed on first use, so callers need no set-up order.
    static Seam<void(const ProgressEvent&)> hook;
    return hook;
}

void ReportProgress(ProgressEvent::Kind kind, const QString& candidate, const QString& detail, const QString& diagnosis)
{
    if (const auto& hook = ProgressHook().Current())
        hook(ProgressEvent{kind, candidate, detail, diagnosis});
}

} // namespace trunc32
