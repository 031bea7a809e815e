#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/ProgressLine.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Selections.h"
#include "results/RunRecord.h"
#include "validation/wide/WideValidation.h"

namespace trunc32 {

// The runner's wide validations: --exhaustive single, --sample, --vectors, and the options they
// take. They call the engine directly, on worker threads, under the current setting.

// The words with "--sample TYPE N" made into one option and its value "TYPE N", so that the
// parser sees one value.
std::vector<std::string> JoinSampleCount(const std::vector<std::string>& words);

// Checks a value of --range, --threads or --seed and keeps it; a message when it is bad.
std::optional<std::string> TakeWideOption(const std::string& name, const std::string& value, WideRunSettings& settings);

// Checks the value of a wide command's step; a message when it is bad.
std::optional<std::string> CheckWideStep(const BatchStep& step);

class WideCommands {
public:
    // The active candidates are the ones in cells. The summaries and disagreements print to out
    // and go into the record's wide checks, under the round set last; an error that ends a command
    // prints to err and goes into its errors. The progress goes to err, redrawn in place
    // when err is a terminal. A --threads above 4 x the processors this run may use is cut to
    // that, with a note on err.
    WideCommands(const WideRunSettings& settings, std::ostream& out, std::ostream& err, bool quiet, bool terminal, RoutineCells cells,
        RunRecord& record);

    // The round from 0, of rounds (--repeat).
    void SetRound(int round, int rounds)
    {
        round_ = round;
        rounds_ = rounds;
    }

    // Whether the step is one of these commands (or "--single all"); then it has been run.
    bool Takes(const BatchStep& step, const Setting& current);

private:
    void Exhaustive(const Setting& current);
    void Sample(const std::string& value, const Setting& current);
    void Vectors(const std::string& fileName, const Setting& current);
    // Keeps the results as checks of the mode, made like the given one.
    void Keep(const std::vector<ValidationResult>& results, const RoundValidation& made);
    void Error(const std::string& text);
    WideOptions OptionsFor(const Setting& current);

    WideRunSettings settings_;
    std::ostream& out_;
    std::ostream& err_;
    bool quiet_;
    ProgressLine progress_;
    std::string progressOf_;   // the candidate and setting the progress line is about
    RoutineCells cells_;
    RunRecord& record_;
    int round_ = 0;
    int rounds_ = 1;
    bool allSingles_ = false;
};

} // namespace trunc32
