// How long a judge process takes to start: from its spawn to its first record, against the
// 20 ms goal. Two jobs, each started many times: the answer of a Develop job on a built-in (the
// child's whole life, reaped), and the first check reached by a suite on examples/cast.c (its
// object opened first), after which the child is stopped.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/ProcessorName.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"
#include "judge/Judge.h"
#include "report/CommandSeams.h"

using namespace trunc32;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

JudgeStart BuiltIns()
{
    JudgeStart start;
    start.selection = {2, 0};
    start.word = Default8087CW;
    return start;
}

double DevelopAnswer()
{
    const Clock::time_point began = Clock::now();
    const std::int32_t value = JudgeDevelop(BuiltIns(), ExtendedFromDouble(2.5), {});
    const double ms = Milliseconds(Clock::now() - began);
    if (value != 2)
        std::abort();
    return ms;
}

double FirstCheckReached()
{
    JudgeStart start = BuiltIns();
    start.routines = {{"trunc_cast", InputType::Double, CAST_OBJECT, "trunc_cast", "examples/cast.c", *ParseContract("indefinite")}};
    start.active[static_cast<std::size_t>(InputType::Double)] = "trunc_cast";
    std::optional<Clock::time_point> first;
    JudgeEvents events;
    events.progress = [&first](const ProgressEvent&) {
        if (!first)
            first = Clock::now();
    };
    events.stopRequested = [&first] { return first.has_value(); };
    const Clock::time_point began = Clock::now();
    SuiteRecord record;
    try {
        JudgeSuite(start, InputType::Double, record, events);
    } catch (const CommandStopped&) {
    }
    if (!first)
        std::abort();
    return Milliseconds(*first - began);
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    const int starts = argc > 1 ? std::atoi(argv[1]) : 200;
    std::vector<double> develop, suite;
    for (int i = 0; i < starts; ++i) {
        develop.push_back(DevelopAnswer());
        suite.push_back(FirstCheckReached());
    }
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("Judge starts, median of %d each (goal: under 20 ms from spawn to the first record):\n", starts);
    std::printf("  a Develop job on a built-in, spawn to its answer, reaped:   %6.2f ms\n", Median(develop));
    std::printf("  a suite on examples/cast.c, spawn to its first check:       %6.2f ms\n", Median(suite));
    return 0;
}
