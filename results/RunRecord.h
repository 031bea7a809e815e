#pragma once

#include <vector>

#include "benchmark/BenchmarkStatistics.h"
#include "benchmark/RunContext.h"
#include "validation/ValidationResults.h"

namespace trunc32 {

// Everything a run produced, as its reporters take it: text, JSON, CSV and the plot.
struct RunRecord {
    RunContext context;
    std::vector<RoundResult> runs;
    std::vector<ValidationResult> validations;
};

} // namespace trunc32
