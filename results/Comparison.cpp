#include "Comparison.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BenchmarkStatistics.h"
#include "Exception.h"

namespace {

constexpr double Alpha = 0.05;
constexpr std::size_t FewestRounds = 4;

// The run names of a file to their times, so that finding one takes no scan.
using RunIndex = QHash<QString, const std::vector<double>*>;

RunIndex IndexOf(const ComparedFile& file)
{
    RunIndex index;
    index.reserve(static_cast<qsizetype>(file.runs.size()));
    for (const auto& [name, times] : file.runs)
        index.insert(name, &times);
    return index;
}

// The middle of positive times; the mean of the two middle ones taken as a step from the lower,
// which cannot overflow as their sum can.
double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : values[half - 1] + (values[half] - values[half - 1]) / 2;
}

std::string Shown(const QString& text) { return PrintableName(text).toStdString(); }

} // namespace

QString PrintableName(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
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
    if (!std::isfinite(value) || value == 0)
        return QString::number(value);
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.001 && magnitude < 999.5)
        return ThreeDigits(value);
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
    QHash<QString, std::size_t> runOf;
    for (const QJsonValue& value : document.object().value("benchmarks").toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value("run_type").toString() != QLatin1String("iteration") || !entry.value("real_time").isDouble())
            continue;
        const QString runName = entry.value("run_name").toString(entry.value("name").toString());
        const double time = entry.value("real_time").toDouble();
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
    if (file.runs.empty())
        throw Exception("'" + Shown(name) + "' holds no usable benchmark results");
    return file;
}

std::vector<ComparedRow> Compare(const std::vector<ComparedFile>& files)
{
    std::vector<RunIndex> indexes;
    for (const ComparedFile& file : files)
        indexes.push_back(IndexOf(file));
    std::vector<QString> names;
    QSet<QString> named;
    for (const ComparedFile& file : files)
        for (const auto& run : file.runs)
            if (!named.contains(run.first)) {
                named.insert(run.first);
                names.push_back(run.first);
            }
    std::vector<ComparedRow> rows;
    rows.reserve(names.size());
    for (const QString& runName : names) {
        ComparedRow row{runName, {}};
        const std::vector<double>* first = files.empty() ? nullptr : indexes.front().value(runName);
        const double base = first ? MedianOf(*first) : 0;
        for (std::size_t f = 0; f < files.size(); ++f) {
            ComparedCell cell;
            const std::vector<double>* times = indexes[f].value(runName);
            if (times) {
                cell.median = MedianOf(*times);
                if (f == 0) {
                    cell.verdict = Verdict::Baseline;
                    cell.ratio = 1;
                } else if (first) {
                    cell.ratio = base > 0 ? *cell.median / base : 0;
                    cell.pValue = MannWhitneyP(*first, *times);
                    if (first->size() < FewestRounds || times->size() < FewestRounds)
                        cell.verdict = Verdict::TooFew;
                    else if (cell.pValue >= Alpha)
                        cell.verdict = Verdict::Same;
                    else
                        cell.verdict = *cell.median > base ? Verdict::Slower : Verdict::Faster;
                }
            }
            row.cells.push_back(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

QString VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Baseline: return QStringLiteral("baseline");
    case Verdict::Faster: return QStringLiteral("faster");
    case Verdict::Slower: return QStringLiteral("slower");
    case Verdict::Same: return QStringLiteral("same within noise");
    case Verdict::TooFew: return QStringLiteral("too few repetitions");
    case Verdict::Missing: break;
    }
    return QStringLiteral("missing");
}

namespace {

// Three decimals as before where they fit the column, three significant digits beyond.
QString RatioText(double ratio)
{
    return ratio >= 0.001 && ratio < 99.9995 ? QString::number(ratio, 'f', 3) : ThreeSignificant(ratio);
}

} // namespace

QString ComparisonTable(const std::vector<ComparedFile>& files, const std::vector<ComparedRow>& rows)
{
    QString text;
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("[%1] %2\n").arg(f + 1).arg(PrintableName(files[f].name));
    text += QStringLiteral("%1").arg("candidate/setting", -44);
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("  %1").arg(QStringLiteral("[%1] ns/step  ratio  verdict").arg(f + 1), -44);
    text += u'\n';
    for (const ComparedRow& row : rows) {
        text += QStringLiteral("%1").arg(PrintableName(row.runName), -44);
        for (const ComparedCell& cell : row.cells) {
            const QString median = cell.median ? ThreeSignificant(*cell.median) : QStringLiteral("-");
            const QString ratio = cell.median && cell.verdict != Verdict::Missing ? RatioText(cell.ratio) : QStringLiteral("-");
            QString verdict = VerdictText(cell.verdict);
            if (cell.verdict == Verdict::Faster || cell.verdict == Verdict::Slower || cell.verdict == Verdict::Same)
                verdict += QStringLiteral(" (p=%1)").arg(cell.pValue, 0, 'f', 4);
            text += QStringLiteral("  %1 %2  %3").arg(median, 12).arg(ratio, 8).arg(verdict, -22);
        }
        text += u'\n';
    }
    return text;
}

bool AnyRegression(const std::vector<ComparedRow>& rows, double percent)
{
    for (const ComparedRow& row : rows)
        for (const ComparedCell& cell : row.cells)
            if (cell.verdict == Verdict::Slower && cell.ratio > 1 + percent / 100)
                return true;
    return false;
}
