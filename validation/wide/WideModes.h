#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/InputTypes.h"
#include "fpcontrol/Seam.h"
#include "validation/ValidationResult.h"
#include "validation/wide/WideValidation.h"

namespace trunc32 {

// The wide modes as one table: each row is an option of the runner, what it takes, the engine
// entry it runs and how the documents name where it ran. The options, the session's command and
// the reporters read the table, so a new mode is its run and one row.

// --shard K/N: the Kth of N parts of the run's inputs, from 1.
struct WideShard {
    std::uint64_t index = 1;
    std::uint64_t count = 1;
};

// What the wide modes take besides their own value.
struct WideRunSettings {
    std::uint64_t first = 0;               // --range, in single bit patterns
    std::uint64_t last = 0xFFFFFFFF;
    unsigned threads = 0;                  // 0: one per processor
    std::uint64_t maxDisagreements = 1000; // --max-disagreements; 0: all
    std::optional<std::uint64_t> seed;     // none: drawn from the clock, and printed
    std::optional<std::string> vectorType; // --type: "extended", "double" or "single"
    bool keepEvery = false;                // --failures: every disagreement kept, not only the first
    std::optional<WideShard> shard;        // --shard: a part of the inputs; none: all of them
    RefusalJudging refusals = RefusalJudging::Every;   // --refusals
};

// A shard's part of a run's inputs 0 .. total-1, from begin to before end: the Kth of N contiguous
// runs of whole chunks of chunkSize, of the first split inputs; the last shard takes the rest too
// (a sample's edge values). Raises Exception when the chunks are fewer than the shards.
struct ShardPart {
    std::uint64_t begin;
    std::uint64_t end;
};
ShardPart PartOf(const WideShard& shard, std::uint64_t split, std::uint64_t total, std::uint64_t chunkSize);

// A run of a mode as it is asked for: the option's value and the settings given.
struct WideRequest {
    std::string value;                         // as the option took it; a file's name as bytes
    WideRunSettings settings = {};
    std::optional<InputType> everyCandidateOf = {};   // every candidate of this type, not its active one
};

// What a mode's run has at hand: the session fills it.
struct WideRun {
    const WideRequest& request;
    // The active candidate of a type; and the candidates of a type the request asks for: the
    // active one, or every one (a mode that takes "--single all" reads these).
    std::function<NamedRoutine(InputType)> active;
    std::function<std::vector<NamedRoutine>(InputType)> candidates;
    WideOptions options;   // the setting in force, the threads, the maximum and the progress
    // What the run checks, said once before it starts; and a note while it waits for its input.
    std::function<void(const std::string&)> announce;
    std::function<void(const std::string&)> note;
};

// How the documents name what a run went over: its range of bit patterns, its seed or its file.
enum class WidePlace { Range, Seed, File };

// What a disagreement's where is: nothing beside its bits, the input's index, or the file's line.
enum class WideWhere { Bits, Input, Line };

// An option that shapes the wide runs: one that only its mode honours (--range, --seed, --type),
// or one that every mode does (--threads, --max-disagreements, --refusals).
struct WideSetting {
    std::string_view name;
    std::string_view valueName;
    std::span<const std::string_view> accepted;   // none listed: any value
    std::string_view description;
    // Checks the value and keeps it; a message when it is bad.
    std::optional<std::string> (*take)(const std::string& value, WideRunSettings& settings);
};

struct WideMode {
    std::string_view name;          // the option's word, and the mode the documents write
    ValidationMode mode;            // the engine's, in its results
    std::string_view valueName;     // for the usage text: "type n"
    std::span<const std::string_view> accepted;   // none listed: any value
    std::string_view description;
    int words;                      // the words its value takes: "--sample double 3000" two
    bool fileName;                  // the value is a file's name, kept as its bytes
    // A message when the value is bad; none: any value does.
    std::optional<std::string> (*check)(const std::string& value);
    std::span<const WideSetting> settings;   // the options only it honours, listed after it
    WidePlace place;
    WideWhere where;
    // Runs it; fills what it went over (its range, seed or file). Raises an error that ends it.
    std::vector<ValidationResult> (*run)(const WideRun& run, WideRunInfo& info);
};

// The shipped modes: --exhaustive, --sample, --vectors.
std::span<const WideMode> ShippedWideModes();

// The table in force: the shipped modes, unless a test puts other rows in their place for a while.
Seam<std::span<const WideMode>()>& WideModeTableChoice();

// The rows of the table in force, in its order.
std::span<const WideMode> WideModes();

// The options every mode honours, listed after the modes.
std::span<const WideSetting> SharedWideSettings();

// The mode that ran a wide result: its own row, else the shipped row of its engine's mode; none
// for a suite's.
const WideMode* WideModeOf(const ValidationResult& result);

// The mode a document writes for a result: "suite", or the wide mode's name.
std::string_view ModeName(const ValidationResult& result);

// How the documents name a run's judging of refusals: "every" or "sampled".
std::string_view RefusalJudgingName(RefusalJudging refusals);

} // namespace trunc32
