#pragma once

// Starting one judge process: the program found, its descriptors set up, and the process killed
// and reaped however the parent leaves it.

#include <sys/types.h>

#include <optional>
#include <string>

#include "judge/JudgeArea.h"

namespace trunc32 {

// The judge program: beside this program, else where the installation puts it relative to
// this program, else in the build tree (for the test programs). Raises when none is there.
const std::string& JudgeProgram();

// A child judging one job. Descriptors: 3 the job (a memfd holding its frame), 4 the records it
// writes, 5 the shared area, 1 and 2 one pipe that captures its output, 0 /dev/null; none other.
class JudgeProcess {
public:
    explicit JudgeProcess(const std::string& jobFrame);
    // Kills the child if it still runs, and reaps it.
    ~JudgeProcess();
    JudgeProcess(const JudgeProcess&) = delete;
    JudgeProcess& operator=(const JudgeProcess&) = delete;

    InFlightArea& Area() const { return area_.Area(); }
    // The parent's ends, non-blocking; -1 once closed.
    int Records() const { return records_; }
    int Capture() const { return capture_; }
    void CloseRecords();
    void CloseCapture();

    // The exit status as waitpid gives it, once the child has ended; none while it runs.
    std::optional<int> Poll();
    // Waits for its end.
    int Wait();
    void Kill();

private:
    SharedArea area_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    int records_ = -1;
    int capture_ = -1;
};

} // namespace trunc32
