#pragma once

#include <span>
#include <string_view>

#include "benchmark/BenchmarkKernels.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Seam.h"

namespace trunc32 {

// What a kernel times: the routine in its type's cell, or its type's reference.
enum class KernelKind { Candidate, Reference };

// The timing kernels as one table that the commands and the benchmark programs read: a new
// kernel is its sweep leaf and one row here.
struct KernelRow {
    std::string_view name;   // the kernel's own; a reference's run is reported under it
    InputType type;
    KernelKind kind;
    KernelRun (*time)(const RoutineCells& cells, const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps);
    // The untimed pass a loaded routine makes before its timing (CheckCandidateKernel); none for a
    // reference, nor for a kernel that calls through the invokers.
    void (*check)(const RoutineCells& cells);
};

// The six shipped kernels: the candidates' in the order of InputTypes, then the references' in
// that order.
std::span<const KernelRow> ShippedKernels();

// The table in force: the shipped kernels, unless a test puts other rows in their place for a while.
Seam<std::span<const KernelRow>()>& KernelTableChoice();

// The rows of the table in force, in its order.
std::span<const KernelRow> Kernels();

// The first row of the type and kind in the table in force: the shipped one.
const KernelRow& KernelFor(InputType type, KernelKind kind);

} // namespace trunc32
