#pragma once

#include <QString>

#include "RunRecord.h"

// The run's context and, per candidate and setting, its statistics over the rounds, with the
// warnings after them, as the runner prints them beside the report.
QString TextSummary(const RunRecord& record);
