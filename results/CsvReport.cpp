#include "results/CsvReport.h"

#include <QStringList>

#include "report/ReportLines.h"
#include "report/SettingNames.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

namespace {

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

QString Number(double value) { return QString::number(value, 'g', 10); }


// The fields after the benchmark's: what a validation checked and, on a failure, why.
const QStringList ValidationFields{"values_checked", "check", "input_bits", "input", "expected", "got", "passed_before", "by_design",
    "disagreements", "where", "line", "stopped_at_maximum"};

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The last three fields: a loaded routine's file, symbol and contract; empty for a built-in.
const QStringList OriginFields{"file", "symbol", "contract"};

QStringList Origin(const RunRecord& record, const QString& candidate)
{
    if (const RoutineOrigin* origin = record.OriginOf(candidate))
        return {Text(origin->file), Text(origin->symbol), Text(origin->contract)};
    return QStringList(OriginFields.size());
}

} // namespace

QString CsvRow(const QStringList& fields) { return Row(fields); }

QByteArray CsvReport(const RunRecord& record)
{
    QString text = Row(QStringList{"kind", "round", "name", "candidate", "type", "reference", "precision", "rounding", "steps", "score",
        "seconds", "cpu_seconds", "real_time_ns", "cpu_time_ns", "outcome"} + ValidationFields + OriginFields);
    const QStringList noValidation(ValidationFields.size());
    for (const RoundResult& round : record.runs) {
        const BenchmarkResult& r = round.result;
        text += Row(QStringList{"benchmark", QString::number(round.round + 1), RunName(r.candidate, r.setting), r.candidate, TypeText(r.type),
            r.reference ? "true" : "false", r.setting.precision, r.setting.rounding, QString::number(r.steps), Number(r.score),
            Number(r.seconds), Number(r.cpuSeconds), Number(NsPerStep(r.seconds, r.steps)), Number(NsPerStep(r.cpuSeconds, r.steps)), {}}
            + noValidation + Origin(record, r.candidate));
    }
    // The suites first, then the wide checks.
    for (const RoundValidation& rv : record.validations) {
        const ValidationResult& v = rv.result;
        if (v.mode != ValidationMode::Suite)
            continue;
        const QString candidate = Text(v.candidate);
        QStringList fields{"validation", QString::number(rv.round + 1), RunName(candidate, v.settingNames), candidate, TypeText(v.type), "false",
            v.settingNames.precision, v.settingNames.rounding, {}, {}, {}, {}, {}, {}, OutcomeWord(v.outcome == Outcome::Passed),
            QString::number(v.valuesChecked)};
        if (const auto& d = v.failure)
            fields << Text(d->check) << Text(d->inputBits) << Text(d->input) << Text(d->expected) << Text(d->got)
                   << (d->passedBefore ? QString::number(*d->passedBefore) : QString()) << (d->byDesign ? "true" : "false");
        else
            fields << QString() << QString() << QString() << QString() << QString() << QString() << "false";
        text += Row(fields << QString() << QString() << QString() << QString() << Origin(record, candidate));
    }
    // A wide check's row with its counts, then a row for each of its first disagreements.
    for (const RoundValidation& rv : record.validations) {
        const ValidationResult& r = rv.result;
        if (r.mode == ValidationMode::Suite)
            continue;
        const WideRunInfo& w = r.wide;
        const WideMode& mode = *WideModeOf(r);
        const QString candidate = Text(r.candidate);
        const SettingNames& setting = r.settingNames;
        const QString where = mode.place == WidePlace::Range
            ? QStringLiteral("0x%1:0x%2").arg(QString::number(w.first, 16).toUpper(), 8, u'0').arg(QString::number(w.last, 16).toUpper(), 8, u'0')
            : mode.place == WidePlace::Seed ? "seed " + QString::number(w.seed) : Text(w.file);
        const QStringList lead{QString::number(rv.round + 1), RunName(candidate, setting), candidate, TypeText(r.type), "false",
            setting.precision, setting.rounding, {}, {}, {}, {}, {}, {}};
        text += Row(QStringList{QString::fromUtf8(mode.name.data(), static_cast<qsizetype>(mode.name.size()))} + lead
            + QStringList{OutcomeWord(r.outcome == Outcome::Passed), QString::number(r.valuesChecked), {}, {}, {}, {}, {},
                {}, "false", QString::number(r.disagreements), where, {}, r.stoppedAtMaximum ? "true" : "false"}
            + Origin(record, candidate));
        for (const Diagnosis& d : r.first)
            text += Row(QStringList{"disagreement"} + lead
                + QStringList{OutcomeWord(false), {}, {}, Text(d.inputBits), Text(d.input), Text(d.expected), Text(d.got), {}, "false", {}, where,
                    mode.where == WideWhere::Line ? QString::number(d.where) : QString(), {}}
                + Origin(record, candidate));
    }
    for (const DevelopRecord& d : record.develops)
        text += Row(QStringList{"develop", QString::number(d.round + 1)} + QStringList(12) + QStringList{d.error.empty() ? "Passed" : "Error",
            {}, {}, {}, Text(d.input), {}, d.result ? QString::number(*d.result) : Text(d.error), {}, {}, {}, {}, {}, {}}
            + QStringList(OriginFields.size()));
    return text.toUtf8();
}

} // namespace trunc32
