#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "results/Reporters.h"
#include "routines/RoutineOptions.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

// The batch runner's command line: selections and commands, run in the order given.
struct BatchStep {
    enum class Kind { Precision, Round, Extended, Double, Single, Validate, Benchmark, BenchRtl, Develop, Clear, Wide, Probe, Timing };
    Kind kind;
    std::string value;   // the item, target or number the option names; empty for --clear
    const WideMode* mode = nullptr;   // a wide step's
};

struct BatchOptions {
    enum class Info { None, Help, Version, List };
    std::vector<BatchStep> steps;
    int repeat = 1;                      // the timed rounds of the benchmark steps
    std::optional<int> warmup;           // untimed rounds before them; none: WarmUpRounds' default
    bool pause = false;                  // the 400 ms pauses between settings, for a watching person
    bool quiet = false;
    bool strict = false;                 // a failure by the checks' design counts as a failure
    bool terminal = false;               // standard error is a terminal (not an option: the runner's entry sets it)
    bool environmentLocale = false;      // --locale: numbers in the environment's locale, not the C locale's
    std::optional<std::string> output;   // the file name's bytes, exactly as given; "-" is standard output
    // --precision all, --round all: the list runs under each precision, each rounding, or both.
    bool everyPrecision = false;
    bool everyRounding = false;
    Info info = Info::None;
    const Reporter* reporter = &Reporters().front();   // what goes to the output (--format)
    std::optional<int> cpu;              // the processor the timing commands are pinned to
    std::optional<std::string> plot;     // the picture file's name, as bytes (.png or .svg); "-" is standard output
    std::optional<std::string> failures; // --failures: the vector file of every failing input, as bytes
    std::vector<std::string> compare;    // JSON files and folders of them to compare, instead of running commands
    bool markdown = false;               // --format markdown, which only --compare writes
    std::optional<std::string> results;  // --results: the folder each run's JSON document goes into, as bytes
    std::vector<std::string> merge;      // shards' JSON files, or folders of them, to merge instead of running commands
    std::optional<double> threshold;     // percent slower that fails a comparison
    bool relative = false;               // compare each run's time over its reference's, round by round
    bool allowMissing = false;           // a run of the first file missing from a later one passes the gate
    WideRunSettings wide;                // what the wide steps take besides their values
    std::optional<std::uint64_t> timingSeed;   // --timing's order; none: drawn from the clock, and printed
    RoutineOptions routines;             // loaded before any command runs
};

// The untimed rounds a run makes before its timed ones: --warmup, else one when --repeat asks for
// several timed rounds.
inline int WarmUpRounds(const BatchOptions& options) { return options.warmup.value_or(options.repeat > 1 ? 1 : 0); }

// Bad usage, with a message that names the bad word and the accepted ones.
struct UsageError {
    std::string message;
    bool isUsage = false;   // the message is the whole usage text
};

// The words after the program's name, as bytes.
std::variant<BatchOptions, UsageError> ParseBatchOptions(const std::vector<std::string>& arguments);

// A selection of a candidate that the registry does not hold: bad usage. The runner asks once
// the users' routines are loaded, since a selection may name one of them.
std::optional<UsageError> CheckCandidateNames(const BatchOptions& options);

// What --version prints: "trunc32bench-batch 1.0.0.14", then the Qt version.
std::string BatchVersion();

// What --help prints: the options, then the exit statuses.
std::string BatchUsage();

// The largest file --compare reads (standard input and FIFOs: StreamInputLimit, 64 MiB).
inline constexpr std::uint64_t CompareFileLimit = std::uint64_t{256} << 20;

// The exit statuses.
enum ExitStatus { ExitPassed = 0, ExitFailed = 1, ExitUsage = 2, ExitError = 3 };

} // namespace trunc32
