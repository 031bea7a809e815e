#pragma once

#include <functional>
#include <optional>

#include "benchmark/BenchmarkKernels.h"
#include "benchmark/BenchmarkResults.h"
#include "candidates/InputTypes.h"
#include "report/CommandSeams.h"
#include "report/Progress.h"

namespace trunc32 {

struct KernelRow;

// What the benchmark commands need of their front end.
struct BenchmarkFrontEnd {
    ResultDisplay showResult;                            // a kernel's last results
    std::function<void(const QString& score)> showScore;
    ReportSink report;
    CatalogueSelection catalogue;
    std::function<void()> orderReport;                   // the two ordering passes of Benchmark All
    RoutineCells cells = {};                             // where the candidates' routines are held
    // Where the runs go as data, and the progress; each may be empty.
    std::function<void(const BenchmarkResult&)> takeResult = {};
    std::function<void(const FailedBenchmarkRun&)> takeFailure = {};
    ProgressSink progress = {};
    // Times a candidate whose code runs in another process (a loaded routine) with the kernel:
    // its run; none for a candidate timed here.
    std::function<std::optional<KernelRun>(const KernelRow&, const QString& candidate)> judgedKernel = {};
};

// Times the routine in the cell of the candidate kernel's type with that kernel, named by the
// entry selected before the run. Any error gives the candidate its failed line.
void BenchmarkActiveCandidate(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel);

// Times a reference kernel, named by the kernel. Its errors are not caught.
void BenchmarkReference(const BenchmarkFrontEnd& frontEnd, const KernelRow& kernel);

// The table's reference kernels in its order, each followed by a repaint, then for each of its
// candidate kernels each entry of its type's catalogue in turn, the report ordered after each
// line; the last entry of each type stays selected. A repaint, or a kernel's stop point between
// its sweeps, that raises CommandStopped ends it there; a kernel stopped reports nothing.
void BenchmarkAll(const BenchmarkFrontEnd& frontEnd);

} // namespace trunc32
