#include "Comparison.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "BenchmarkStatistics.h"
#include "Exception.h"

namespace {

constexpr double Alpha = 0.05;
constexpr std::size_t FewestRounds = 4;

const std::vector<double>* TimesOf(const ComparedFile& file, const QString& runName)
{
    for (const auto& [name, times] : file.runs)
        if (name == runName)
            return &times;
    return nullptr;
}

} // namespace

ComparedFile ReadComparedFile(const QString& name, const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull() || !document.object().value("benchmarks").isArray())
        throw Exception("'" + name.toStdString() + "' holds no benchmark results"
            + (document.isNull() ? " (" + error.errorString().toStdString() + ")" : std::string()));
    ComparedFile file{name, {}};
    for (const QJsonValue& value : document.object().value("benchmarks").toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value("run_type").toString() != QLatin1String("iteration") || !entry.value("real_time").isDouble())
            continue;
        const QString runName = entry.value("run_name").toString(entry.value("name").toString());
        auto run = std::find_if(file.runs.begin(), file.runs.end(), [&](const auto& r) { return r.first == runName; });
        if (run == file.runs.end())
            run = file.runs.insert(file.runs.end(), {runName, {}});
        run->second.push_back(entry.value("real_time").toDouble());
    }
    return file;
}

std::vector<ComparedRow> Compare(const std::vector<ComparedFile>& files)
{
    std::vector<QString> names;
    for (const ComparedFile& file : files)
        for (const auto& run : file.runs)
            if (std::find(names.begin(), names.end(), run.first) == names.end())
                names.push_back(run.first);
    std::vector<ComparedRow> rows;
    for (const QString& runName : names) {
        ComparedRow row{runName, {}};
        const std::vector<double>* first = files.empty() ? nullptr : TimesOf(files.front(), runName);
        for (std::size_t f = 0; f < files.size(); ++f) {
            ComparedCell cell;
            const std::vector<double>* times = TimesOf(files[f], runName);
            if (times) {
                cell.median = Median(*times);
                if (f == 0) {
                    cell.verdict = Verdict::Baseline;
                    cell.ratio = 1;
                } else if (first) {
                    const double base = Median(*first);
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

QString ComparisonTable(const std::vector<ComparedFile>& files, const std::vector<ComparedRow>& rows)
{
    QString text;
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("[%1] %2\n").arg(f + 1).arg(files[f].name);
    text += QStringLiteral("%1").arg("candidate/setting", -44);
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("  %1").arg(QStringLiteral("[%1] ns/step  ratio  verdict").arg(f + 1), -44);
    text += u'\n';
    for (const ComparedRow& row : rows) {
        text += QStringLiteral("%1").arg(row.runName, -44);
        for (const ComparedCell& cell : row.cells) {
            const QString median = cell.median ? ThreeDigits(*cell.median) : QStringLiteral("-");
            const QString ratio = cell.median && cell.verdict != Verdict::Missing ? QString::number(cell.ratio, 'f', 3) : QStringLiteral("-");
            QString verdict = VerdictText(cell.verdict);
            if (cell.verdict == Verdict::Faster || cell.verdict == Verdict::Slower || cell.verdict == Verdict::Same)
                verdict += QStringLiteral(" (p=%1)").arg(cell.pValue, 0, 'f', 4);
            text += QStringLiteral("  %1 %2  %3").arg(median, 12).arg(ratio, 6).arg(verdict, -22);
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
