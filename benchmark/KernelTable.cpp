/*
 * Binds the typed timing and checking templates to rows that can be picked at run time by input
 * type and reference flag. Small wrappers give the rows one common signature: the candidate
 * wrappers take their type's cell out of the RoutineCells, while the reference wrappers ignore the
 * cells.
 */
#include "benchmark/KernelTable.h"

#include <algorithm>
#include <array>

namespace trunc32 {

namespace {

template <class T> KernelRun TimeCandidate(const RoutineCells& cells, const ResultDisplay& showResult)
{
    return TimeCandidateKernel<T>(cells.Of<T>(), showResult);
}

template <class T> void CheckCandidate(const RoutineCells& cells) { CheckCandidateKernel<T>(cells.Of<T>()); }

template <class T> KernelRun TimeReference(const RoutineCells& /*cells*/, const ResultDisplay& showResult)
{
    return TimeReferenceKernel<T>(showResult);
}

const std::array<KernelRow, 6> Table{{
    {InputType::Extended, false, {}, TimeCandidate<Extended>, CheckCandidate<Extended>},
    {InputType::Double, false, {}, TimeCandidate<double>, CheckCandidate<double>},
    {InputType::Single, false, {}, TimeCandidate<float>, CheckCandidate<float>},
    {InputType::Extended, true, InputTypeRow<Extended>::ReferenceName, TimeReference<Extended>, nullptr},
    {InputType::Double, true, InputTypeRow<double>::ReferenceName, TimeReference<double>, nullptr},
    {InputType::Single, true, InputTypeRow<float>::ReferenceName, TimeReference<float>, nullptr},
}};

} // namespace

std::span<const KernelRow> Kernels() { return Table; }

// The search result is dereferenced without a test against end(), so a new input type needs both
// its rows in Table before it is looked up here.
const KernelRow& KernelFor(InputType type, bool reference)
{
    // Every type has both rows.
    return *std::find_if(Table.begin(), Table.end(), [&](const KernelRow& row) { return row.type == type && row.reference == reference; });
}

} // namespace trunc32
