// The untimed pass a loaded routine makes before it is timed, against the pass through the fast
// invokers at every call that it replaces, and against one sweep of the timed kernel (a seventh of
// a run): all make the same calls on the same values. Processor seconds of this thread, the
// median of alternating runs.
//
//   untimed_pass_bench [--runs N]

#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/BenchmarkKernels.h"
#include "benchmark/BenchmarkSweeps.h"
#include "benchmark/Statistics.h"
#include "benchmark/ThreadClock.h"
#include "candidates/Trunc32GYBUnit.h"
#include "fpcontrol/FaultRecovery.h"

using namespace trunc32;

namespace {

template <class F> double CpuSeconds(F work)
{
    const double t0 = ThreadCpuSeconds();
    work();
    return ThreadCpuSeconds() - t0;
}

// The pass it replaces: the first element's sweep with the fast invoker at every call.
template <class T, class Leaf> void InvokersPass(std::array<T, 7>& set, Leaf leaf, RoutineOf<T>* cell)
{
    if constexpr (std::is_same_v<T, Extended>)
        set.fill(ExtendedFromSingle(BenchStartValue));
    else
        set.fill(static_cast<T>(BenchStartValue));
    SweepResults results{1, 2};
    leaf(set.data(), &results, cell);
}

template <class T, class Leaf> void Row(const char* type, RoutineOf<T> routine, std::array<T, 7>& set, Leaf invokers, int runs)
{
    RoutineOf<T> cell = routine;
    std::vector<double> untimed, invoked, sweep;
    for (int i = 0; i < runs; ++i) {
        untimed.push_back(CpuSeconds([&] { CheckCandidateKernel<T>(&cell); }));
        invoked.push_back(CpuSeconds([&] { InvokersPass(set, invokers, &cell); }));
        sweep.push_back(TimeCandidateKernel<T>(&cell, [](const QString&) {}).cpuSeconds / 7);
    }
    const double u = Median(untimed), v = Median(invoked), s = Median(sweep);
    std::printf("%-9s %10.3f %10.3f %10.3f %12.3f %12.3f\n", type, u, v, s, u / v, u / s);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: untimed_pass_bench [--runs N]\n");
            return 2;
        }
    }
    StartFloatingPointControl();
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("The untimed pass of a GYB routine as a loaded one (processor seconds, median of %d alternating runs)\n", runs);
    std::printf("%-9s %10s %10s %10s %12s %12s\n", "type", "pass s", "invokers s", "sweep s", "/ invokers", "/ sweep");
    Row<Extended>("Extended", Trunc32ExtendedGYBSSE3_1, ExtendedAccumulators, CheckExtendedSweep, runs);
    Row<double>("Double", Trunc32DoubleGYBSSE3, DoubleAccumulators, CheckDoubleSweep, runs);
    Row<float>("Single", Trunc32SingleGYB1SSE3, SingleAccumulators, CheckSingleSweep, runs);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
