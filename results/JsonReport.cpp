#include "results/JsonReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace trunc32 {

namespace {

QString TypeName(InputType type) { return QString::fromLatin1(WordOf(type).data(), static_cast<qsizetype>(WordOf(type).size())); }

QJsonObject ContextObject(const RunContext& c)
{
    QJsonArray caches;
    for (const CacheInfo& cache : c.caches)
        caches.append(QJsonObject{{"type", cache.type}, {"level", cache.level}, {"size", double(cache.size)}, {"num_sharing", cache.numSharing}});
    return {
        {"date", c.date},
        {"host_name", c.hostName},
        {"executable", c.executable},
        {"num_cpus", c.numCpus},
        {"mhz_per_cpu", qRound(c.processor.mhz)},
        {"caches", caches},
        {"load_avg", QJsonArray{c.loadAverage[0], c.loadAverage[1], c.loadAverage[2]}},
        {"library_build_type", c.buildType.compare("Debug", Qt::CaseInsensitive) == 0 ? "debug" : "release"},
        {"cpu_model", c.processor.model},
        {"cpu_family", c.processor.family},
        {"cpu_model_number", c.processor.model_number},
        {"cpu_stepping", c.processor.stepping},
        {"microcode", c.processor.microcode},
        {"pinned_cpu", c.pinnedCpu ? QJsonValue(*c.pinnedCpu) : QJsonValue()},
        {"kernel", c.kernel},
        {"compiler", c.compiler},
        {"build_type", c.buildType},
        {"tool_version", c.version},
        {"precision", c.setting.precision},
        {"rounding", c.setting.rounding},
        {"pauses", c.pauses},
    };
}

// What every entry of one candidate carries beside Google Benchmark's fields.
QJsonObject Entry(const CandidateSummary& s, const QString& name, const char* runType, int index)
{
    QJsonObject entry{
        {"name", name},
        {"run_name", RunName(s.candidate, s.setting)},
        {"run_type", runType},
        {"repetitions", static_cast<int>(s.runs.size())},
        {"repetition_index", index},
        {"threads", 1},
        {"time_unit", "ns"},
        {"candidate", s.candidate},
        {"type", TypeName(s.type)},
        {"precision", s.setting.precision},
        {"rounding", s.setting.rounding},
        {"reference", s.reference},
    };
    return entry;
}

// One candidate under one setting; a failure with its diagnosis.
QJsonObject ValidationObject(const ValidationResult& v)
{
    QJsonObject object{{"candidate", v.candidate}, {"type", TypeName(v.type)}, {"precision", v.setting.precision},
        {"rounding", v.setting.rounding}, {"outcome", v.outcome}, {"values_checked", static_cast<qint64>(v.valuesChecked)}};
    if (const auto& d = v.failure) {
        const auto text = [](const std::string& s) { return QString::fromStdString(s); };
        object["check"] = text(d->check);
        object["input_bits"] = text(d->inputBits);
        object["input"] = text(d->input);
        object["expected"] = text(d->expected);
        object["got"] = text(d->got);
        object["passed_before"] = d->passedBefore ? QJsonValue(static_cast<qint64>(*d->passedBefore)) : QJsonValue();
        object["by_design"] = d->byDesign ? QJsonValue(text(*d->byDesign)) : QJsonValue(false);
    }
    return object;
}

} // namespace

QByteArray JsonReport(const RunRecord& record)
{
    QJsonArray benchmarks;
    for (const CandidateSummary& s : Summarise(record.runs)) {
        const QString runName = RunName(s.candidate, s.setting);
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const BenchmarkResult& run = s.runs[i];
            QJsonObject entry = Entry(s, runName, "iteration", static_cast<int>(i));
            entry["iterations"] = double(run.steps);
            entry["real_time"] = NsPerStep(run.seconds, run.steps);
            entry["cpu_time"] = NsPerStep(run.cpuSeconds, run.steps);
            entry["score"] = run.score;
            entry["seconds"] = run.seconds;
            if (s.runs.size() == 1 && s.ratioToReference)
                entry["ratio_to_reference"] = *s.ratioToReference;
            benchmarks.append(entry);
        }
        if (s.runs.size() < 2)
            continue;
        struct Aggregate {
            const char* name;
            double Spread::*field;
        };
        for (const Aggregate a : {Aggregate{"mean", &Spread::mean}, {"median", &Spread::median}, {"stddev", &Spread::stddev}, {"cv", &Spread::cv}}) {
            QJsonObject entry = Entry(s, runName + u'_' + QLatin1String(a.name), "aggregate", 0);
            entry.remove("repetition_index");
            entry["aggregate_name"] = a.name;
            entry["aggregate_unit"] = a.field == &Spread::cv ? "percentage" : "time";
            entry["iterations"] = static_cast<int>(s.runs.size());
            entry["real_time"] = s.nsPerStep.*a.field;
            entry["cpu_time"] = s.cpuNsPerStep.*a.field;
            entry["score"] = s.score.*a.field;
            if (a.field == &Spread::median && s.ratioToReference)
                entry["ratio_to_reference"] = *s.ratioToReference;
            benchmarks.append(entry);
        }
    }
    QJsonArray validations;
    for (const ValidationResult& v : record.validations)
        validations.append(ValidationObject(v));
    const QJsonObject root{{"context", ContextObject(record.context)}, {"benchmarks", benchmarks}, {"validations", validations}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace trunc32
