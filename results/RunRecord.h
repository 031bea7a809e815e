#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "benchmark/BenchmarkStatistics.h"
#include "benchmark/RunContext.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

// A validation and the round it ran in, counted from 0; a wide one with what it ran over.
struct RoundValidation {
    int round = 0;
    ValidationResult result;
    std::uint64_t first = 0;   // Exhaustive: the range of bit patterns
    std::uint64_t last = 0;
    std::uint64_t seed = 0;    // Sample: its seed, how many were drawn and how many edge values followed
    std::uint64_t sampleSize = 0;
    std::uint64_t edgeValues = 0;
    std::string file = {};     // Vectors: the file's name as given
    unsigned threads = 0;      // the worker threads it ran on
    std::uint64_t maxDisagreements = 0;   // where it stops (--max-disagreements); 0: never
};

// A candidate's kernel run that ended in an error, and the round it ran in.
struct RoundFailedRun {
    int round;
    FailedBenchmarkRun run;
};

// A --develop conversion: the text, and the result or the error box's text.
struct DevelopRecord {
    int round = 0;
    std::string input;
    std::optional<std::int32_t> result;
    std::string error;
};

// Where a loaded routine came from, for the documents: its file as given (bytes), its symbol as
// the object exports it, and its contract's name.
struct RoutineOrigin {
    QString candidate;
    std::string file;
    std::string symbol;
    std::string contract;
};

// Everything a run produced, as its reporters take it: text, JSON, CSV and the plot.
struct RunRecord {
    RunContext context;
    std::vector<RoundResult> runs;
    std::vector<RoundValidation> validations;   // the suites' and the wide runs', as they ran
    std::vector<DevelopRecord> develops;
    std::vector<RoundFailedRun> failedRuns;
    // What the error box would show for the commands, and the errors of the wide commands and of
    // the writes, in order; any of them makes the run an error.
    std::vector<std::string> errors;
    bool strict = false;   // failures by design count as failures
    std::vector<RoutineOrigin> routines;   // the loaded routines among the candidates; none for a built-in

    // The origin of the candidate of that name, or none for a built-in.
    const RoutineOrigin* OriginOf(const QString& candidate) const
    {
        for (const RoutineOrigin& origin : routines)
            if (origin.candidate == candidate)
                return &origin;
        return nullptr;
    }
};

} // namespace trunc32
