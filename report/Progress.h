#pragma once

#include <QString>

#include <functional>

namespace trunc32 {

// What the long commands report as they go. The window ignores it; the batch runner prints it.
struct ProgressEvent {
    enum class Kind { CandidateStarted, CheckReached, CandidateEnded };
    Kind kind;
    QString candidate;   // the candidate's (or reference's) name
    QString detail;      // the check reached, or the outcome: "Passed", "Failed" or the score text
    QString diagnosis;   // why a candidate failed its validation or its timing, when it did
};

// Where a front end takes progress; an empty one ignores everything.
using ProgressSink = std::function<void(const ProgressEvent&)>;

void ReportProgress(const ProgressSink& sink, ProgressEvent::Kind kind, const QString& candidate, const QString& detail = {},
    const QString& diagnosis = {});

} // namespace trunc32
