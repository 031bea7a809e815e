/*
 * Reads benchmark results from JSON, lines up the runs of several files by name and judges each
 * later file against the first. ReadComparedFile gathers the times of each run, Compare makes rows
 * with one cell per file, and ComparisonTable and AnyRegression work from those rows. A cell is
 * tied to its file by position alone, so the table needs the files in the order Compare had them.
 * Runs are matched by their raw names; the printable form is for display.
 */
#include "results/Comparison.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "benchmark/BenchmarkStatistics.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

// A p-value must be below this to count as a difference; exactly 0.05 still gives Same.
constexpr double Alpha = 0.05;
// With three times on each side, the smallest two-sided p of an exact rank test is 2/20 = 0.1,
// which can never fall below Alpha; with four it is 2/70, about 0.029.
constexpr std::size_t FewestRounds = 4;

// The middle of positive times; the mean of the two middle ones taken as a step from the lower,
// which cannot overflow as their sum can.
double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    // The vector is the function's own copy, so sorting leaves the caller's times in their order.
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    // For 1, 2, 4, 9 half is 2, and the result is 2 + (4 - 2) / 2 = 3.
    return values.size() % 2 ? values[half] : values[half - 1] + (values[half] - values[half - 1]) / 2;
}

std::string Shown(const QString& text) { return PrintableName(text).toStdString(); }

} // namespace

