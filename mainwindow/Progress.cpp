/*
 * Holds one process-wide hook; ReportProgress builds an event and calls it before returning, or
 * does nothing while the hook is empty.
 */
#include "Progress.h"

namespace {

ProgressHook& Hook()
{
    static ProgressHook hook;
    return hook;
}

} // namespace

ProgressHook SetProgressHook(ProgressHook hook)
{
    ProgressHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void ReportProgress(ProgressEvent::Kind kind, const QString& candidate, const QString& detail)
{
    if (Hook())
        Hook()(ProgressEvent{kind, candidate, detail});
}
