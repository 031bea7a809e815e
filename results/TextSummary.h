#pragma once

#include <QString>

#include "results/RunRecord.h"

namespace trunc32 {

// The run's context and, per candidate and setting, its statistics over the rounds, with the
// warnings after them, as the runner prints them beside the report.
QString TextSummary(const RunRecord& record);

} // namespace trunc32
