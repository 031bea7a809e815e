#pragma once

#include <QString>

#include <cstdint>

#include "InputTypes.h"
#include "Seam.h"

// The commands' results as data, beside the report lines they write: the runner's statistics,
// JSON, CSV and plot are made from these, never from the report's text.

// The precision and rounding in force, as their items name them ("Extended", "rmNearest").
struct SettingNames {
    QString precision;
    QString rounding;
};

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

// One candidate's validation outcome. Further fields (a diagnosis) go here as the checks gain them.
struct ValidationResult {
    QString candidate;
    InputType type = InputType::Extended;
    SettingNames setting;
    QString outcome;           // "Passed" or "Failed"
};

// Where results go: nowhere by default.
Seam<void(const BenchmarkResult&)>& BenchmarkResultSink();
Seam<void(const ValidationResult&)>& ValidationResultSink();

void ReportBenchmarkResult(const BenchmarkResult& result);
void ReportValidationResult(const ValidationResult& result);

// The setting of the control word in force; a field no item loads is named by its value ("PC1").
SettingNames SettingInForce();
