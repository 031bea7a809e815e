/*
 * Keeps the two sinks as function-local statics, each made at its first use, and hands every
 * reported result or failed run to the sink in force, dropping it when that is empty.
 */
#include "benchmark/BenchmarkResults.h"

namespace trunc32 {

Seam<void(const BenchmarkResult&)>& BenchmarkResultSink()
{
    static Seam<void(const BenchmarkResult&)> sink;
    return sink;
}

Seam<void(const FailedBenchmarkRun&)>& FailedBenchmarkSink()
{
    static Seam<void(const FailedBenchmarkRun&)> sink;
    return sink;
}

void ReportBenchmarkResult(const BenchmarkResult& result)
{
    if (const auto& sink = BenchmarkResultSink().Current())
        sink(result);
}

void ReportFailedBenchmark(const FailedBenchmarkRun& run)
{
    if (const auto& sink = FailedBenchmarkSink().Current())
        sink(run);
}

} // namespace trunc32
