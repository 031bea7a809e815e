#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "benchmark/BenchmarkSweeps.h"
#include "candidates/InputTypes.h"

namespace trunc32 {

// The six timing kernels: for each input type, the routine in its cell (read afresh at every
// call) or the reference. A run
// resets the type's sweep set, times the seven sweeps, shows the last results through showResult
// (r1 div r2, or for Single r1 and then r2) and returns the score: thirty times the elapsed
// seconds. An error of the routine leaves at once, before anything is shown.
using ResultDisplay = std::function<void(const QString& text)>;

// Called between a run's sweeps, outside their loops: a command's stop point, which may raise to
// end the run there, with nothing shown. Empty: the sweeps follow one another.
using BetweenSweeps = std::function<void()>;

template <class T> double RunCandidateKernel(RoutineOf<T>* cell, const ResultDisplay& showResult);
template <class T> double RunReferenceKernel(const ResultDisplay& showResult);

// A run's score with the times behind it, both taken just inside the score's two clock readings,
// and the last results it showed.
struct KernelRun {
    double score;
    double seconds;      // monotonic wall time of the seven sweeps
    double cpuSeconds;   // the thread's processor time over them
    std::int64_t steps;  // of all seven sweeps, under the control word in force
    SweepResults results;
};

template <class T>
KernelRun TimeCandidateKernel(RoutineOf<T>* cell, const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps = {});

// The untimed pass a loaded routine makes before it is timed: the candidate kernel's values, each
// call inside the calling convention's frame. Raises CallFrameBroken, naming what changed, at the
// first call that broke it (and whatever else the routine raises); shows nothing.
template <class T> void CheckCandidateKernel(RoutineOf<T>* cell);
template <class T> KernelRun TimeReferenceKernel(const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps = {});

} // namespace trunc32
