/*
 * Wraps the typed kernel templates in functions of one signature, so that a single table holds the
 * kernels of all three input types as plain pointers. Kernels asks the seam for its table at each
 * call, and KernelFor searches what Kernels returns, so rows put in place by a test are seen by
 * the next lookup.
 */
#include "benchmark/KernelTable.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace trunc32 {

namespace {

template <class T> KernelRun TimeCandidate(const RoutineCells& cells, const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps)
{
    return TimeCandidateKernel<T>(cells.Of<T>(), showResult, betweenSweeps);
}

template <class T> void CheckCandidate(const RoutineCells& cells) { CheckCandidateKernel<T>(cells.Of<T>()); }

// Takes the cells only to fit KernelRow's time pointer; a reference has no cell to read.
template <class T> KernelRun TimeReference(const RoutineCells& /*cells*/, const ResultDisplay& showResult, const BetweenSweeps& betweenSweeps)
{
    return TimeReferenceKernel<T>(showResult, betweenSweeps);
}

using Kind = KernelKind;

// The reference rows carry a null check, so a caller must test the pointer before calling it.
const std::array<KernelRow, 6> Shipped{{
    {"ExtendedCandidate", InputType::Extended, Kind::Candidate, TimeCandidate<Extended>, CheckCandidate<Extended>},
    {"DoubleCandidate", InputType::Double, Kind::Candidate, TimeCandidate<double>, CheckCandidate<double>},
    {"SingleCandidate", InputType::Single, Kind::Candidate, TimeCandidate<float>, CheckCandidate<float>},
    {InputTypeRow<Extended>::ReferenceName, InputType::Extended, Kind::Reference, TimeReference<Extended>, nullptr},
    {InputTypeRow<double>::ReferenceName, InputType::Double, Kind::Reference, TimeReference<double>, nullptr},
    {InputTypeRow<float>::ReferenceName, InputType::Single, Kind::Reference, TimeReference<float>, nullptr},
}};

} // namespace

std::span<const KernelRow> ShippedKernels() { return Shipped; }

Seam<std::span<const KernelRow>()>& KernelTableChoice() { return TableChoiceOf<KernelRow, ShippedKernels>(); }

std::span<const KernelRow> Kernels() { return KernelTableChoice().Current()(); }

const KernelRow& KernelFor(InputType type, KernelKind kind)
{
    // Fetched once, so that both ends of the search belong to the same table. The reference
    // returned points into that table, whose rows must outlive its use.
    const std::span<const KernelRow> rows = Kernels();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const KernelRow& r) { return r.type == type && r.kind == kind; });
    // The shipped table has every pair; a table put in its place must keep them.
    if (row == rows.end())
        throw std::out_of_range("no kernel of that type and kind in the table in force");
    return *row;
}

} // namespace trunc32
