#pragma once

#include <QByteArray>
#include <QJsonArray>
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

// A value as a CSV field: true or false, a number with 10 significant digits, null empty.
QString CsvFieldOf(const QJsonValue& value);

// A comparison's entries for a script, one per row and cell, values(row, cell) giving each field
// in the order of keys: as JSON objects, or as CSV rows under the keys as the header.
template <std::size_t N, class Rows, class Values>
QJsonArray EntriesJson(const std::array<const char*, N>& keys, const Rows& rows, const Values& values)
{
    QJsonArray entries;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const std::array<QJsonValue, N> fields = values(row, c);
            QJsonObject entry;
            for (std::size_t k = 0; k < N; ++k)
                entry.insert(QLatin1StringView(keys[k]), fields[k]);
            entries.append(entry);
        }
    return entries;
}

template <std::size_t N, class Rows, class Values>
QByteArray EntriesCsv(const std::array<const char*, N>& keys, const Rows& rows, const Values& values)
{
    QStringList header;
    for (const char* key : keys)
        header.append(QLatin1StringView(key));
    QString text = CsvRow(header);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            QStringList fields;
            for (const QJsonValue& value : values(row, c))
                fields.append(CsvFieldOf(value));
            text += CsvRow(fields);
        }
    return text.toUtf8();
}

// A markdown table's row of those cells, each '|' in them escaped; and the rule under its header,
// the first column to the left and the others to the right.
QString MarkdownRow(const QStringList& cells);
QString MarkdownRule(qsizetype columns);

} // namespace trunc32
