#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

#include "results/ProcessorComparison.h"

namespace trunc32 {

// A comparison by processor as --compare writes it: the table (a row per run, a column per
// processor, each cell the ratio to the reference and the median ns per step), the same in
// GitHub's markdown, or one entry per run and processor, in JSON after
// docs/trunc32bench-processors.schema.json or as CSV rows under the same names.
QString ProcessorTable(const ProcessorComparison& comparison);
QByteArray ProcessorMarkdown(const ProcessorComparison& comparison);
QByteArray ProcessorJson(const ProcessorComparison& comparison);
QByteArray ProcessorCsv(const ProcessorComparison& comparison);

// The comparison in the format of that --format name, or none for a format it is not written in.
std::optional<QByteArray> ProcessorComparisonDocument(std::string_view format, const ProcessorComparison& comparison);

} // namespace trunc32
