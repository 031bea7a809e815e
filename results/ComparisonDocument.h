#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

#include "results/Comparison.h"

namespace trunc32 {

// A comparison as --compare writes it for a script: one entry per run and file (its rounds, both
// medians, their ratio, p, the verdict and whether it trips the gate), in JSON after
// docs/trunc32bench-comparison.schema.json, or one CSV row each under the same names.
QByteArray ComparisonJson(const ComparisonResult& result);
QByteArray ComparisonCsv(const ComparisonResult& result);

// The comparison in the format of that --format name (text: the table), or none for a format
// a comparison is not written in.
std::optional<QByteArray> ComparisonDocument(std::string_view format, const ComparisonResult& result);

} // namespace trunc32
