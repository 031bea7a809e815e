/*
 * Builds the JSON document for one run record, and the context object that the CSV report shares.
 * JsonReport turns the runs into summaries and writes their entries, then adds the other parts of
 * the record as arrays of their own. Objects are made in layers: a shared builder fills the common
 * keys and the routine's origin, and its caller adds what that kind needs. Wide checks are also
 * kept as a list of pointers in array order, by which WithShards matches each JSON object to its
 * record. QJsonObject sorts its keys, so the order of assignments does not show in the output.
 */
#include "results/JsonReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "report/ReportLines.h"
#include "report/SettingNames.h"
#include "results/ShardRun.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

QJsonObject ContextObject(const RunContext& c)
{
    QJsonArray caches;
    // The size goes in as a double, which holds whole numbers exactly up to 2^53.
    for (const CacheInfo& cache : c.caches)
        caches.append(QJsonObject{{"type", cache.type}, {"level", cache.level}, {"size", double(cache.size)}, {"num_sharing", cache.numSharing}});
    // library_build_type has two values: debug for the build type Debug in any letter case, and
    // release for the rest, so RelWithDebInfo counts as release; build_type keeps the text itself.
    // pinned_cpu is null rather than absent when no CPU was pinned. The clock rate is rounded to
    // whole MHz.
    return {
        {"date", c.date},
        {"host_name", c.hostName},
        {"executable", c.executable},
        {"num_cpus", c.numCpus},
        {"mhz_per_cpu", qRound(c.processor.mhz)},
        {"caches", caches},
        {"load_avg", QJsonArray{c.loadAverage[0], c.loadAverage[1], c.loadAverage[2]}},
        {"library_build_type", c.buildType.compare("Debug", Qt::CaseInsensitive) == 0 ? "debug" : "release"},
        {"cpu_vendor", QString::fromStdString(c.processor.vendor)},
        {"cpu_model", QString::fromStdString(c.processor.model)},
        {"cpu_family", c.processor.family},
        {"cpu_model_number", c.processor.model_number},
        {"cpu_stepping", c.processor.stepping},
        {"microcode", QString::fromStdString(c.processor.microcode)},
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

namespace {

// A loaded routine's file, symbol and contract, in every entry of it; a built-in has none. Its
// file's bytes that are not UTF-8 show as U+FFFD.
void AddOrigin(QJsonObject& entry, const RunRecord& record, const QString& candidate)
{
    // A null origin leaves the entry without a routine key. code_hash is also left out when empty,
    // so readers cannot count on either.
    if (const RoutineOrigin* origin = record.OriginOf(candidate)) {
        QJsonObject routine{{"file", Text(origin->file)}, {"symbol", Text(origin->symbol)}, {"contract", Text(origin->contract)}};
        if (!origin->codeHash.empty())
            routine["code_hash"] = Text(origin->codeHash);
        entry["routine"] = routine;
    }
}

// What every entry of one candidate carries beside Google Benchmark's fields.
QJsonObject Entry(const RunRecord& record, const CandidateSummary& s, const QString& name, const char* runType, int index)
{
    // run_name is built from candidate and setting alone, while name may carry an aggregate's
    // suffix. repetitions is the number of runs in the summary, so it is the same in each entry
    // made from that summary.
    QJsonObject entry{
        {"name", name},
        {"run_name", RunName(s.candidate, s.setting)},
        {"run_type", runType},
        {"repetitions", static_cast<int>(s.runs.size())},
        {"repetition_index", index},
        {"threads", 1},
        {"time_unit", "ns"},
        {"candidate", s.candidate},
        {"type", TypeText(s.type)},
        {"precision", s.setting.precision},
        {"rounding", s.setting.rounding},
        {"reference", s.reference},
    };
    AddOrigin(entry, record, s.candidate);
    return entry;
}

// What every validation carries, whatever its mode.
QJsonObject ValidationObject(const RunRecord& record, const RoundValidation& rv)
{
    const ValidationResult& v = rv.result;
    // The mode text matters beyond the report: WithShards reads it back and takes an object whose
    // mode is "suite" as one that has no wide record.
    QJsonObject object{{"mode", Text(ModeName(v))}, {"round", rv.round + 1}, {"candidate", Text(v.candidate)},
        {"type", TypeText(v.type)}, {"precision", v.settingNames.precision}, {"rounding", v.settingNames.rounding},
        {"outcome", OutcomeWord(v.outcome == Outcome::Passed)}, {"values_checked", static_cast<qint64>(v.valuesChecked)},
        {"seconds", v.seconds}};
    AddOrigin(object, record, Text(v.candidate));
    return object;
}

// One candidate's suite under one setting; a failure with its diagnosis.
QJsonObject SuiteObject(const RunRecord& record, const RoundValidation& rv)
{
    QJsonObject object = ValidationObject(record, rv);
    // A suite without a failure gets none of these keys. passed_before is null when it is not
    // known, which keeps it apart from 0. by_design is either the reason as text or false, so a
    // reader has to look at its type.
    if (const auto& d = rv.result.failure) {
        object["check"] = Text(d->check);
        object["input_bits"] = Text(d->inputBits);
        object["input"] = Text(d->input);
        object["expected"] = Text(d->expected);
        object["got"] = Text(d->got);
        object["passed_before"] = d->passedBefore ? QJsonValue(static_cast<qint64>(*d->passedBefore)) : QJsonValue();
        object["by_design"] = d->byDesign ? QJsonValue(Text(*d->byDesign)) : QJsonValue(false);
    }
    return object;
}

// Pads to at least eight digits and upper-cases only those: 255 becomes 0x000000FF. A value above
// 32 bits would keep its extra digits rather than be cut.
QString Hex32(std::uint64_t bits) { return QStringLiteral("0x%1").arg(QString::number(bits, 16).toUpper(), 8, u'0'); }

// A wide check of one candidate under one setting, with its first disagreements.
QJsonObject WideObject(const RunRecord& record, const RoundValidation& rv)
{
    const ValidationResult& r = rv.result;
    const WideRunInfo& w = r.wide;
    // Only for results whose mode is not Suite, since the pointer is dereferenced directly;
    // JsonReport tests the mode before it calls.
    const WideMode& mode = *WideModeOf(r);
    QJsonObject object = ValidationObject(record, rv);
    // QJsonValue holds whole numbers as qint64, so the 64-bit counts are cast to that type.
    object["refused"] = static_cast<qint64>(r.refused);
    object["refusals_by_design"] = static_cast<qint64>(r.refusalsByDesign);
    object["disagreements"] = static_cast<qint64>(r.disagreements);
    object["threads"] = static_cast<int>(w.threads);
    object["max_disagreements"] = static_cast<qint64>(w.maxDisagreements);
    object["refusals"] = QLatin1StringView(RefusalJudgingName(w.refusals));
    object["stopped_at_maximum"] = r.stoppedAtMaximum;
    object["answered_by_contract"] = static_cast<qint64>(r.answeredByContract);
    object["fault_paths_confirmed"] = static_cast<qint64>(r.faultPathsConfirmed);
    // What the check ran over decides the keys, so a reader finds one of range, seed or file and
    // must ask which.
    switch (mode.place) {
    case WidePlace::Range: object["range"] = QJsonObject{{"first", Hex32(w.first)}, {"last", Hex32(w.last)}}; break;
    // As text: a seed from the clock has more digits than a JSON reader's double keeps.
    case WidePlace::Seed:
        object["seed"] = QString::number(w.seed);
        object["sample_size"] = static_cast<qint64>(w.sampleSize);
        object["edge_values"] = static_cast<qint64>(w.edgeValues);
        break;
    case WidePlace::File:
        object["file"] = Text(w.file);
        // Left out when the record holds no digest, instead of being written as an empty text.
        if (!w.fileDigest.empty())
            object["file_digest"] = Text(w.fileDigest);
        break;
    }
    // The array is written even when empty, so a check without disagreements shows [] here.
    // d.where is one number with two readings, a line or an index, and the mode picks the key; for
    // a mode that is neither, no position is written.
    QJsonArray first;
    for (const Diagnosis& d : r.first) {
        QJsonObject entry{{"input_bits", Text(d.inputBits)}, {"input", Text(d.input)}, {"expected", Text(d.expected)}, {"got", Text(d.got)}};
        if (mode.where == WideWhere::Line)
            entry["line"] = static_cast<qint64>(d.where);
        if (mode.where == WideWhere::Input)
            entry["index"] = static_cast<qint64>(d.where);
        first.append(entry);
    }
    object["first_disagreements"] = first;
    if (!r.error.empty())
        object["error"] = Text(r.error);
    // Only for a check put together from shards. The check's own seconds are repeated here as the
    // longest shard's time, beside the sum over the shards, and stopped_at_maximum_in lists the
    // numbers of the shards that reached their limit.
    if (const std::optional<MergedShards>& merged = rv.merged) {
        QJsonArray stopped;
        for (const std::uint64_t shard : merged->stoppedAtMaximum)
            stopped.append(static_cast<qint64>(shard));
        object["merged"] = QJsonObject{{"run", merged->run}, {"shards", static_cast<qint64>(merged->shards)},
            {"stopped_at_maximum_in", stopped}, {"seconds_summed", merged->secondsSummed}, {"seconds_longest", r.seconds}};
    }
    return object;
}

// The shards' wide checks, each told which shard of which run it is.
QJsonArray WithShards(const QJsonArray& validations, const std::vector<const RoundValidation*>& wide)
{
    // wide must hold the records of the non-suite validations in the order they have in the array.
    // A count of 0 means a check was not sharded; if that holds for all of them, the array goes
    // back unchanged and no run identifier is made.
    std::uint64_t shards = 0;
    for (const RoundValidation* v : wide)
        shards = std::max(shards, v->result.wide.shards);
    if (shards == 0)
        return validations;
    // Taken from the array before a shard object is added to it, so the marks themselves do not
    // enter into the identifier.
    const QString run = RunIdentifier(validations, shards);
    QJsonArray marked;
    // i walks all validations, w only the wide ones: with a suite followed by checks A and B, i =
    // 1 pairs with wide[0] and i = 2 with wide[1]. w moves on at each non-suite object, even one
    // that is not sharded itself, or the later pairs would slip by one. toObject gives a copy,
    // hence the new array.
    for (qsizetype i = 0, w = 0; i < validations.size(); ++i) {
        QJsonObject object = validations[i].toObject();
        if (object["mode"].toString() != QLatin1String("suite")) {
            const WideRunInfo& info = wide[static_cast<std::size_t>(w++)]->result.wide;
            if (info.shards != 0)
                object["shard"] = QJsonObject{{"index", static_cast<qint64>(info.shard)}, {"count", static_cast<qint64>(info.shards)},
                    {"run", run}, {"first_input", static_cast<qint64>(info.shardFirst)}, {"last_input", static_cast<qint64>(info.shardLast)}};
        }
        marked.append(object);
    }
    return marked;
}

// A kernel run that ended in an error, as Google Benchmark marks one.
QJsonObject FailedRunObject(const RunRecord& record, const RoundFailedRun& failed)
{
    const FailedBenchmarkRun& run = failed.run;
    // There are no times to give, so the entry has a round and a message instead. Both names are
    // the bare candidate, without the setting that RunName would add.
    QJsonObject entry{{"name", run.candidate}, {"run_name", run.candidate}, {"run_type", "iteration"}, {"round", failed.round + 1},
        {"candidate", run.candidate}, {"type", TypeText(run.type)}, {"error_occurred", true}, {"error_message", run.why}};
    AddOrigin(entry, record, run.candidate);
    return entry;
}

QJsonObject DevelopObject(const DevelopRecord& d)
{
    // result is always there, null when the input gave none; error appears only when it has text.
    QJsonObject object{{"round", d.round + 1}, {"input", Text(d.input)}, {"result", d.result ? QJsonValue(*d.result) : QJsonValue()}};
    if (!d.error.empty())
        object["error"] = Text(d.error);
    return object;
}

QJsonObject ProbeObject(const ProbeRecord& p)
{
    // agrees is the record's disagrees turned round. flags is null when the record has none, which
    // differs from an empty text.
    return {{"round", p.round + 1}, {"type", TypeText(p.type)}, {"candidate", Text(p.candidate)}, {"contract", Text(p.contract)},
        {"precision", p.setting.precision}, {"rounding", p.setting.rounding}, {"input", Text(p.input)}, {"bits", Text(p.inputBits)},
        {"expected", Text(p.expected)}, {"result", Text(p.got)}, {"flags", p.flags ? QJsonValue(Text(*p.flags)) : QJsonValue()},
        {"verdict", Text(p.verdict)}, {"agrees", !p.disagrees}};
}

QJsonObject SpreadObject(const Quartiles& q)
{
    return {{"min", q.min}, {"q1", q.lowerQuartile}, {"median", q.median}, {"q3", q.upperQuartile}, {"max", q.max}};
}

// One candidate's --timing figures, a class a member of its classes.
QJsonObject TimingObject(const RunRecord& record, const TimingRecord& timing)
{
    const TimingResult& r = timing.result;
    QJsonArray classes;
    // The name and description come from the class's table row, the figures from the measurement.
    // Each class carries its full five-number spreads, of which the CSV keeps only the quartiles.
    for (const ClassTiming& c : r.classes) {
        const TimingClassRow& row = TimingClassRowOf(c.timingClass);
        classes.append(QJsonObject{{"class", Text(row.name)}, {"description", Text(row.description)}, {"invalid_masked", c.invalidMasked},
            {"calls", static_cast<qint64>(c.calls)}, {"latency_cycles", c.latency.cycles}, {"latency_ns", c.latency.ns},
            {"latency_spread", SpreadObject(c.latency.spread)}, {"throughput_cycles", c.throughput.cycles},
            {"throughput_ns", c.throughput.ns}, {"throughput_spread", SpreadObject(c.throughput.spread)}});
    }
    // The seed is written as text here too, so that a reader that uses doubles does not round it.
    QJsonObject object{{"candidate", Text(r.candidate)}, {"type", TypeText(r.type)}, {"precision", timing.setting.precision},
        {"rounding", timing.setting.rounding}, {"seed", QString::number(r.clock.seed)}, {"repetitions", r.clock.repetitions},
        {"cycles_per_ns", r.clock.cyclesPerNs}, {"counter_ticks_per_ns", r.clock.ticksPerNs},
        {"harness_latency_cycles", r.harness.latencyCycles}, {"harness_throughput_cycles", r.harness.throughputCycles},
        {"classes", classes}};
    AddOrigin(object, record, Text(r.candidate));
    return object;
}

} // namespace

QByteArray JsonReport(const RunRecord& record)
{
    QJsonArray benchmarks;
    // Entries follow the order of the summaries, while the CSV lists the same runs in the order of
    // the record.
    const std::vector<CandidateSummary> summaries = Summarise(record.runs);
    for (const CandidateSummary& s : summaries) {
        const QString runName = RunName(s.candidate, s.setting);
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const BenchmarkResult& run = s.runs[i];
            QJsonObject entry = Entry(record, s, runName, "iteration", static_cast<int>(i));
            entry["iterations"] = double(run.steps);
            entry["real_time"] = NsPerStep(run.seconds, run.steps);
            entry["cpu_time"] = NsPerStep(run.cpuSeconds, run.steps);
            entry["score"] = run.score;
            entry["seconds"] = run.seconds;
            // A single run has no median entry to carry the ratio, so the run itself does. With
            // more runs only the median has it, and the iterations go without.
            if (s.runs.size() == 1 && s.ratioToReference)
                entry["ratio_to_reference"] = *s.ratioToReference;
            benchmarks.append(entry);
        }
        // Aggregates need at least two runs. A candidate with three rounds gives three iterations
        // and four aggregates, seven entries in all.
        if (s.runs.size() < 2)
            continue;
        // Pairs a name with the Spread member that holds it, so that one loop reads the same
        // statistic from the wall time, the CPU time and the score.
        struct Aggregate {
            const char* name;
            double Spread::*field;
        };
        for (const Aggregate a : {Aggregate{"mean", &Spread::mean}, {"median", &Spread::median}, {"stddev", &Spread::stddev}, {"cv", &Spread::cv}}) {
            // run_name stays without the suffix, which ties the aggregate to its runs. The index 0
            // only fills Entry's parameter and is removed at once, since an aggregate belongs to
            // no single repetition.
            QJsonObject entry = Entry(record, s, runName + u'_' + QLatin1String(a.name), "aggregate", 0);
            entry.remove("repetition_index");
            entry["aggregate_name"] = a.name;
            entry["aggregate_unit"] = a.field == &Spread::cv ? "percentage" : "time";
            // Here this is the number of runs behind the aggregate; in an iteration entry it is
            // the number of steps.
            entry["iterations"] = static_cast<int>(s.runs.size());
            entry["real_time"] = s.nsPerStep.*a.field;
            entry["cpu_time"] = s.cpuNsPerStep.*a.field;
            entry["score"] = s.score.*a.field;
            if (a.field == &Spread::median && s.ratioToReference)
                entry["ratio_to_reference"] = *s.ratioToReference;
            benchmarks.append(entry);
        }
    }
    for (const RoundFailedRun& failed : record.failedRuns)
        benchmarks.append(FailedRunObject(record, failed));
    QJsonArray validations;
    // The suites first, then the wide checks.
    for (const RoundValidation& v : record.validations)
        if (v.result.mode == ValidationMode::Suite)
            validations.append(SuiteObject(record, v));
    // Points into record.validations, which stays unchanged during this call. The two appends in
    // the loop belong together: the nth pointer has to describe the nth non-suite object of the
    // array.
    std::vector<const RoundValidation*> wide;
    for (const RoundValidation& v : record.validations)
        if (v.result.mode != ValidationMode::Suite) {
            validations.append(WideObject(record, v));
            wide.push_back(&v);
        }
    // Has to wait until the array is complete, as the identifier is made from the whole of it and
    // the shard count is the largest among the wide checks.
    validations = WithShards(validations, wide);
    QJsonArray develops;
    for (const DevelopRecord& d : record.develops)
        develops.append(DevelopObject(d));
    QJsonArray probes;
    for (const ProbeRecord& p : record.probes)
        probes.append(ProbeObject(p));
    // A context that was read in is written as it stands; only when it is empty is one built from
    // the record's fields.
    QJsonObject root{{"context", record.contextAsRead.isEmpty() ? ContextObject(record.context) : record.contextAsRead},
        {"benchmarks", benchmarks}, {"validations", validations}, {"develop", develops}, {"probes", probes},
        {"warnings", QJsonArray::fromStringList(RunWarnings(summaries))}};
    // The key appears only when the record lists shard sources, and each source keeps its own
    // context beside the document's.
    if (!record.shards.empty()) {
        QJsonArray shards;
        for (const ShardSource& shard : record.shards)
            shards.append(QJsonObject{{"index", static_cast<qint64>(shard.index)}, {"file", Text(shard.file)}, {"context", shard.context}});
        root["shards"] = shards;
    }
    // Only a run that timed has them, so that every other document stays as it was.
    if (!record.timings.empty()) {
        QJsonArray timings;
        for (const TimingRecord& timing : record.timings)
            timings.append(TimingObject(record, timing));
        root["timings"] = timings;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace trunc32
