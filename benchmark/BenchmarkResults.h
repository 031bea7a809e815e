#pragma once

#include <QString>

#include <cstdint>

#include "candidates/InputTypes.h"
#include "report/SettingNames.h"

namespace trunc32 {

// The benchmark commands' results as data, beside the report lines they write: the runner's
// statistics, JSON, CSV and plot are made from these, never from the report's text.

// One kernel run that ended with a score.
struct BenchmarkResult {
    QString candidate;
    InputType type = InputType::Extended;
    bool reference = false;
    SettingNames setting;
    double score = 0;          // the unrounded score; the line shows it rounded
    double seconds = 0;        // the sweeps' wall time, on a monotonic clock
    double cpuSeconds = 0;     // the thread's processor time over the same sweeps
    std::int64_t steps = 0;    // the steps of all seven sweeps
};

// A candidate's kernel run that ended in an error: its report line is the failed one.
struct FailedBenchmarkRun {
    QString candidate;
    InputType type = InputType::Extended;
    QString why;
};

} // namespace trunc32
