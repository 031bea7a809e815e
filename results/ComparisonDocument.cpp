/*
 * Writes a finished comparison as JSON, CSV, markdown or the plain table, with ComparisonDocument
 * choosing by the format's name. JSON and CSV share EntryValues, which turns one cell of a row
 * into a list of values matched to EntryKeys by position, so the two carry the same fields.
 * Markdown is built from the rows directly, and the plain table comes from ComparisonTable. The
 * functions take the rows and verdicts as they are and compute no statistics; whether a cell trips
 * the gate is asked of TripOf as the entries are made.
 */
#include "results/ComparisonDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

#include "results/CsvReport.h"

namespace trunc32 {

namespace {

// The names an entry's fields go by, in JSON and as the CSV header alike.
constexpr std::array<const char*, 10> EntryKeys{"run_name", "file", "file_index", "rounds", "median", "baseline_median", "ratio", "p",
    "verdict", "trips_gate"};

// Fixed single words for scripts to match on, apart from VerdictText's wording for readers:
// too_few here, too few repetitions there.
const char* VerdictWord(ComparisonVerdict verdict)
{
    switch (verdict) {
    case ComparisonVerdict::Baseline: return "baseline";
    case ComparisonVerdict::Faster: return "faster";
    case ComparisonVerdict::Slower: return "slower";
    case ComparisonVerdict::Same: return "same";
    case ComparisonVerdict::TooFew: return "too_few";
    case ComparisonVerdict::Missing: break;
    }
    return "missing";
}

// True for the verdicts Compare reaches through its test. For the others pValue is still its
// default of 1, which must not be written as if it were a result.
bool Tested(ComparisonVerdict verdict)
{
    return verdict == ComparisonVerdict::Faster || verdict == ComparisonVerdict::Slower || verdict == ComparisonVerdict::Same;
}

// The entry of one run in one file, field by field in the order of EntryKeys; null where the file
// or the first one lacks the run, or no test was made. A run the first file lacks is new where
// it is found (the table says missing: its baseline is).
std::array<QJsonValue, EntryKeys.size()> EntryValues(const ComparisonResult& result, const ComparedRow& row, std::size_t file)
{
    const ComparedCell& cell = row.cells[file];
    const ComparedCell& base = row.cells.front();
    const auto number = [](const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); };
    // Without both medians the cell's ratio is its default 0, so null is written instead.
    const bool paired = cell.median && base.median;
    // Without a gate this is false, so the field is present either way.
    const bool trips = result.gate && TripOf(row, file, *result.gate) != GateTrip::None;
    // The order must be that of EntryKeys. A value left out would compile and shift the later
    // ones, with null at the end. The file's number counts from 1, as in the table's [1].
    return {PrintableName(row.runName), PrintableName(result.files[file].name), static_cast<qint64>(file + 1),
        static_cast<qint64>(cell.rounds), number(cell.median), number(base.median), paired ? QJsonValue(cell.ratio) : QJsonValue(),
        Tested(cell.verdict) ? QJsonValue(cell.pValue) : QJsonValue(), cell.median && !base.median ? "new" : VerdictWord(cell.verdict),
        trips};
}

const char* MeasureWord(ComparedMeasure measure)
{
    return measure == ComparedMeasure::NsPerStep ? "ns_per_step" : "ratio_to_reference";
}

} // namespace

QByteArray ComparisonJson(const ComparisonResult& result)
{
    QJsonArray files;
    for (const ComparedFile& file : result.files)
        files.append(PrintableName(file.name));
    // EntriesJson calls this once per cell, row by row. A QJsonObject keeps its keys sorted, so
    // the order of EntryKeys is visible in the CSV but not here.
    const QJsonArray entries = EntriesJson(EntryKeys, result.rows, [&](const ComparedRow& row, std::size_t f) { return EntryValues(result, row, f); });
    // Without a gate the threshold is null and allow_missing false, which sets that case apart
    // from a gate of 0 percent.
    const QJsonObject comparison{{"files", files}, {"measure", MeasureWord(result.measure)},
        {"threshold_percent", result.gate ? QJsonValue(result.gate->percent) : QJsonValue()},
        {"allow_missing", result.gate && result.gate->allowMissing}};
    return QJsonDocument(QJsonObject{{"comparison", comparison}, {"entries", entries}}).toJson(QJsonDocument::Indented);
}

