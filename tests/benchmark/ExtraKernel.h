#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "benchmark/KernelTable.h"
#include "benchmark/TimeOfDay.h"
#include "candidates/Invokers.h"

namespace trunc32 {

// A seventh kernel, for the tests: a short sweep of the Single candidate through the invoker,
// timed by the time of day as the shipped kernels are. While an ExtraSingleKernel lives, the
// table in force is the shipped one with this row after it.
class ExtraSingleKernel {
public:
    static constexpr std::int64_t Steps = 1000;

    // What one run was handed and what it gave.
    struct Run {
        TTrunc32SingleFunction routine;
        double score;
    };

    ExtraSingleKernel() { Runs().clear(); }

    // The runs made since it was put in place, in order.
    static std::vector<Run>& Runs()
    {
        static std::vector<Run> runs;
        return runs;
    }

private:
    static KernelRun Time(const RoutineCells& cells, const ResultDisplay& showResult, const BetweenSweeps& /*betweenSweeps*/)
    {
        const TTrunc32SingleFunction routine = *cells.single;
        SweepResults results{1, 2};
        const double t0 = TimeOfDay();
        for (std::int64_t i = 0; i < Steps; ++i) {
            const float x = 2048.5f * static_cast<float>(i);
            results = {Invoke(routine, x), Invoke(routine, -x)};
        }
        const double t1 = TimeOfDay();
        const double seconds = (t1 - t0) * 86'400;
        showResult(QString::number(results.r1));
        showResult(QString::number(results.r2));
        Runs().push_back({routine, 30 * seconds});
        return {30 * seconds, seconds, seconds, Steps, results};
    }

    std::vector<KernelRow> rows_ = [] {
        std::vector<KernelRow> rows(ShippedKernels().begin(), ShippedKernels().end());
        rows.push_back({"ShortSingleSweep", InputType::Single, KernelKind::Candidate, Time, nullptr});
        return rows;
    }();
    const Seam<std::span<const KernelRow>()>::Override table_ =
        KernelTableChoice().Replace([this] { return std::span<const KernelRow>(rows_); });
};

} // namespace trunc32
