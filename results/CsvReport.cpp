/*
 * Turns one run record into a single CSV text, with rows of several kinds under one header. The
 * kinds share one fixed set of columns, so a row is joined from four blocks in header order:
 * general fields, validation fields, origin and later fields, with blanks where a kind has nothing
 * to show. Cells meet their columns by position alone, so a field added to a block has to be
 * filled or left blank wherever that block is spelt out. Later differs: it places values by column
 * name. Row quotes the cells last, so callers pass raw text.
 */
#include "results/CsvReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <initializer_list>
#include <utility>

#include "report/ReportLines.h"
#include "report/SettingNames.h"
#include "results/JsonReport.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

namespace {

// A field is quoted only when it holds a comma, a double quote or a line feed; others go out
// unchanged. Inside the quotes a double quote is doubled, so a"b becomes "a""b". The parameter is
// taken by value because replace changes it in place.
QString Quoted(QString field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n'))
        return field;
    return u'"' + field.replace(u'"', QLatin1String("\"\"")) + u'"';
}


QString Row(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(Quoted(field));
    return quoted.join(u',') + u'\n';
}

// Ten significant digits, with an exponent where that is shorter: a third prints as 0.3333333333.
// Figures are rounded here, while the JSON report stores the doubles themselves.
QString Number(double value) { return QString::number(value, 'g', 10); }


// The fields after the benchmark's: what a validation checked and, on a failure, why.
const QStringList ValidationFields{"values_checked", "check", "input_bits", "input", "expected", "got", "passed_before", "by_design",
    "disagreements", "where", "line", "stopped_at_maximum"};

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The last three fields: a loaded routine's file, symbol and contract; empty for a built-in.
const QStringList OriginFields{"file", "symbol", "contract"};

QStringList Origin(const RunRecord& record, const QString& candidate)
{
    // The three values follow the order of OriginFields, and the blank list takes its length from
    // there, so both branches fill the same columns.
    if (const RoutineOrigin* origin = record.OriginOf(candidate))
        return {Text(origin->file), Text(origin->symbol), Text(origin->contract)};
    return QStringList(OriginFields.size());
}

// The fields after those, named as the JSON's keys: every count and reason the JSON has; a
// context row's and a warning row's text in value.
// A --timing row's figures before value, which stays last.
const QStringList LaterFields{"refused", "refusals_by_design", "answered_by_contract", "fault_paths_confirmed", "threads",
    "max_disagreements", "refusals", "index", "sample_size", "edge_values", "ratio_to_reference", "by_design_reason", "error", "class",
    "invalid_masked", "calls", "latency_cycles", "latency_ns", "latency_lower_quartile", "latency_upper_quartile", "throughput_cycles",
    "throughput_ns", "throughput_lower_quartile", "throughput_upper_quartile", "harness_latency_cycles", "harness_throughput_cycles",
    "cycles_per_ns", "value"};

// Those fields, empty but for the ones given.
QStringList Later(std::initializer_list<std::pair<const char*, QString>> given = {})
{
    // Starts with one blank per column, so the given names may come in any order. Each must be
    // spelt exactly as in LaterFields: indexOf gives -1 for an unknown name, which is no valid
    // index.
    QStringList fields(LaterFields.size());
    for (const auto& [name, value] : given)
        fields[LaterFields.indexOf(QLatin1String(name))] = value;
    return fields;
}

QString Count(std::uint64_t n) { return QString::number(n); }

// A context value as text: a list or an object as compact JSON, null as nothing.
QString ContextValue(const QJsonValue& value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    // JSON numbers answer to isDouble even when whole, so a CPU count of 8 comes through here and
    // prints as 8. Of the context's values, strings and null are left for toString, which gives an
    // empty text for null.
    if (value.isDouble())
        return Number(value.toDouble());
    return value.toString();
}

} // namespace

QString CsvRow(const QStringList& fields) { return Row(fields); }

