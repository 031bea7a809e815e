#pragma once

#include <functional>

#include "benchmark/BenchmarkKernels.h"
#include "benchmark/BenchmarkResults.h"
#include "candidates/InputTypes.h"
#include "report/CommandSeams.h"
#include "report/Progress.h"

namespace trunc32 {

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
};

// Times the routine in the type's cell, named by the entry selected before the run. Any error
// gives the candidate its failed line.
void BenchmarkActiveCandidate(const BenchmarkFrontEnd& frontEnd, InputType type);

// Times the type's reference. Its errors are not caught.
void BenchmarkReference(const BenchmarkFrontEnd& frontEnd, InputType type);

// The three references, each followed by a repaint, then each entry of the three catalogues in
// turn, the report ordered after each line; the last entry of each type stays selected.
void BenchmarkAll(const BenchmarkFrontEnd& frontEnd);

} // namespace trunc32
