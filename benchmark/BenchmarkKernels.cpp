// The six timing kernels: one run shape over the input type and the routine called. The clock
// brackets the seven sweeps alone; the reset comes before it and the display after it.

#include "benchmark/BenchmarkKernels.h"

#include <bit>
#include <exception>
#include <type_traits>

#include <xmmintrin.h>

#include "benchmark/BenchmarkSweeps.h"
#include "benchmark/IntegerDivision.h"
#include "benchmark/SweepSteps.h"
#include "benchmark/ThreadClock.h"
#include "benchmark/TimeOfDay.h"
#include "candidates/CallFrame.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/StackDepth.h"
#include "fpcontrol/X87Arithmetic.h"

namespace trunc32 {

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

// The last results as the window's result field shows them: r1 div r2, or for Single r1 and then r2.
template <class T> void ShowResults(const ResultDisplay& showResult, const SweepResults& results)
{
    if constexpr (std::is_same_v<T, float>) {
        showResult(QString::number(results.r1));
        showResult(QString::number(results.r2));
    } else {
        showResult(QString::number(Int32Div(results.r1, results.r2)));
    }
}

// One run: reset the set, time the seven sweeps, score them, show the last results. Between the
// sweeps, inside the clocks but outside the sweeps' loops, betweenSweeps is asked six times: a
// stop there, as an error of the routine, leaves at once, with the field as it was.
template <class T, class Sweep>
KernelRun RunKernel(const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps, std::array<T, 7>& set, Sweep sweep)
{
    set.fill(StartValue<T>());
    SweepResults results{1, 2};
    const double t0 = TimeOfDay();
    const double cpu0 = ThreadCpuSeconds();
    const double wall0 = MonotonicSeconds();
    for (T& element : set) {
        if (&element != set.data() && betweenSweeps)
            betweenSweeps();
        sweep(&element, &results);
    }
    const double wall1 = MonotonicSeconds();
    const double cpu1 = ThreadCpuSeconds();
    const double t1 = TimeOfDay();
    const double score = Score(t0, t1);
    ShowResults<T>(showResult, results);
    return {score, wall1 - wall0, cpu1 - cpu0, StepsOfRunInForce(InputTypeRow<T>::Type), results};
}

// Each type's sweep set and its two sweep leaves.
template <class T> struct KernelOf;
template <> struct KernelOf<Extended> {
    static constexpr auto& Set = ExtendedAccumulators;
    static constexpr auto Candidate = SweepExtendedCandidate;
    static constexpr auto Reference = SweepExtendedReference;
    static constexpr auto BareCheck = BareCheckExtendedSweep;
    static constexpr auto Check = CheckExtendedSweep;
    static constexpr auto FullCheck = FullCheckExtendedSweep;
};
template <> struct KernelOf<double> {
    static constexpr auto& Set = DoubleAccumulators;
    static constexpr auto Candidate = SweepDoubleCandidate;
    static constexpr auto Reference = SweepDoubleReference;
    static constexpr auto BareCheck = BareCheckDoubleSweep;
    static constexpr auto Check = CheckDoubleSweep;
    static constexpr auto FullCheck = FullCheckDoubleSweep;
};
template <> struct KernelOf<float> {
    static constexpr auto& Set = SingleAccumulators;
    static constexpr auto Candidate = SweepSingleCandidate;
    static constexpr auto Reference = SweepSingleReference;
    static constexpr auto BareCheck = BareCheckSingleSweep;
    static constexpr auto Check = CheckSingleSweep;
    static constexpr auto FullCheck = FullCheckSingleSweep;
};

// One untimed sweep of the set's first element with the leaf, and what it returned.
template <class T, class Leaf> auto CheckSweep(Leaf leaf, RoutineOf<T>* cell)
{
    auto& set = KernelOf<T>::Set;
    set.fill(StartValue<T>());
    SweepResults results{1, 2};
    return leaf(set.data(), &results, cell);
}

// MXCSR put back as it was on every way out: the fast invokers leave it to their caller.
class KeptMxcsr {
public:
    KeptMxcsr() : mxcsr_(_mm_getcsr()) {}
    ~KeptMxcsr() { _mm_setcsr(mxcsr_); }
    KeptMxcsr(const KeptMxcsr&) = delete;
    KeptMxcsr& operator=(const KeptMxcsr&) = delete;
    std::uint32_t Value() const { return mxcsr_; }

private:
    std::uint32_t mxcsr_;
};

} // namespace

