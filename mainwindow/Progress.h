#pragma once

#include <QString>

#include <functional>

// What the long commands report as they go. The window ignores it; the batch runner prints it.
struct ProgressEvent {
    enum class Kind { CandidateStarted, CheckReached, CandidateEnded };
    Kind kind;
    QString candidate;   // the candidate's (or reference's) name
    QString detail;      // the check reached, or the outcome: "Passed", "Failed" or the score text
};

using ProgressHook = std::function<void(const ProgressEvent&)>;

// Puts hook in place (an empty hook ignores everything); returns the hook that was in force.
ProgressHook SetProgressHook(ProgressHook hook);

void ReportProgress(ProgressEvent::Kind kind, const QString& candidate, const QString& detail = {});