QByteArray ComparisonCsv(const ComparisonResult& result)
{
    // Holds the entries alone: the measure and the gate's settings appear in the JSON but not
    // here.
    return EntriesCsv(EntryKeys, result.rows, [&](const ComparedRow& row, std::size_t f) { return EntryValues(result, row, f); });
}

QString CsvFieldOf(const QJsonValue& value)
{
    // JSON integers count as doubles too, so a file number 2 is written as 2, and a third as
    // 0.3333333333. What is neither a boolean nor a number falls to toString, which gives an empty
    // text for null.
    return value.isBool() ? QLatin1StringView(value.toBool() ? "true" : "false")
        : value.isDouble() ? QString::number(value.toDouble(), 'g', 10)
                           : value.toString();
}

QString MarkdownRow(const QStringList& cells)
{
    QString row = QStringLiteral("|");
    // Each cell is copied because replace changes it in place. An unescaped bar would start a new
    // column: a|b is written as a\|b.
    for (QString cell : cells)
        row += u' ' + cell.replace(u'|', QLatin1StringView("\\|")) + QLatin1StringView(" |");
    return row + u'\n';
}

QString MarkdownRule(qsizetype columns)
{
    // The first column is written here, so the loop starts at 1: three columns give
    // |---|---:|---:|.
    QString rule = QStringLiteral("|---|");
    for (qsizetype c = 1; c < columns; ++c)
        rule += QLatin1StringView("---:|");
    return rule + u'\n';
}

QByteArray ComparisonMarkdown(const ComparisonResult& result)
{
    const bool byRatio = result.measure == ComparedMeasure::RatioToReference;
    QStringList header{QStringLiteral("candidate/setting")};
    for (std::size_t f = 0; f < result.files.size(); ++f)
        header.append(QStringLiteral("[%1] %2").arg(f + 1).arg(PrintableName(result.files[f].name)));
    // The rule takes its count from the header itself, so the two cannot differ in columns.
    QString text = MarkdownRow(header) + MarkdownRule(header.size());
    for (const ComparedRow& row : result.rows) {
        QStringList cells{PrintableName(row.runName)};
        for (const ComparedCell& cell : row.cells) {
            // A median under the verdict Missing means that the first file lacks the run, so it is
            // marked new; no median means that this file lacks it. Past this point the median can
            // be read without a check.
            if (!cell.median || cell.verdict == ComparisonVerdict::Missing) {
                cells.append(cell.median ? ThreeSignificant(*cell.median) + (byRatio ? "× ref (new)" : " ns (new)") : QStringLiteral("missing"));
                continue;
            }
            QString judged = VerdictText(cell.verdict);
            if (Tested(cell.verdict))
                judged += QStringLiteral(", p=%1").arg(cell.pValue, 0, 'f', 4);
            // The baseline's ratio is 1 by definition and is left out. The parts join up as 2.50
            // ns (1.250, slower, p=0.0286), against 2.00 ns (baseline) in the first column.
            if (cell.verdict != ComparisonVerdict::Baseline)
                judged = RatioText(cell.ratio) + QStringLiteral(", ") + judged;
            cells.append(ThreeSignificant(*cell.median) + (byRatio ? "× ref (" : " ns (") + judged + u')');
        }
        text += MarkdownRow(cells);
    }
    // The leading line break leaves an empty line, which ends the markdown table; without it the
    // sentence would be read as another row.
    if (byRatio)
        text += QStringLiteral("\nEach run's time over its type's reference's in the same file, setting and round.\n");
    return text.toUtf8();
}

// The names must match exactly, case included. Markdown and text leave the gate out, so a tripped
// cell is marked in JSON and CSV alone.
std::optional<QByteArray> ComparisonDocument(std::string_view format, const ComparisonResult& result)
{
    if (format == "markdown")
        return ComparisonMarkdown(result);
    if (format == "text")
        return ComparisonTable(result.files, result.rows, result.measure).toUtf8();
    if (format == "json")
        return ComparisonJson(result);
    if (format == "csv")
        return ComparisonCsv(result);
    return std::nullopt;
}

} // namespace trunc32