template <class T> KernelRun TimeCandidateKernel(RoutineOf<T>* cell, const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps)
{
    return RunKernel(showResult, betweenSweeps, KernelOf<T>::Set,
        [cell](T* element, SweepResults* results) { KernelOf<T>::Candidate(element, results, cell); });
}

template <class T> KernelRun TimeReferenceKernel(const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps)
{
    return RunKernel(showResult, betweenSweeps, KernelOf<T>::Set, KernelOf<T>::Reference);
}

template <class T> void CheckCandidateKernel(RoutineOf<T>* cell)
{
    const KeptMxcsr kept;
    // Every value of the sweep, called bare with the frame compared after each call: about what
    // the sweep costs, where an invoker at every call costs several times that. Whatever broke is
    // looked for again call by call, so that the invokers name the call and what it changed:
    // MXCSR and the tag word, read once, by the full invokers; the rest by the fast ones.
    bool framesKept = false;
    std::exception_ptr raised;
    try {
        framesKept = CheckSweep<T>(KernelOf<T>::BareCheck, cell) == 0;
    } catch (...) {
        raised = std::current_exception();
    }
    if (framesKept && RunStateKept(kept.Value()))
        return;
    if (!framesKept) {
        _mm_setcsr(kept.Value());
        Reinit8087();
        CheckSweep<T>(KernelOf<T>::Check, cell);
    }
    if (!RunStateKept(kept.Value())) {
        _mm_setcsr(kept.Value());
        Reinit8087();
        CheckSweep<T>(KernelOf<T>::FullCheck, cell);
        throw CallFrameBroken("MXCSR or the x87 registers changed during the sweep, on no call when swept again");
    }
    if (raised)
        std::rethrow_exception(raised);
    throw CallFrameBroken("the calling convention broke during the sweep, on no call when swept again");
}

template <class T> double RunCandidateKernel(RoutineOf<T>* cell, const ResultDisplay& showResult)
{
    return TimeCandidateKernel<T>(cell, showResult).score;
}
template <class T> double RunReferenceKernel(const ResultDisplay& showResult) { return TimeReferenceKernel<T>(showResult).score; }

template KernelRun TimeCandidateKernel<Extended>(RoutineOf<Extended>*, const ResultDisplay&, const BetweenSweeps&);
template KernelRun TimeCandidateKernel<double>(RoutineOf<double>*, const ResultDisplay&, const BetweenSweeps&);
template KernelRun TimeCandidateKernel<float>(RoutineOf<float>*, const ResultDisplay&, const BetweenSweeps&);
template KernelRun TimeReferenceKernel<Extended>(const ResultDisplay&, const BetweenSweeps&);
template KernelRun TimeReferenceKernel<double>(const ResultDisplay&, const BetweenSweeps&);
template KernelRun TimeReferenceKernel<float>(const ResultDisplay&, const BetweenSweeps&);
template void CheckCandidateKernel<Extended>(RoutineOf<Extended>*);
template void CheckCandidateKernel<double>(RoutineOf<double>*);
template void CheckCandidateKernel<float>(RoutineOf<float>*);
template double RunCandidateKernel<Extended>(RoutineOf<Extended>*, const ResultDisplay&);
template double RunCandidateKernel<double>(RoutineOf<double>*, const ResultDisplay&);
template double RunCandidateKernel<float>(RoutineOf<float>*, const ResultDisplay&);
template double RunReferenceKernel<Extended>(const ResultDisplay&);
template double RunReferenceKernel<double>(const ResultDisplay&);
template double RunReferenceKernel<float>(const ResultDisplay&);

} // namespace trunc32
