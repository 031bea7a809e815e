#pragma once

#include <iosfwd>
#include <string>

#include "batch/ProgressLine.h"
#include "report/Progress.h"
#include "validation/ValidationResult.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

// The runner's lines of the wide runs the session makes: what a run checks, then per candidate
// and setting its summary and first disagreements, on out; its notes, the errors of its results
// and its progress (redrawn in place when err is a terminal) on err.
class WidePrinter {
public:
    // rounds: --repeat's; with more than one, a progress line names the round.
    WidePrinter(std::ostream& out, std::ostream& err, bool quiet, bool terminal, int rounds);

    // Whether the event is a wide run's; then it has been printed. round counts from 0.
    bool Print(const ProgressEvent& event, int round);
    // A wide run's result, once the run has ended.
    void Print(const ValidationResult& result);

private:
    std::ostream& out_;
    std::ostream& err_;
    bool quiet_;
    int rounds_;
    ProgressLine progress_;
    std::string progressOf_;   // the candidate and setting the progress line is about
};

// The settings, with a --threads above 4 x the processors this run may use cut to that and a
// note on err.
WideRunSettings WithThreadsCut(const WideRunSettings& settings, std::ostream& err);

} // namespace trunc32
