#pragma once

#include <span>
#include <string_view>

#include "benchmark/BenchmarkKernels.h"
#include "candidates/InputTypes.h"

namespace trunc32 {

// The timing kernels as one table that the commands and the benchmark programs read: a new
// kernel is its sweep leaf, its run and one row here.
struct KernelRow {
    InputType type;
    bool reference;           // the type's reference; else the routine in the type's cell
    std::string_view name;    // the name the report gives the run; empty: the selected candidate's
    KernelRun (*time)(const RoutineCells& cells, const ResultDisplay& showResult);
    // The untimed pass of a loaded routine before its timing (CheckCandidateKernel); none for a
    // reference.
    void (*check)(const RoutineCells& cells);
};

// The six kernels: the candidates' in the order of InputTypes, then the references' in that order.
std::span<const KernelRow> Kernels();

// The row of the type's candidate kernel, or of its reference's.
const KernelRow& KernelFor(InputType type, bool reference);

} // namespace trunc32
