#pragma once

#include <vector>

#include "BenchmarkStatistics.h"
#include "RunContext.h"
#include "ValidationResults.h"

// Everything a run produced, as its reporters take it: text, JSON, CSV and the plot.
struct RunRecord {
    RunContext context;
    std::vector<RoundResult> runs;
    std::vector<ValidationResult> validations;
};
