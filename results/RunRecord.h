#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "benchmark/BenchmarkStatistics.h"
#include "benchmark/RunContext.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

// A validation and the round it ran in, counted from 0.
struct RoundValidation {
    int round = 0;
    ValidationResult result;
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

// A --probe: one input through the active candidate and the reference under the setting in force.
struct ProbeRecord {
    int round = 0;
    InputType type = InputType::Extended;
    std::string candidate;
    std::string contract;
    SettingNames setting;
    std::string inputBits;   // "0x3FF8000000000000"
    std::string input;       // its decimal, or its class's name
    std::string expected;    // what the reference and the contract ask
    std::string got;         // what came back
    std::optional<std::string> flags;   // the exception flags the call raised; none: it raised an error
    std::string verdict;
    bool disagrees = false;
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
    std::vector<ProbeRecord> probes;
    std::vector<RoundFailedRun> failedRuns;
    // What the error box would show for the commands, and the errors of the wide commands and of
    // the writes, in order; any of them makes the run an error.
    std::vector<std::string> errors;
    // What a loaded routine's judge process said of a command that is neither a validation nor
    // a benchmark (--develop, --probe): a failure of the routine, not of the run.
    std::vector<std::string> routineFailures;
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
