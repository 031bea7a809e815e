// Close during Benchmark All: the window's stop point between a kernel's sweeps. Goal: the longest
// stretch between two stop points (a sweep) under 1 s, so that Close takes effect within a
// second; and the stop points leave the kernel's time as it was. Each kernel of the table (a
// candidate kernel on its type's first entry) is timed with the window's own stop point, a
// TCommandInput on the shown window asked as Benchmark All asks it, and with none, alternating,
// as medians of the monotonic seconds and their ratio; beside them what one stop point costs with
// nothing to deliver. The exit status says whether every sweep met the goal.
//
// Usage: stop_point_bench [runs] (5 by default); QT_QPA_PLATFORM names a platform other than
// the offscreen one.

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/KernelTable.h"
#include "benchmark/Statistics.h"
#include "benchmark/ThreadClock.h"
#include "candidates/ActiveCandidates.h"
#include "mainwindow/Application.h"
#include "mainwindow/CommandInput.h"
#include "mainwindow/MainUnit.h"

using namespace trunc32;

namespace {

constexpr double GoalSeconds = 1.0;
constexpr int StopPointCalls = 1000;

// The stop point as the window's: what arrived is delivered, and the answer taken. Keeps the
// times it was asked at.
class TimedStopPoint {
public:
    explicit TimedStopPoint(TCommandInput& input) : input_(input) {}

    void operator()()
    {
        input_.CloseRequested();
        asked.push_back(MonotonicSeconds());
    }

    std::vector<double> asked;

private:
    TCommandInput& input_;
};

// The longest stretch of a run started at start and ended at end with a stop point asked at each
// time between.
double LongestStretch(double start, const std::vector<double>& asked, double end)
{
    double longest = 0;
    double previous = start;
    for (const double at : asked) {
        longest = std::max(longest, at - previous);
        previous = at;
    }
    return std::max(longest, end - previous);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int qtArgc = 1;
    const auto application = StartApplication(qtArgc, argv, Platform::OffscreenByDefault);
    TMainForm form;
    form.show();
    QCoreApplication::processEvents();
    TCommandInput input(form, *form.CloseBitBtn);
    const ResultDisplay ignore = [](const QString&) {};

    const double before = MonotonicSeconds();
    for (int i = 0; i < StopPointCalls; ++i)
        input.CloseRequested();
    const double stopPointMicroseconds = (MonotonicSeconds() - before) / StopPointCalls * 1e6;

    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("One stop point with nothing to deliver: %.2f us; a kernel asks it 6 times, between its 7 sweeps\n", stopPointMicroseconds);
    std::printf("Kernel runs with the window's stop points and without (monotonic seconds, median of %d alternating runs)\n", runs);
    std::printf("%-26s %9s %9s %8s %12s\n", "kernel", "stops s", "none s", "ratio", "longest s");
    bool metGoal = true;
    for (const KernelRow& kernel : Kernels()) {
        std::vector<double> withStops;
        std::vector<double> withNone;
        double longest = 0;
        for (int i = 0; i < runs; ++i)
            for (int half = 0; half < 2; ++half)
                if ((half == 0) == (i % 2 == 0)) {
                    TimedStopPoint stopPoint(input);
                    const double start = MonotonicSeconds();
                    withStops.push_back(kernel.time(SlotCells(), ignore, std::ref(stopPoint)).seconds);
                    longest = std::max(longest, LongestStretch(start, stopPoint.asked, MonotonicSeconds()));
                } else {
                    withNone.push_back(kernel.time(SlotCells(), ignore, {}).seconds);
                }
        metGoal = metGoal && longest < GoalSeconds;
        std::printf("%-26s %9.3f %9.3f %8.4f %12.3f\n", kernel.name.data(), Median(withStops), Median(withNone),
            Median(withStops) / Median(withNone), longest);
        std::fflush(stdout);
    }
    std::printf("Goal: every stretch between stop points under %.1f s: %s\n", GoalSeconds, metGoal ? "met" : "missed");
    return metGoal ? 0 : 1;
}
