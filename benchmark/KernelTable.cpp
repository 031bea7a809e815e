#include "KernelTable.h"

#include <algorithm>
#include <array>

namespace {

const std::array<KernelRow, 6> Table{{
    {InputType::Extended, false, {}, TimeCandidateKernel<Extended>},
    {InputType::Double, false, {}, TimeCandidateKernel<double>},
    {InputType::Single, false, {}, TimeCandidateKernel<float>},
    {InputType::Extended, true, InputTypeRow<Extended>::ReferenceName, TimeReferenceKernel<Extended>},
    {InputType::Double, true, InputTypeRow<double>::ReferenceName, TimeReferenceKernel<double>},
    {InputType::Single, true, InputTypeRow<float>::ReferenceName, TimeReferenceKernel<float>},
}};

} // namespace

std::span<const KernelRow> Kernels() { return Table; }

const KernelRow& KernelFor(InputType type, bool reference)
{
    // Every type has both rows.
    return *std::find_if(Table.begin(), Table.end(), [&](const KernelRow& row) { return row.type == type && row.reference == reference; });
}
