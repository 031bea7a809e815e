#pragma once

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "benchmark/BenchmarkStatistics.h"
#include "benchmark/RunContext.h"
#include "benchmark/Timing.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

// What a merged wide check came from: the run its shards belong to, the shards that stopped at
// --max-disagreements on their own, and their times summed (the result's seconds is the longest).
struct MergedShards {
    QString run;
    std::uint64_t shards = 0;
    std::vector<std::uint64_t> stoppedAtMaximum;
    double secondsSummed = 0;
};

// A validation and the round it ran in, counted from 0; a merge's, where it came from.
struct RoundValidation {
    int round = 0;
    ValidationResult result;
    std::optional<MergedShards> merged = std::nullopt;
};

// A merge's: one shard's document as read, its context kept.
struct ShardSource {
    std::uint64_t index = 0;
    std::string file;          // the document's name, as bytes
    QJsonObject context;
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

// A candidate's --timing figures and the setting they were made under.
struct TimingRecord {
    SettingNames setting;
    TimingResult result;
};

// Where a loaded routine came from, for the documents: its file as given (bytes), its symbol as
// the object exports it, and its contract's name.
struct RoutineOrigin {
    QString candidate;
    std::string file;
    std::string symbol;
    std::string contract;
    std::string codeHash = {};   // ContentDigest's of its executable bytes
};

// Everything a run produced, as its reporters take it: text, JSON, CSV and the plot.
struct RunRecord {
    RunContext context;
    std::vector<RoundResult> runs;
    std::vector<RoundValidation> validations;   // the suites' and the wide runs', as they ran
    std::vector<DevelopRecord> develops;
    std::vector<ProbeRecord> probes;
    std::vector<RoundFailedRun> failedRuns;
    std::vector<TimingRecord> timings;
    // What the error box would show for the commands, and the errors of the wide commands and of
    // the writes, in order; any of them makes the run an error.
    std::vector<std::string> errors;
    // What a loaded routine's judge process said of a command that is neither a validation nor
    // a benchmark (--develop, --probe): a failure of the routine, not of the run.
    std::vector<std::string> routineFailures;
    bool strict = false;   // failures by design count as failures
    std::vector<RoutineOrigin> routines;   // the loaded routines among the candidates; none for a built-in
    // A merge's: the shards it joined, and the context it writes as read (the first shard's).
    std::vector<ShardSource> shards;
    QJsonObject contextAsRead;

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
