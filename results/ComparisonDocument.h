#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>

#include "results/Comparison.h"
#include "results/CsvReport.h"

namespace trunc32 {

// A comparison as --compare writes it for a script: one entry per run and file (its rounds, both
// medians, their ratio, p, the verdict and whether it trips the gate), in JSON after
// docs/trunc32bench-comparison.schema.json, or one CSV row each under the same names.
QByteArray ComparisonJson(const ComparisonResult& result);
QByteArray ComparisonCsv(const ComparisonResult& result);

// The table as GitHub's markdown shows it: a row per run, a column per file, each cell its
// median, ratio and verdict.
QByteArray ComparisonMarkdown(const ComparisonResult& result);

// The comparison in the format of that --format name (text: the table), or none for a format
// a comparison is not written in.
std::optional<QByteArray> ComparisonDocument(std::string_view format, const ComparisonResult& result);

// The entry of a document for a script: each key with its value.
template <std::size_t N>
QJsonObject EntryObject(const std::array<const char*, N>& keys, const std::array<QJsonValue, N>& values)
{
    QJsonObject entry;
    for (std::size_t k = 0; k < N; ++k)
        entry.insert(QLatin1StringView(keys[k]), values[k]);
    return entry;
}

// A value as a CSV field: true or false, a number with 10 significant digits, null empty.
QString CsvFieldOf(const QJsonValue& value);

// The values as a CSV row.
template <std::size_t N> QString CsvRowOf(const std::array<QJsonValue, N>& values)
{
    QStringList fields;
    for (const QJsonValue& value : values)
        fields.append(CsvFieldOf(value));
    return CsvRow(fields);
}

// A markdown table's row of those cells, each '|' in them escaped; and the rule under its header,
// the first column to the left and the others to the right.
QString MarkdownRow(const QStringList& cells);
QString MarkdownRule(qsizetype columns);

} // namespace trunc32
