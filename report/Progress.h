#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace trunc32 {

// What the long commands report as they go. The window ignores it; the batch runner prints it.
// A wide run says what it checks (WideStarted, its text the detail), notes a wait (WideNote) and
// how far a candidate is under a setting (InputsChecked, the setting's name the detail).
struct ProgressEvent {
    enum class Kind { CandidateStarted, CheckReached, CandidateEnded, WideStarted, WideNote, InputsChecked };
    Kind kind;
    QString candidate;   // the candidate's (or reference's) name
    QString detail;      // the check reached, or the outcome: "Passed", "Failed" or the score text
    QString diagnosis;   // why a candidate failed its validation or its timing, when it did
    std::uint64_t done = 0;    // InputsChecked: the inputs done of the total, in seconds
    std::uint64_t total = 0;
    double seconds = 0;
};

// Where a front end takes progress; an empty one ignores everything.
using ProgressSink = std::function<void(const ProgressEvent&)>;

void ReportProgress(const ProgressSink& sink, ProgressEvent::Kind kind, const QString& candidate, const QString& detail = {},
    const QString& diagnosis = {});

} // namespace trunc32
