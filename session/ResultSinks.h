#pragma once

#include <functional>

#include "benchmark/BenchmarkResults.h"
#include "report/Progress.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

// Where a front end takes the commands' results as data and their progress. The session hands
// each to the engines' front ends; an empty one is ignored.
struct ResultSinks {
    std::function<void(const ValidationResult&)> validation;
    std::function<void(const BenchmarkResult&)> benchmark;
    std::function<void(const FailedBenchmarkRun&)> failedBenchmark;
    ProgressSink progress;
};

} // namespace trunc32
