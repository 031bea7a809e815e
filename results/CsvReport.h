#pragma once

#include <QByteArray>
#include <QStringList>

#include "results/RunRecord.h"

namespace trunc32 {

// One row per run, after a header: each kernel run (times per step in ns), then each validation
// with its outcome. Fields that hold a comma or a quote are quoted.
QByteArray CsvReport(const RunRecord& record);

// One CSV line of those fields, quoted as the report quotes them.
QString CsvRow(const QStringList& fields);

} // namespace trunc32
