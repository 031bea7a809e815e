#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "InputTypes.h"
#include "Seam.h"
#include "Selections.h"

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

// A candidate's kernel run that ended in an error: its report line is the failed one.
struct FailedBenchmarkRun {
    QString candidate;
    InputType type = InputType::Extended;
    QString why;
};

// Why a candidate failed: what a check found, where, and whether every correct routine fails
// there too.
struct Diagnosis {
    std::string check;        // the check's name, "CheckSingleOverflowLow"
    Setting setting;          // selected when it failed
    InputType type;
    std::string inputBits;    // "0x4F000000"
    std::string input;        // a decimal that reads back exactly
    std::string expected;     // the integer, or the refusal
    std::string got;          // the integer, the error, the control word's change
    std::optional<std::uint64_t> passedBefore;   // a sweep's values that agreed before it
    std::optional<std::string> byDesign;          // why every correct routine fails here
};

// One candidate's validation outcome.
struct ValidationResult {
    QString candidate;
    InputType type = InputType::Extended;
    SettingNames setting;
    QString outcome;           // "Passed" or "Failed"
    std::uint64_t valuesChecked = 0;
    std::optional<Diagnosis> failure = std::nullopt;
};

// Where results go: nowhere by default.
Seam<void(const BenchmarkResult&)>& BenchmarkResultSink();
Seam<void(const ValidationResult&)>& ValidationResultSink();
Seam<void(const FailedBenchmarkRun&)>& FailedBenchmarkSink();

void ReportBenchmarkResult(const BenchmarkResult& result);
void ReportValidationResult(const ValidationResult& result);
void ReportFailedBenchmark(const FailedBenchmarkRun& run);

// The setting of the control word in force; a field no item loads is named by its value ("PC1").
SettingNames SettingInForce();