QString PrintableName(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) {
            const char16_t unit = c.unicode();
            return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || (unit >= 0xDC80 && unit <= 0xDCFF);
        }))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A line feed is shown as \x0a, so a name cannot break a table row. Units from 0xDC80 to
        // 0xDCFF show their low byte: 0xDCE9 gives \xe9.
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            shown += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (unit >= 0xDC80 && unit <= 0xDCFF)
            shown += QStringLiteral("\\x%1").arg(unit - 0xDC00, 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString ThreeSignificant(double value)
{
    // Zero would otherwise fall through to the exponent form and read 0.00e+00.
    if (!std::isfinite(value) || value == 0)
        return QString::number(value);
    const double magnitude = std::fabs(value);
    // From 999.5 on, three digits would round up to 1000, so such values take the exponent form:
    // 1234.5 gives 1.23e+03.
    if (magnitude >= 0.001 && magnitude < 999.5)
        return ThreeDigits(value);
    // The longest result, such as -1.23e-308, is 10 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%.2e", value);
    return QString::fromLatin1(text);
}

ComparedFile ReadComparedFile(const QString& name, const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull() || !document.object().value("benchmarks").isArray())
        throw Exception("'" + Shown(name) + "' holds no benchmark results"
            + (document.isNull() ? " (" + error.errorString().toStdString() + ")" : std::string()));
    ComparedFile file{name, {}, {}};
    // Maps a run name to its index in file.runs, which keeps the order of first appearance. An
    // index stays valid when push_back moves the elements.
    QHash<QString, std::size_t> runOf;
    // Keys as Latin-1 views and one iteration value: no text is built per entry but its name.
    const QJsonValue iteration(QStringLiteral("iteration"));
    for (const QJsonValue& value : document.object().value(QLatin1StringView("benchmarks")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue realTime = entry.value(QLatin1StringView("real_time"));
        // Aggregate entries, such as a mean over the repetitions, are skipped; they would
        // otherwise count as further measured times.
        if (entry.value(QLatin1StringView("run_type")) != iteration || !realTime.isDouble())
            continue;
        // Repetitions of a run share its run_name and so collect under one entry; the plain name
        // serves where that key is absent.
        const QJsonValue named = entry.value(QLatin1StringView("run_name"));
        const QString runName = named.isString() ? named.toString() : entry.value(QLatin1StringView("name")).toString();
        const double time = realTime.toDouble();
        // One bad time costs only its own entry: it is noted in refused and the reading goes on.
        // The times kept are all positive, as the medians and ratios expect.
        if (!std::isfinite(time) || !(time > 0)) {
            file.refused.push_back(QStringLiteral("'%1': run '%2' left out: a time of %3 ns, not finite and positive")
                                       .arg(PrintableName(name), PrintableName(runName), QString::number(time)));
            continue;
        }
        auto at = runOf.constFind(runName);
        if (at == runOf.constEnd()) {
            at = runOf.insert(runName, file.runs.size());
            file.runs.push_back({runName, {}});
        }
        file.runs[*at].second.push_back(time);
    }
    // A returned file therefore has at least one run, and each run at least one time.
    if (file.runs.empty())
        throw Exception("'" + Shown(name) + "' holds no usable benchmark results");
    return file;
}

std::vector<ComparedRow> Compare(const std::vector<ComparedFile>& files)
{
    // One lookup per run of each file: its row, made when the name is first met.
    const std::size_t count = files.size();
    QHash<QString, std::size_t> rowOf;
    std::vector<QString> names;
    std::vector<const std::vector<double>*> timesOf;   // row by row, a run's times in each file or none
    for (std::size_t f = 0; f < count; ++f) {
        rowOf.reserve(static_cast<qsizetype>(names.size() + files[f].runs.size()));
        for (const auto& [name, times] : files[f].runs) {
            auto at = rowOf.constFind(name);
            if (at == rowOf.constEnd()) {
                at = rowOf.insert(name, names.size());
                names.push_back(name);
                // Each new name adds one slot per file, so row r starts at r * count: with three
                // files, row 2 and file 1 share slot 7.
                timesOf.resize(timesOf.size() + count, nullptr);
            }
            // Points into the caller's files, which stay unchanged until the rows are built.
            timesOf[*at * count + f] = &times;
        }
    }
    std::vector<ComparedRow> rows;
    rows.reserve(names.size());
    for (std::size_t r = 0; r < names.size(); ++r) {
        ComparedRow row{names[r], {}};
        row.cells.reserve(count);
        const std::vector<double>* first = timesOf[r * count];
        const double base = first ? MedianOf(*first) : 0;
        for (std::size_t f = 0; f < count; ++f) {
            // The cell keeps its defaults when this file lacks the run. When only the first file
            // lacks it, the cell gets a median but no ratio or verdict.
            ComparedCell cell;
            const std::vector<double>* times = timesOf[r * count + f];
            if (times) {
                cell.median = f == 0 ? base : MedianOf(*times);
                if (f == 0) {
                    cell.verdict = ComparisonVerdict::Baseline;
                    cell.ratio = 1;
                } else if (first) {
                    // Above 1 means slower than the first file: 120 against 100 gives 1.2.
                    cell.ratio = base > 0 ? *cell.median / base : 0;
                    // Both sides need enough times. The p-value is assigned inside the second
                    // condition, and a significant difference takes its direction from the
                    // medians.
                    if (first->size() < FewestRounds || times->size() < FewestRounds)
                        cell.verdict = ComparisonVerdict::TooFew;   // no test on so few: its p is never shown
                    else if ((cell.pValue = MannWhitneyP(*first, *times)) >= Alpha)
                        cell.verdict = ComparisonVerdict::Same;
                    else
                        cell.verdict = *cell.median > base ? ComparisonVerdict::Slower : ComparisonVerdict::Faster;
                }
            }
            row.cells.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString VerdictText(ComparisonVerdict verdict)
{
    // Missing leaves the switch and shares the last return with any value outside the enumerators.
    switch (verdict) {
    case ComparisonVerdict::Baseline: return QStringLiteral("baseline");
    case ComparisonVerdict::Faster: return QStringLiteral("faster");
    case ComparisonVerdict::Slower: return QStringLiteral("slower");
    case ComparisonVerdict::Same: return QStringLiteral("same within noise");
    case ComparisonVerdict::TooFew: return QStringLiteral("too few repetitions");
    case ComparisonVerdict::Missing: break;
    }
    return QStringLiteral("missing");
}

namespace {

// Three decimals as before where they fit the column, three significant digits beyond.
QString RatioText(double ratio)
{
    // At 99.9995 three decimals would round up to 100.000; at the low end 0.0004 would read 0.000
    // and is shown as 4.00e-04 instead.
    return ratio >= 0.001 && ratio < 99.9995 ? QString::number(ratio, 'f', 3) : ThreeSignificant(ratio);
}

} // namespace

QString ComparisonTable(const std::vector<ComparedFile>& files, const std::vector<ComparedRow>& rows)
{
    QString text;
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("[%1] %2\n").arg(f + 1).arg(PrintableName(files[f].name));
    // A negative width aligns to the left; 44 must match the name column of the rows below.
    text += QStringLiteral("%1").arg("candidate/setting", -44);
    // Over the cells: the median's 12, the ratio's 8 (its word at their right end), the verdict's 22.
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("  %1").arg(QStringLiteral("[%1] ns/step     ratio  verdict").arg(f + 1), -45);
    text += u'\n';
    // Appended piece by piece: a million rows of formatted arguments cost seconds.
    const auto pad = [&text](const QString& field, qsizetype width, bool right) {
        // A field longer than its column is not cut; it gets no fill and pushes the rest of the
        // row to the right.
        const qsizetype fill = std::max<qsizetype>(0, width - field.size());
        if (right)
            text += QString(fill, u' ');
        text += field;
        if (!right)
            text += QString(fill, u' ');
    };
    const QString dash = QStringLiteral("-");
    for (const ComparedRow& row : rows) {
        pad(PrintableName(row.runName), 44, false);
        // After two spaces a cell takes 12 + 1 + 8 + 2 + 22 = 45 characters, the width of each
        // file's heading; change them together.
        for (const ComparedCell& cell : row.cells) {
            text += QLatin1StringView("  ");
            pad(cell.median ? ThreeSignificant(*cell.median) : dash, 12, true);
            text += u' ';
            // A median alone is not enough: without a time in the first file there is nothing to
            // divide by, so a dash is shown.
            pad(cell.median && cell.verdict != ComparisonVerdict::Missing ? RatioText(cell.ratio) : dash, 8, true);
            text += QLatin1StringView("  ");
            QString verdict = VerdictText(cell.verdict);
            // Only these three verdicts come from the rank test, so only they have a p-value to
            // show.
            if (cell.verdict == ComparisonVerdict::Faster || cell.verdict == ComparisonVerdict::Slower || cell.verdict == ComparisonVerdict::Same)
                verdict += QStringLiteral(" (p=%1)").arg(cell.pValue, 0, 'f', 4);
            pad(verdict, 22, false);
        }
        text += u'\n';
    }
    return text;
}

bool AnyRegression(const std::vector<ComparedRow>& rows, double percent)
{
    // The ratio counts only with a Slower verdict, so a large one within noise or from too few
    // times is passed over. With percent 5, a ratio of 1.06 is a regression and 1.04 is not.
    for (const ComparedRow& row : rows)
        for (const ComparedCell& cell : row.cells)
            if (cell.verdict == ComparisonVerdict::Slower && cell.ratio > 1 + percent / 100)
                return true;
    return false;
}

} // namespace trunc32
