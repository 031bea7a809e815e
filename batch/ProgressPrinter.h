#pragma once

#include <QElapsedTimer>

#include <iosfwd>
#include <map>
#include <string>

#include "report/Progress.h"

namespace trunc32 {

// The run's progress lines on err: a candidate started, and ended with its outcome and seconds;
// with --repeat, the round of the total before each, and from the second round on the time the
// setting's pass has left at the pace of its rounds done. With --quiet only why a candidate
// failed, which is always printed.
class ProgressPrinter {
public:
    ProgressPrinter(std::ostream& err, int rounds, bool quiet);

    void operator()(const ProgressEvent& event, int round);

private:
    void Print(const ProgressEvent& event, int round);

    std::ostream& err_;
    int rounds_;
    bool quiet_;
    int round_ = 0;
    QElapsedTimer run_;
    qint64 passStarted_ = 0;    // ms into the run
    qint64 roundStarted_ = 0;
    std::map<std::string, QElapsedTimer> started_;
};

} // namespace trunc32
