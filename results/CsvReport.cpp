#include "results/CsvReport.h"

#include <QStringList>

namespace trunc32 {

namespace {

QString Quoted(QString field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n'))
        return field;
    return u'"' + field.replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString TypeName(InputType type) { return QString::fromLatin1(WordOf(type).data(), static_cast<qsizetype>(WordOf(type).size())); }

QString Row(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(Quoted(field));
    return quoted.join(u',') + u'\n';
}

QString Number(double value) { return QString::number(value, 'g', 10); }

} // namespace

QByteArray CsvReport(const RunRecord& record)
{
    QString text = Row({"kind", "round", "name", "candidate", "type", "reference", "precision", "rounding", "steps", "score",
        "seconds", "cpu_seconds", "real_time_ns", "cpu_time_ns", "outcome"});
    for (const RoundResult& round : record.runs) {
        const BenchmarkResult& r = round.result;
        text += Row({"benchmark", QString::number(round.round + 1), RunName(r.candidate, r.setting), r.candidate, TypeName(r.type),
            r.reference ? "true" : "false", r.setting.precision, r.setting.rounding, QString::number(r.steps), Number(r.score),
            Number(r.seconds), Number(r.cpuSeconds), Number(NsPerStep(r.seconds, r.steps)), Number(NsPerStep(r.cpuSeconds, r.steps)), {}});
    }
    for (const ValidationResult& v : record.validations)
        text += Row({"validation", {}, RunName(v.candidate, v.setting), v.candidate, TypeName(v.type), "false", v.setting.precision,
            v.setting.rounding, {}, {}, {}, {}, {}, {}, v.outcome});
    return text.toUtf8();
}

} // namespace trunc32
