#pragma once

#include <QElapsedTimer>

#include <iosfwd>
#include <map>
#include <string>

#include "batch/ProgressLine.h"
#include "report/Progress.h"

namespace trunc32 {

// The run's progress on err: a candidate started, the check it reached, and its end with its
// outcome and seconds; with --repeat, the round of the total before each, and from the second
// round on the time the setting's pass has left at the pace of its later rounds; in a warm-up
// round, that round. On a terminal one line redrawn in place and erased when the command ends;
// elsewhere a line per start and end. Why a candidate failed always prints, on lines of its own
// that stay (with --quiet it is all that prints).
class ProgressPrinter {
public:
    ProgressPrinter(std::ostream& err, int rounds, bool quiet, bool terminal);

    // The rounds that follow: a timed round from 0, or a warm-up round from 0 of warmUps.
    void TimedRound(int round);
    void WarmUpRound(int round, int warmUps);

    void operator()(const ProgressEvent& event);

    // The command ended, or something else is about to print: the terminal's line goes.
    void Finish() { line_.Finish(); }

private:
    std::string Where() const;
    void PrintEnd(const ProgressEvent& event, const std::string& where);

    std::ostream& err_;
    int rounds_;
    bool quiet_;
    bool terminal_;
    ProgressLine line_;
    int round_ = 0;
    int warmUp_ = -1;    // the warm-up round shown, or -1 in a timed round
    int warmUps_ = 0;
    QElapsedTimer run_;
    qint64 passStarted_ = 0;    // ms into the run: the setting's first timed round, then its second
    qint64 roundStarted_ = 0;
    std::map<std::string, QElapsedTimer> started_;
};

} // namespace trunc32
