/*
 * Writes a finished processor comparison as a text table, markdown, JSON or CSV, chosen by name in
 * ProcessorComparisonDocument. The table and the markdown are laid out here cell by cell and share
 * the processor list, the note and the row names; JSON and CSV both go through EntryValues, so an
 * entry has the same fields in either. Processors are numbered from 1 throughout, and that number
 * ties a column or entry to the processor's description.
 */
#include "results/ProcessorComparisonDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

#include "results/ComparisonDocument.h"

namespace trunc32 {

namespace {

// The names an entry's fields go by, in JSON and as the CSV header alike.
constexpr std::array<const char*, 12> EntryKeys{"run_name", "reference", "processor_index", "processor", "vendor", "family", "model",
    "documents", "rounds", "median", "ratio_rounds", "ratio"};

const QString PooledNote = QStringLiteral(
    "Each cell: the run's time over its type's reference's in the same document, setting and round,\n"
    "then its ns per step; each the median over every round of the processor's documents.\n");

QString RowName(const ProcessorRow& row)
{
    return PrintableName(row.runName) + (row.reference ? QStringLiteral(" (reference)") : QString());
}

// The entry of one run on one processor, field by field in the order of EntryKeys; null where
// the processor lacks the run or its reference.
std::array<QJsonValue, EntryKeys.size()> EntryValues(const ProcessorComparison& comparison, const ProcessorRow& row, std::size_t p)
{
    const ProcessorCell& cell = row.cells[p];
    const ProcessorColumn& column = comparison.processors[p];
    // A default QJsonValue is null, which keeps an absent median apart from a measured 0.
    const auto number = [](const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); };
    // The values are matched to EntryKeys by position: a new field goes at the same place in both,
    // and a swap would compile yet put values under the wrong names. The counts are cast to qint64
    // because QJsonValue has no constructor for std::size_t and the conversion would be ambiguous.
    return {PrintableName(row.runName), row.reference, static_cast<qint64>(p + 1), PrintableName(column.processor.name),
        PrintableName(column.processor.vendor), column.processor.family, column.processor.model,
        static_cast<qint64>(column.documents.size()), static_cast<qint64>(cell.rounds), number(cell.median),
        static_cast<qint64>(cell.ratioRounds), number(cell.ratio)};
}

// "[1] AMD EPYC 7B13 (AuthenticAMD, family 25, model 1): a.json, b.json", a line per processor.
QString ProcessorLines(const ProcessorComparison& comparison, const QString& prefix)
{
    QString text;
    for (std::size_t p = 0; p < comparison.processors.size(); ++p) {
        QStringList documents;
        for (const QString& name : comparison.processors[p].documents)
            documents.append(PrintableName(name));
        // The last two strings go in with one arg call, so a processor's or document's name
        // containing something like %4 is not taken for a place marker.
        text += QStringLiteral("%1[%2] %3: %4\n").arg(prefix).arg(p + 1).arg(ProcessorText(comparison.processors[p].processor), documents.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace

QString ProcessorTable(const ProcessorComparison& comparison)
{
    QString text = ProcessorLines(comparison, QString()) + PooledNote;
    const auto pad = [&text](const QString& field, qsizetype width, bool right) { PadInto(text, field, width, right); };
    // The header uses the widths of the rows below, 56 and then 2 + 11 + 10 per processor; change
    // one and the other must follow, or the columns drift.
    pad(QStringLiteral("candidate/setting"), 56, false);
    for (std::size_t p = 0; p < comparison.processors.size(); ++p) {
        text += QLatin1StringView("  ");
        pad(QStringLiteral("[%1] vs ref").arg(p + 1), 11, true);
        pad(QStringLiteral("ns/step"), 10, true);
    }
    text += u'\n';
    const QString dash = QStringLiteral("-");
    for (const ProcessorRow& row : comparison.rows) {
        pad(RowName(row), 56, false);
        for (const ProcessorCell& cell : row.cells) {
            text += QLatin1StringView("  ");
            // The two figures can be missing separately: a run timed without its reference has a
            // median but a dash for the ratio.
            pad(cell.ratio ? RatioText(*cell.ratio) : dash, 11, true);
            pad(cell.median ? ThreeSignificant(*cell.median) : dash, 10, true);
        }
        text += u'\n';
    }
    return text;
}

QByteArray ProcessorMarkdown(const ProcessorComparison& comparison)
{
    QStringList header{QStringLiteral("candidate/setting")};
    for (std::size_t p = 0; p < comparison.processors.size(); ++p)
        header.append(QStringLiteral("[%1] %2").arg(p + 1).arg(ProcessorText(comparison.processors[p].processor)));
    QString text = MarkdownRow(header) + MarkdownRule(header.size());
    for (const ProcessorRow& row : comparison.rows) {
        QStringList cells{RowName(row)};
        // No median gives a lone dash whatever the ratio; a median without a ratio gives a dash
        // and then the time, such as "- (3.21 ns)".
        for (const ProcessorCell& cell : row.cells)
            cells.append(!cell.median ? QStringLiteral("-")
                    : QStringLiteral("%1 (%2 ns)").arg(cell.ratio ? RatioText(*cell.ratio) : QStringLiteral("-"), ThreeSignificant(*cell.median)));
        text += MarkdownRow(cells);
    }
    // The note ends in a newline itself, so the one added after it makes a blank line, and the "-
    // " prefix turns the processors' lines into a list under it.
    text += u'\n' + PooledNote + u'\n' + ProcessorLines(comparison, QStringLiteral("- "));
    return text.toUtf8();
}

QByteArray ProcessorJson(const ProcessorComparison& comparison)
{
    QJsonArray processors;
    for (std::size_t p = 0; p < comparison.processors.size(); ++p) {
        const ProcessorColumn& column = comparison.processors[p];
        QJsonArray documents;
        for (const QString& name : column.documents)
            documents.append(PrintableName(name));
        // The index equals the processor_index of the entries, which is how a reader joins the two
        // lists.
        processors.append(QJsonObject{{"index", static_cast<qint64>(p + 1)}, {"vendor", PrintableName(column.processor.vendor)},
            {"family", column.processor.family}, {"model", column.processor.model}, {"name", PrintableName(column.processor.name)},
            {"documents", documents}});
    }
    const QJsonArray entries = EntriesJson(EntryKeys, comparison.rows, [&](const ProcessorRow& row, std::size_t p) { return EntryValues(comparison, row, p); });
    const QJsonObject header{{"by", "processor"}, {"pooled", "median_over_all_rounds"}, {"processors", processors}};
    return QJsonDocument(QJsonObject{{"comparison", header}, {"entries", entries}}).toJson(QJsonDocument::Indented);
}

QByteArray ProcessorCsv(const ProcessorComparison& comparison)
{
    return EntriesCsv(EntryKeys, comparison.rows, [&](const ProcessorRow& row, std::size_t p) { return EntryValues(comparison, row, p); });
}

std::optional<QByteArray> ProcessorComparisonDocument(std::string_view format, const ProcessorComparison& comparison)
{
    // Names are compared exactly, so "JSON" gives none, and the caller has to handle that result.
    if (format == "text")
        return ProcessorTable(comparison).toUtf8();
    if (format == "markdown")
        return ProcessorMarkdown(comparison);
    if (format == "json")
        return ProcessorJson(comparison);
    if (format == "csv")
        return ProcessorCsv(comparison);
    return std::nullopt;
}

} // namespace trunc32
