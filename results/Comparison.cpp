/*
 * Turns benchmark JSON into per-run samples, lines the runs of several files up in rows, judges
 * each later file against the first and renders the outcome as text. ResultsDocumentRoot checks
 * the parsed JSON, ReadRuns groups its entries into a ComparedFile, and Compare takes medians and
 * p values from those samples. ComparisonTable, TripOf and TripText then work on the finished
 * rows, and they index files and cells by the same number, so both must come from the same list in
 * the same order. Names stay raw while they serve as keys and pass through PrintableName when they
 * are written into a message or table.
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

// A p equal to this still counts as noise: Compare tests with >=, so a difference needs a p
// strictly below it.
constexpr double Alpha = 0.05;

// For the exception texts, which are std::string: the name is escaped first, then converted to
// UTF-8.
std::string Shown(const QString& text) { return PrintableName(text).toStdString(); }

} // namespace

// The mean of the two middle ones taken as a step from the lower, which cannot overflow as their
// sum can.
double MedianOf(std::vector<double> values)
{
    // Without this return an empty list would read values[0 - 1] below.
    if (values.empty())
        return 0;
    // The vector is taken by value, so sorting leaves the caller's samples in the order of their
    // rounds.
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    // For 1, 2, 4, 10 half is 2, and the result is 2 + (4 - 2) / 2 = 3; for 1, 2, 10 half is 1 and
    // the result is 2.
    return values.size() % 2 ? values[half] : values[half - 1] + (values[half] - values[half - 1]) / 2;
}

// A first scan hands back the text as it is when nothing needs escaping, the usual case for run
// names. Otherwise a control character is written by its own code and a unit from U+DC80 to U+DCFF
// by the byte it stands for: U+001B becomes \x1b and U+DC9B becomes \x9b. The result is for
// display and no key, since U+009B gives \x9b as well and a backslash in the text is not escaped.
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
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            shown += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (unit >= 0xDC80 && unit <= 0xDCFF)
            shown += QStringLiteral("\\x%1").arg(unit - 0xDC00, 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// The fixed form ends at 999.5 and not at 1000, because three digits would round anything from
// there up to 1000: 999.7 takes the exponent form and becomes 1.00e+03.
QString ThreeSignificant(double value)
{
    // Zero, infinities and NaN have no magnitude to pick a form by, so they are written plainly,
    // as 0, inf or nan.
    if (!std::isfinite(value) || value == 0)
        return QString::number(value);
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.001 && magnitude < 999.5)
        return ThreeDigits(value);
    // The longest result, such as -1.23e-308, has 10 characters and a terminator, so 16 hold any
    // double.
    char text[16];
    std::snprintf(text, sizeof text, "%.2e", value);
    return QString::fromLatin1(text);
}

QJsonObject ResultsDocumentRoot(const QString& name, const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse failure leaves the document null, and the parser's reason is added to the message.
    // JSON that parses but has an array at its root, or no benchmarks array, fails the second
    // test: object() is then empty or value() gives no array.
    if (document.isNull() || !document.object().value("benchmarks").isArray())
        throw Exception("'" + Shown(name) + "' holds no benchmark results"
            + (document.isNull() ? " (" + error.errorString().toStdString() + ")" : std::string()));
    return document.object();
}

std::string NoUsableRunsText(const QString& name, ComparedMeasure measure)
{
    // Both arguments go into one arg call, which replaces the markers in a single pass, so a %2
    // inside a file's name stays as it is.
    return QStringLiteral("'%1' holds no usable benchmark results%2")
        .arg(PrintableName(name), measure == ComparedMeasure::RatioToReference ? QStringLiteral(" timed beside a reference") : QString())
        .toStdString();
}

ComparedFile ReadComparedFile(const QString& name, const QByteArray& json, ComparedMeasure measure)
{
    ComparedFile file = ComparedRuns(name, ResultsDocumentRoot(name, json), measure);
    // By ratio this also catches a file that timed nothing but references, or whose candidates
    // have no reference beside them.
    if (file.runs.empty())
        throw Exception(NoUsableRunsText(name, measure));
    return file;
}

namespace {

// A file's runs in each measure asked for (the other pointer null), from one pass over its
// entries: a note on a time that is not finite and positive goes to both.
QString RefusalsOf(const QJsonObject& root);

// One loop over the entries feeds both measures. Times by step are added at once; ratios wait
// until the loop is done, because a reference may stand after the candidates it divides. The two
// targets must be distinct objects, as their addresses tell which index a sample belongs to.
void ReadRuns(const QString& name, const QJsonObject& root, ComparedFile* bySteps, ComparedFile* byRatio)
{
    const QString refusals = RefusalsOf(root);
    for (ComparedFile* file : {bySteps, byRatio})
        if (file)
            *file = ComparedFile{name, {}, {}, {}, refusals};
    // Run name to its place in runs, [0] by steps and [1] by ratio; the comparison with byRatio in
    // add picks the one.
    QHash<QString, std::size_t> runOf[2];
    const auto add = [&](ComparedFile& file, const QString& runName, double sample) {
        QHash<QString, std::size_t>& index = runOf[&file == byRatio];
        auto at = index.constFind(runName);
        // A name met for the first time is appended, so runs keep the order of the file and hold
        // each name once. Compare relies on that, as it keeps one sample list per name and file.
        if (at == index.constEnd()) {
            at = index.insert(runName, file.runs.size());
            file.runs.push_back({runName, {}});
        }
        file.runs[*at].second.push_back(sample);
    };
    const auto refuse = [&](ComparedFile& file, const QString& runName, const char* what, double value, const char* unit) {
        file.refused.push_back(QStringLiteral("'%1': run '%2' left out: %3 of %4%5, not finite and positive")
                                   .arg(PrintableName(name), PrintableName(runName), QLatin1StringView(what), QString::number(value),
                                       QLatin1StringView(unit)));
    };
    // By ratio: the references' times by type, setting and round, and the candidates' to divide,
    // whose places are worked out only when some reference was timed at all.
    const auto whereOf = [](const QJsonObject& entry) {
        // A type a, precision b, rounding c and repetition 2 give the key a/b/c#2. A missing
        // repetition_index counts as 0, so such entries of one setting share a key.
        return entry.value(QLatin1StringView("type")).toString() + u'/' + entry.value(QLatin1StringView("precision")).toString() + u'/'
            + entry.value(QLatin1StringView("rounding")).toString() + u'#'
            + QString::number(entry.value(QLatin1StringView("repetition_index")).toInt());
    };
    // A second reference time under the same key replaces the first.
    QHash<QString, double> referenceTime;
    struct Timed {
        QString runName;
        QJsonObject entry;
        double time;
    };
    std::vector<Timed> candidates;
    std::vector<QString> references;
    // Keys as Latin-1 views and one iteration value: no text is built per entry but its name.
    const QJsonValue iteration(QStringLiteral("iteration"));
    for (const QJsonValue& value : root.value(QLatin1StringView("benchmarks")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue realTime = entry.value(QLatin1StringView("real_time"));
        // Entries of another run_type, or without a numeric real_time, are passed over without a
        // note in refused.
        if (entry.value(QLatin1StringView("run_type")) != iteration || !realTime.isDouble())
            continue;
        const QJsonValue named = entry.value(QLatin1StringView("run_name"));
        const QString runName = named.isString() ? named.toString() : entry.value(QLatin1StringView("name")).toString();
        const double time = realTime.toDouble();
        const bool reference = entry.value(QLatin1StringView("reference")).toBool();
        // Done before the time is checked, so a reference stays listed even when its times are
        // refused.
        if (reference && std::find(references.begin(), references.end(), runName) == references.end())
            references.push_back(runName);
        // Keeps the samples finite and above zero, which makes the medians usable as divisors. A
        // reference refused here leaves no time under its key, so the candidates of that round end
        // up unpaired.
        if (!std::isfinite(time) || !(time > 0)) {
            for (ComparedFile* file : {bySteps, byRatio})
                if (file)
                    refuse(*file, runName, "a time", time, " ns");
            continue;
        }
        // By steps a reference is a run like the others; by ratio it goes into referenceTime
        // instead and gets no samples of its own.
        if (bySteps)
            add(*bySteps, runName, time);
        if (!byRatio)
            continue;
        if (reference)
            referenceTime.insert(whereOf(entry), time);
        else
            candidates.push_back({runName, entry, time});
    }
    for (ComparedFile* file : {bySteps, byRatio})
        if (file)
            file->references = references;
    if (!byRatio)
        return;
    // A candidate's rounds with no reference beside them, counted per run and named once.
    std::vector<std::pair<QString, int>> unpaired;
    for (const Timed& candidate : candidates) {
        // With no reference timed at all, the search is skipped before any key is built.
        const auto reference = referenceTime.isEmpty() ? referenceTime.constEnd() : referenceTime.constFind(whereOf(candidate.entry));
        if (reference == referenceTime.constEnd()) {
            // Three unpaired rounds of one run in a row give one item with a count of 3. Looking
            // at the last item alone avoids a search, and relies on a run's rounds following one
            // another here.
            if (unpaired.empty() || unpaired.back().first != candidate.runName)
                unpaired.push_back({candidate.runName, 0});
            ++unpaired.back().second;
        } else if (const double ratio = candidate.time / *reference; std::isfinite(ratio) && ratio > 0) {
            add(*byRatio, candidate.runName, ratio);
        } else {
            // Both times passed their check, yet the quotient can still leave the range of a
            // double: 1e300 over 1e-300 is infinite, and the reverse is 0.
            refuse(*byRatio, candidate.runName, "a ratio to its reference", ratio, "");
        }
    }
    // Built by appending: a file of a million runs timed without a reference has as many notes.
    const QString file = u'\'' + PrintableName(name) + QStringLiteral("': run '");
    const QString why = QStringLiteral(" round(s) without its type's reference timed in the same setting and round (--bench-rtl or "
                                       "--benchmark all times it)");
    for (const auto& [runName, rounds] : unpaired)
        byRatio->refused.push_back(file + PrintableName(runName) + QStringLiteral("' left out of the ratios: ") + QString::number(rounds) + why);
}

// How the document's wide checks judged the refused inputs, as ComparedFile::refusals says.
QString RefusalsOf(const QJsonObject& root)
{
    QString refusals;
    for (const QJsonValue& value : root.value(QLatin1StringView("validations")).toArray()) {
        const QJsonObject entry = value.toObject();
        // The suite's entries have no say in how the refused inputs were judged.
        if (entry.value(QLatin1StringView("mode")).toString() == QLatin1StringView("suite"))
            continue;
        // The default stands in for an entry without the field. Once two entries differ the joint
        // text is set and stays, as it equals neither word: every, sampled, every ends as every
        // and sampled.
        const QString judged = entry.value(QLatin1StringView("refusals")).toString(QStringLiteral("every"));
        if (refusals.isEmpty())
            refusals = judged;
        else if (refusals != judged)
            refusals = QStringLiteral("every and sampled");
    }
    return refusals;
}

} // namespace

// Each file that says something is held against the first that does, which is enough to find any
// difference. With nothing, every and sampled in three files, the message names the second and the
// third.
std::optional<QString> RefusalsMismatch(const std::vector<ComparedFile>& files)
{
    const ComparedFile* first = nullptr;
    for (const ComparedFile& file : files) {
        if (file.refusals.isEmpty())
            continue;
        if (first && file.refusals != first->refusals)
            return QStringLiteral("'%1' judged its wide checks' refused inputs %2, '%3' %4: a document made with --refusals sampled "
                                  "is not compared with one that judged every refusal by its own call")
                .arg(PrintableName(first->name), first->refusals, PrintableName(file.name), file.refusals);
        first = first ? first : &file;
    }
    return std::nullopt;
}

// Gives an empty runs list without raising, so a caller that needs samples must check for it, as
// ReadComparedFile does.
ComparedFile ComparedRuns(const QString& name, const QJsonObject& root, ComparedMeasure measure)
{
    ComparedFile file;
    const bool byRatio = measure == ComparedMeasure::RatioToReference;
    ReadRuns(name, root, byRatio ? nullptr : &file, byRatio ? &file : nullptr);
    return file;
}

std::pair<ComparedFile, ComparedFile> ComparedRunsInBoth(const QString& name, const QJsonObject& root)
{
    std::pair<ComparedFile, ComparedFile> files;
    ReadRuns(name, root, &files.first, &files.second);
    return files;
}

// First a grid is filled with pointers to each run's samples, then each grid row becomes a
// ComparedRow. The pointers lead into files, which stays unchanged during the call, so no samples
// are copied until MedianOf and the test take them.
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
                // Adds one grid row of null pointers, a place per file. With 3 files, row 2 and
                // file 1 sit at 2 * 3 + 1 = 7.
                timesOf.resize(timesOf.size() + count, nullptr);
            }
            timesOf[*at * count + f] = &times;
        }
    }
    std::vector<ComparedRow> rows;
    rows.reserve(names.size());
    for (std::size_t r = 0; r < names.size(); ++r) {
        ComparedRow row{names[r], {}};
        row.cells.reserve(count);
        const std::vector<double>* first = timesOf[r * count];
        // Worked out once per row, since each later file is divided by it.
        const double base = first ? MedianOf(*first) : 0;
        for (std::size_t f = 0; f < count; ++f) {
            ComparedCell cell;
            const std::vector<double>* times = timesOf[r * count + f];
            // A cell without samples keeps its defaults: no median and the verdict Missing. When
            // the first file lacks the run, the cell gets its rounds and median but stays Missing
            // too, and the output tells the two apart by the median.
            if (times) {
                cell.rounds = times->size();
                cell.median = f == 0 ? base : MedianOf(*times);
                if (f == 0) {
                    cell.verdict = ComparisonVerdict::Baseline;
                    cell.ratio = 1;
                } else if (first) {
                    cell.ratio = base > 0 ? *cell.median / base : 0;
                    // In an exact two-sided U test 3 rounds against 4 cannot get below 2/35, about
                    // 0.057, while 4 against 4 can reach 2/70, about 0.029. The p of a cell with
                    // too few rounds keeps its default of 1.
                    if (first->size() < FewestComparedRounds || times->size() < FewestComparedRounds)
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
    // No default label, so a compiler that checks switches over enums can point out a verdict
    // added later.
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

QString RatioText(double ratio)
{
    // At three decimals 99.9994 still gives 99.999, while 99.9995 would round up to 100.000; from
    // there the short form is used, so 123.4 becomes 123. Below 0.001 the exponent form keeps
    // digits that three decimals would lose.
    return ratio >= 0.001 && ratio < 99.9995 ? QString::number(ratio, 'f', 3) : ThreeSignificant(ratio);
}

void PadInto(QString& text, const QString& field, qsizetype width, bool right)
{
    // Clamped at 0, so a field wider than its column gets no padding and is not cut. 12.3 to the
    // right of a column of 6 gets two spaces before it.
    const qsizetype fill = std::max<qsizetype>(0, width - field.size());
    if (right)
        text += QString(fill, u' ');
    text += field;
    if (!right)
        text += QString(fill, u' ');
}

// Expects the rows that Compare made from these same files, with one cell per file in their order.
QString ComparisonTable(const std::vector<ComparedFile>& files, const std::vector<ComparedRow>& rows, ComparedMeasure measure)
{
    QString text;
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("[%1] %2\n").arg(f + 1).arg(PrintableName(files[f].name));
    const bool byRatio = measure == ComparedMeasure::RatioToReference;
    if (byRatio)
        text += QStringLiteral("Each run's time over its type's reference's in the same file, setting and round.\n");
    text += QStringLiteral("%1").arg("candidate/setting", -44);
    // Over the cells: the median's 12, the ratio's 8 (its word at their right end), the verdict's 22.
    for (std::size_t f = 0; f < files.size(); ++f)
        text += QStringLiteral("  %1").arg(QStringLiteral("[%1] %2     ratio  verdict").arg(f + 1).arg(byRatio ? "vs ref " : "ns/step"), -45);
    text += u'\n';
    // Appended piece by piece: a million rows of formatted arguments cost seconds.
    const auto pad = [&text](const QString& field, qsizetype width, bool right) { PadInto(text, field, width, right); };
    const QString dash = QStringLiteral("-");
    for (const ComparedRow& row : rows) {
        pad(PrintableName(row.runName), 44, false);
        // Each cell takes two spaces and then 12 + 1 + 8 + 2 + 22 = 45 characters, the width its
        // heading is padded to; change a column here and the heading must follow.
        for (const ComparedCell& cell : row.cells) {
            text += QLatin1StringView("  ");
            pad(cell.median ? ThreeSignificant(*cell.median) : dash, 12, true);
            text += u' ';
            // A run the first file lacks shows its median but a dash here, since there is nothing
            // to divide by.
            pad(cell.median && cell.verdict != ComparisonVerdict::Missing ? RatioText(cell.ratio) : dash, 8, true);
            text += QLatin1StringView("  ");
            QString verdict = VerdictText(cell.verdict);
            // These are the verdicts that come from the test; the others have no p to show.
            if (cell.verdict == ComparisonVerdict::Faster || cell.verdict == ComparisonVerdict::Slower || cell.verdict == ComparisonVerdict::Same)
                verdict += QStringLiteral(" (p=%1)").arg(cell.pValue, 0, 'f', 4);
            pad(verdict, 22, false);
        }
        text += u'\n';
    }
    return text;
}

GateTrip TripOf(const ComparedRow& row, std::size_t file, const ComparisonGate& gate)
{
    // The first cell is Baseline exactly when the first file has the run, so runs found only in
    // later files cannot trip the gate. The row must have at least one cell.
    if (file == 0 || row.cells.front().verdict != ComparisonVerdict::Baseline)
        return GateTrip::None;
    const ComparedCell& cell = row.cells[file];
    switch (cell.verdict) {
    case ComparisonVerdict::Missing: return gate.allowMissing ? GateTrip::None : GateTrip::Missing;
    // Trips whatever allowMissing says: that setting covers absent runs, not runs too short to be
    // judged.
    case ComparisonVerdict::TooFew: return GateTrip::TooFew;
    // Needs both a significant difference and a large enough one. With percent 5 the limit is
    // 1.05: a ratio of 1.04 passes and 1.06 trips.
    case ComparisonVerdict::Slower: return cell.ratio > 1 + gate.percent / 100 ? GateTrip::Slower : GateTrip::None;
    default: return GateTrip::None;
    }
}

// The trip must be the one TripOf gave for this row and file. The Slower line reads both medians
// unchecked, which holds because Compare gives that verdict only where both files have the run.
QString TripText(const std::vector<ComparedFile>& files, const ComparedRow& row, std::size_t file, GateTrip trip, ComparedMeasure measure)
{
    const QString run = PrintableName(row.runName);
    const QString where = PrintableName(files[file].name);
    const ComparedCell& base = row.cells.front();
    const ComparedCell& cell = row.cells[file];
    switch (trip) {
    case GateTrip::Slower:
        // The change is the ratio less one: 1.25 is written as 25.0 %.
        return QStringLiteral("%1: slower in '%2' by %3 %: median %4%5 -> %6%7, p=%8")
            .arg(run, where, QString::number((cell.ratio - 1) * 100, 'f', 1),
                measure == ComparedMeasure::NsPerStep ? QString() : QStringLiteral("time over the reference's "),
                ThreeSignificant(*base.median), ThreeSignificant(*cell.median),
                measure == ComparedMeasure::NsPerStep ? QStringLiteral(" ns per step") : QString(), QString::number(cell.pValue, 'f', 4));
    case GateTrip::Missing:
        return QStringLiteral("%1: missing from '%2' (--allow-missing accepts a run renamed or dropped on purpose)").arg(run, where);
    case GateTrip::TooFew:
        return QStringLiteral("%1: too few rounds to judge: %2 in '%3', %4 in '%5'")
            .arg(run)
            .arg(base.rounds)
            .arg(PrintableName(files.front().name))
            .arg(cell.rounds)
            .arg(where);
    case GateTrip::None: break;
    }
    // No trip gives an empty text.
    return {};
}

} // namespace trunc32
