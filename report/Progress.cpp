/*
 * Builds a progress event from texts alone, its counters left zero.
 */
#include "report/Progress.h"

namespace trunc32 {

void ReportProgress(const ProgressSink& sink, ProgressEvent::Kind kind, const QString& candidate, const QString& detail, const QString& diagnosis)
{
    // Calling an empty std::function would throw.
    if (sink)
        sink(ProgressEvent{kind, candidate, detail, diagnosis});
}

} // namespace trunc32
