#pragma once

#include <QByteArray>

#include "results/RunRecord.h"

namespace trunc32 {

// The run as TAP version 13: a test point per validation and kernel run, the diagnosis of one
// that failed in a YAML block, a failure by design a SKIP with its reason (not ok when strict).
QByteArray TapReport(const RunRecord& record);

} // namespace trunc32