QByteArray CsvReport(const RunRecord& record)
{
    // The header fixes the layout: 15 general fields, then 12, 3 and 28 more, 58 in all. A row
    // with another number of cells would shift its values under the wrong names.
    QString text = Row(QStringList{"kind", "round", "name", "candidate", "type", "reference", "precision", "rounding", "steps", "score",
        "seconds", "cpu_seconds", "real_time_ns", "cpu_time_ns", "outcome"} + ValidationFields + OriginFields + LaterFields);
    const QStringList noValidation(ValidationFields.size());
    const std::vector<CandidateSummary> summaries = Summarise(record.runs);
    // Finds a run's summary by candidate and by RunName's text, so that runs under settings which
    // that name tells apart do not share a ratio. Each round of a candidate repeats the same
    // ratio; without one the cell stays blank.
    const auto ratioOf = [&](const BenchmarkResult& r) {
        for (const CandidateSummary& s : summaries)
            if (s.candidate == r.candidate && RunName(s.candidate, s.setting) == RunName(r.candidate, r.setting) && s.ratioToReference)
                return Number(*s.ratioToReference);
        return QString();
    };
    for (const RoundResult& round : record.runs) {
        const BenchmarkResult& r = round.result;
        // Rounds count from 0 in the record and from 1 in the report. The last {} is the outcome,
        // which stays blank for a run that finished.
        text += Row(QStringList{"benchmark", QString::number(round.round + 1), RunName(r.candidate, r.setting), r.candidate, TypeText(r.type),
            r.reference ? "true" : "false", r.setting.precision, r.setting.rounding, QString::number(r.steps), Number(r.score),
            Number(r.seconds), Number(r.cpuSeconds), Number(NsPerStep(r.seconds, r.steps)), Number(NsPerStep(r.cpuSeconds, r.steps)), {}}
            + noValidation + Origin(record, r.candidate) + Later({{"ratio_to_reference", ratioOf(r)}}));
    }
    for (const RoundFailedRun& failed : record.failedRuns) {
        const FailedBenchmarkRun& r = failed.run;
        // Five known fields and nine blanks lead up to outcome, the fifteenth column. The
        // candidate stands in for the run name too.
        text += Row(QStringList{"benchmark", QString::number(failed.round + 1), r.candidate, r.candidate, TypeText(r.type)} + QStringList(9)
            + QStringList{"Error"} + noValidation + Origin(record, r.candidate) + Later({{"error", r.why}}));
    }
    // The suites first, then the wide checks.
    for (const RoundValidation& rv : record.validations) {
        const ValidationResult& v = rv.result;
        if (v.mode != ValidationMode::Suite)
            continue;
        const QString candidate = Text(v.candidate);
        // The general fields end at the outcome. The count of values already opens the validation
        // block, and the code below appends the other 11 fields of it.
        QStringList fields{"validation", QString::number(rv.round + 1), RunName(candidate, v.settingNames), candidate, TypeText(v.type), "false",
            v.settingNames.precision, v.settingNames.rounding, {}, {}, Number(v.seconds), {}, {}, {}, OutcomeWord(v.outcome == Outcome::Passed),
            QString::number(v.valuesChecked)};
        // Both branches append seven fields, from check to by_design. A missing passed_before
        // stays blank, which keeps it apart from a count of 0.
        if (const auto& d = v.failure)
            fields << Text(d->check) << Text(d->inputBits) << Text(d->input) << Text(d->expected) << Text(d->got)
                   << (d->passedBefore ? QString::number(*d->passedBefore) : QString()) << (d->byDesign ? "true" : "false");
        else
            fields << QString() << QString() << QString() << QString() << QString() << QString() << "false";
        const QString reason = v.failure && v.failure->byDesign ? Text(*v.failure->byDesign) : QString();
        // The four blanks cover disagreements to stopped_at_maximum, which a suite does not fill.
        // Since + binds tighter than <<, the origin and later fields are joined first and then
        // appended as one list.
        text += Row(fields << QString() << QString() << QString() << QString() << Origin(record, candidate)
            + Later({{"by_design_reason", reason}}));
    }
    // A wide check's row with its counts, then a row for each of its first disagreements.
    for (const RoundValidation& rv : record.validations) {
        const ValidationResult& r = rv.result;
        if (r.mode == ValidationMode::Suite)
            continue;
        const WideRunInfo& w = r.wide;
        // Has to stand after the suite skip: the pointer is dereferenced directly, so the lookup
        // must find a mode for each result that gets here.
        const WideMode& mode = *WideModeOf(r);
        const QString candidate = Text(r.candidate);
        const SettingNames& setting = r.settingNames;
        // What the check covered, as one text: a range such as 0x00000000:0x000000FF, a seed such
        // as "seed 42", or else the file. Only the digits are upper-cased, so the prefix keeps its
        // small x.
        const QString where = mode.place == WidePlace::Range
            ? QStringLiteral("0x%1:0x%2").arg(QString::number(w.first, 16).toUpper(), 8, u'0').arg(QString::number(w.last, 16).toUpper(), 8, u'0')
            : mode.place == WidePlace::Seed ? "seed " + QString::number(w.seed) : Text(w.file);
        // The 13 fields between kind and outcome, shared by the check's own row and the rows of
        // its disagreements.
        const QStringList lead{QString::number(rv.round + 1), RunName(candidate, setting), candidate, TypeText(r.type), "false",
            setting.precision, setting.rounding, {}, {}, {}, {}, {}, {}};
        QStringList timed = lead;
        // Index 9 of this list is seconds. Only the check's own row uses the copy, so summing the
        // column does not count the check again for each disagreement.
        timed[9] = Number(r.seconds);
        const bool sample = mode.where == WideWhere::Input;
        text += Row(QStringList{QString::fromUtf8(mode.name.data(), static_cast<qsizetype>(mode.name.size()))} + timed
            + QStringList{OutcomeWord(r.outcome == Outcome::Passed), QString::number(r.valuesChecked), {}, {}, {}, {}, {},
                {}, "false", QString::number(r.disagreements), where, {}, r.stoppedAtMaximum ? "true" : "false"}
            + Origin(record, candidate)
            + Later({{"refused", Count(r.refused)}, {"refusals_by_design", Count(r.refusalsByDesign)},
                {"answered_by_contract", Count(r.answeredByContract)}, {"fault_paths_confirmed", Count(r.faultPathsConfirmed)},
                {"threads", Count(w.threads)}, {"max_disagreements", Count(w.maxDisagreements)},
                {"sample_size", sample ? Count(w.sampleSize) : QString()}, {"edge_values", sample ? Count(w.edgeValues) : QString()},
                {"error", Text(r.error)}, {"refusals", QLatin1StringView(RefusalJudgingName(w.refusals))}}));
        // A check with three kept disagreements gives four rows. Each repeats the candidate,
        // setting and coverage, so it can be read alone. The position goes to line or to index,
        // depending on the mode.
        for (const Diagnosis& d : r.first)
            text += Row(QStringList{"disagreement"} + lead
                + QStringList{OutcomeWord(false), {}, {}, Text(d.inputBits), Text(d.input), Text(d.expected), Text(d.got), {}, "false", {}, where,
                    mode.where == WideWhere::Line ? QString::number(d.where) : QString(), {}}
                + Origin(record, candidate) + Later({{"index", sample ? Count(d.where) : QString()}}));
    }
    // Two fields and twelve blanks lead up to the outcome. The got column shows the result, or the
    // error text when there is no result.
    for (const DevelopRecord& d : record.develops)
        text += Row(QStringList{"develop", QString::number(d.round + 1)} + QStringList(12) + QStringList{d.error.empty() ? "Passed" : "Error",
            {}, {}, {}, Text(d.input), {}, d.result ? QString::number(*d.result) : Text(d.error), {}, {}, {}, {}, {}, {}}
            + QStringList(OriginFields.size()) + Later());
    // A --timing row per candidate and class; its seed in where.
    for (const TimingRecord& timing : record.timings) {
        const TimingResult& r = timing.result;
        const QString candidate = Text(r.candidate);
        QStringList validation = noValidation;
        validation[ValidationFields.indexOf(QLatin1String("where"))] = "seed " + QString::number(r.clock.seed);
        // The round is a fixed 1, and the seven blanks run from steps to outcome.
        for (const ClassTiming& c : r.classes)
            text += Row(QStringList{"timing", "1", RunName(candidate, timing.setting), candidate, TypeText(r.type), "false",
                timing.setting.precision, timing.setting.rounding} + QStringList(7) + validation + Origin(record, candidate)
                + Later({{"class", QString::fromUtf8(TimingClassRowOf(c.timingClass).name.data())},
                    {"invalid_masked", c.invalidMasked ? "true" : "false"}, {"calls", Count(c.calls)},
                    {"latency_cycles", Number(c.latency.cycles)}, {"latency_ns", Number(c.latency.ns)},
                    {"latency_lower_quartile", Number(c.latency.spread.lowerQuartile)}, {"latency_upper_quartile", Number(c.latency.spread.upperQuartile)},
                    {"throughput_cycles", Number(c.throughput.cycles)}, {"throughput_ns", Number(c.throughput.ns)},
                    {"throughput_lower_quartile", Number(c.throughput.spread.lowerQuartile)}, {"throughput_upper_quartile", Number(c.throughput.spread.upperQuartile)},
                    {"harness_latency_cycles", Number(r.harness.latencyCycles)}, {"harness_throughput_cycles", Number(r.harness.throughputCycles)},
                    {"cycles_per_ns", Number(r.clock.cyclesPerNs)}}));
    }
    // The context, a row per key of the JSON's, and the statistics' warnings.
    const QJsonObject context = ContextObject(record.context);
    // Kind, the 13 fields after it and the outcome, then the next two blocks; Later completes the
    // row. In this list index 0 is kind and index 2 is name.
    const QStringList blank(1 + 13 + 1 + ValidationFields.size() + OriginFields.size());
    // QJsonObject keeps its keys sorted, so these rows come in key order, whatever order
    // ContextObject lists them in.
    for (auto key = context.begin(); key != context.end(); ++key) {
        QStringList fields = blank;
        fields[0] = "context";
        fields[2] = key.key();
        text += Row(fields + Later({{"value", ContextValue(key.value())}}));
    }
    for (const QString& warning : RunWarnings(summaries)) {
        QStringList fields = blank;
        fields[0] = "warning";
        text += Row(fields + Later({{"value", warning}}));
    }
    return text.toUtf8();
}

} // namespace trunc32
