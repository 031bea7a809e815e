// The six timing kernels: one run shape over the input type and the routine called. The clock
// brackets the seven sweeps alone; the reset comes before it and the display after it.

#include "MainUnit.h"

#include <QLineEdit>

#include <bit>
#include <type_traits>

#include "BenchmarkSweeps.h"
#include "IntegerDivision.h"
#include "TimeOfDay.h"
#include "X87Arithmetic.h"

const float BenchStartValue = std::bit_cast<float>(std::uint32_t{0x0554AD2E});
const float BenchGrowthFactor = std::bit_cast<float>(std::uint32_t{0x3F800019});
const float BenchUpperBound = std::bit_cast<float>(std::uint32_t{0x4F000000});
const double BenchScoreScale = 30.0;
const float BenchScoreFactors[3] = {24.0f, 60.0f, 60.0f};

std::array<Extended, 7> ExtendedAccumulators;
std::array<double, 7> DoubleAccumulators;
std::array<float, 7> SingleAccumulators;

namespace {

const float OneDay = 1.0f;

// BenchStartValue widened exactly to the element type.
template <class T> T StartValue()
{
    if constexpr (std::is_same_v<T, Extended>)
        return ExtendedFromSingle(BenchStartValue);
    else
        return static_cast<T>(BenchStartValue);
}

// Thirty times the elapsed seconds between two times of day, in the x87 under the word in force.
// A run that spans local midnight reads its second time on the next day: a day is added to it,
// so the score stays the elapsed time rather than turning negative.
double Score(double t0, double t1)
{
    if (X87LessDouble(&t1, &t0))
        X87AddSingleDouble(&t1, &t1, &OneDay);
    double d;
    X87SubDouble(&d, &t1, &t0);
    double score;
    X87ScaledProduct(&score, &BenchScoreScale, &d, BenchScoreFactors);
    return score;
}

// The last results as IEdit shows them: r1 div r2, or for Single r1 and then r2.
template <class T> void ShowResults(QLineEdit& field, const SweepResults& results)
{
    if constexpr (std::is_same_v<T, float>) {
        field.setText(QString::number(results.r1));
        field.setText(QString::number(results.r2));
    } else {
        field.setText(QString::number(Int32Div(results.r1, results.r2)));
    }
}

// One run: reset the set, time the seven sweeps, score them, show the last results. An error of
// the routine leaves at once, with the field as it was.
template <class T, class Sweeps>
double RunKernel(QLineEdit& resultField, std::array<T, 7>& set, Sweeps sweeps)
{
    set.fill(StartValue<T>());
    SweepResults results{1, 2};
    const double t0 = TimeOfDay();
    sweeps(set.data(), &results);
    const double t1 = TimeOfDay();
    const double score = Score(t0, t1);
    ShowResults<T>(resultField, results);
    return score;
}

} // namespace

double TMainForm::RunExtendedBenchmark()
{
    return RunKernel(*IEdit, ExtendedAccumulators, [](Extended* set, SweepResults* results) {
        SweepExtendedCandidate(set, results, &Trunc32ExtendedFunction);
    });
}

double TMainForm::RunDoubleBenchmark()
{
    return RunKernel(*IEdit, DoubleAccumulators, [](double* set, SweepResults* results) {
        SweepDoubleCandidate(set, results, &Trunc32DoubleFunction);
    });
}

double TMainForm::RunSingleBenchmark()
{
    return RunKernel(*IEdit, SingleAccumulators, [](float* set, SweepResults* results) {
        SweepSingleCandidate(set, results, &Trunc32SingleFunction);
    });
}

double TMainForm::RunExtendedRTLBenchmark() { return RunKernel(*IEdit, ExtendedAccumulators, SweepExtendedReference); }
double TMainForm::RunDoubleRTLBenchmark() { return RunKernel(*IEdit, DoubleAccumulators, SweepDoubleReference); }
double TMainForm::RunSingleRTLBenchmark() { return RunKernel(*IEdit, SingleAccumulators, SweepSingleReference); }
