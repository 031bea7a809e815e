/*
 * Turns the bytes of a JSON document back into results. The root's shape is checked first; then
 * each validation is either counted as a suite or rebuilt by Reading::Wide, which also carries the
 * run identifier from check to check through its reference parameter. A failure leaves as an
 * Exception that begins with the document's name, so a caller gets a whole document or none.
 * ContextOf is a step apart: it takes a context object that was kept as read.
 */
#include "results/RunDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"
#include "report/SettingNames.h"
#include "validation/wide/WideModes.h"

namespace trunc32 {

namespace {

std::string Std(const QJsonValue& value) { return value.toString().toStdString(); }

// A missing key, or a value that is no whole number, gives 0, so an optional count needs no test
// before it is read.
std::uint64_t Count(const QJsonObject& object, const char* key) { return static_cast<std::uint64_t>(object[QLatin1String(key)].toInteger()); }

// "0x4F000000" as its value; 0 for another text.
std::uint64_t HexValue(const QString& text)
{
    // The digits after the prefix are read in base 16, so "0x10" gives 16. Text with no digits or
    // with a value over 64 bits clears ok and gives 0.
    bool ok = false;
    const std::uint64_t value = text.startsWith(QLatin1String("0x")) ? text.mid(2).toULongLong(&ok, 16) : 0;
    return ok ? value : 0;
}

// Holds the document's name by reference for its messages, so it must not outlive that string.
struct Reading {
    const std::string& name;

    [[noreturn]] void Fail(const std::string& why) const { throw Exception(ShownName(name) + ": " + why); }

    // Tests only that each key is there, not what type its value has. The mode is not asked for
    // here: without one, the lookup in Wide fails.
    void Require(const QJsonObject& check, std::initializer_list<const char*> keys) const
    {
        for (const char* key : keys)
            if (!check.contains(QLatin1String(key)))
                Fail("a wide check without " + std::string(key));
    }

    // Builds one result from one check. run is read and written: it is empty until the first check
    // with a shard sets it, and later ones are held against it.
    ValidationResult Wide(const QJsonObject& check, QString& run) const
    {
        Require(check, {"candidate", "type", "precision", "rounding", "values_checked", "refused", "refusals_by_design",
                           "disagreements", "threads", "max_disagreements", "stopped_at_maximum", "first_disagreements"});
        const QString modeName = check["mode"].toString();
        const auto mode = std::find_if(WideModes().begin(), WideModes().end(), [&](const WideMode& m) { return Latin1Is(m.name, modeName); });
        if (mode == WideModes().end())
            Fail("a check of an unknown mode '" + ShownBytes(modeName.toStdString()) + "'");
        ValidationResult r;
        r.mode = mode->mode;
        // A pointer into the WideModes() table, not a copy of the row.
        r.wide.mode = &*mode;
        r.candidate = Std(check["candidate"]);
        const auto type = std::find_if(InputTypes.begin(), InputTypes.end(), [&](InputType t) { return TypeText(t) == check["type"].toString(); });
        if (type == InputTypes.end())
            Fail("a check of an unknown type");
        r.type = *type;
        r.settingNames = {check["precision"].toString(), check["rounding"].toString()};
        // settingNames keeps the document's own words. The setting itself is the one of the twelve
        // whose two names both match; when none does, r.setting stays as it was constructed.
        for (const Setting& setting : TwelveSettings) {
            const SettingNames names = SettingNamesOf(setting);
            if (names.precision == r.settingNames.precision && names.rounding == r.settingNames.rounding)
                r.setting = setting;
        }
        r.valuesChecked = Count(check, "values_checked");
        r.seconds = check["seconds"].toDouble();
        r.refused = Count(check, "refused");
        // This count, like the fault paths, sample size and edge values below, is not among the
        // required keys, and reads as 0 when absent.
        r.answeredByContract = Count(check, "answered_by_contract");
        r.refusalsByDesign = Count(check, "refusals_by_design");
        r.faultPathsConfirmed = Count(check, "fault_paths_confirmed");
        r.disagreements = Count(check, "disagreements");
        r.stoppedAtMaximum = check["stopped_at_maximum"].toBool();
        r.error = Std(check["error"]);
        WideRunInfo& w = r.wide;
        w.threads = static_cast<unsigned>(Count(check, "threads"));
        w.maxDisagreements = Count(check, "max_disagreements");
        const QJsonObject range = check["range"].toObject();
        w.first = HexValue(range["first"].toString());
        w.last = HexValue(range["last"].toString());
        // The seed is read from text, which can carry all 64 unsigned bits; Count goes through a
        // signed integer and ends at 2^63 - 1.
        w.seed = check["seed"].toString().toULongLong();
        w.sampleSize = Count(check, "sample_size");
        w.edgeValues = Count(check, "edge_values");
        w.file = Std(check["file"]);
        w.fileDigest = Std(check["file_digest"]);
        for (const QJsonValue& value : check["first_disagreements"].toArray()) {
            const QJsonObject d = value.toObject();
            // What a disagreement's place means depends on the mode: a line number, an index, or
            // the input's bits as a number, where "0x4F000000" gives 1325400064. A merge sorts by
            // this value, so it must be of one kind within a check.
            const std::uint64_t where = mode->where == WideWhere::Line ? Count(d, "line")
                : mode->where == WideWhere::Input                      ? Count(d, "index")
                                                                       : HexValue(d["input_bits"].toString());
            Diagnosis diagnosis = DiagnosisAt(where, Std(d["input_bits"]), Std(d["input"]), Std(d["expected"]), Std(d["got"]));
            // The document gives type and setting once per check, so each diagnosis takes them
            // from the result.
            diagnosis.type = r.type;
            diagnosis.setting = r.setting;
            r.first.push_back(std::move(diagnosis));
        }
        // A check without a shard leaves these fields alone; MergeShards knows it by a shard count
        // of 0.
        if (check.contains("shard")) {
            const QJsonObject shard = check["shard"].toObject();
            w.shard = Count(shard, "index");
            w.shards = Count(shard, "count");
            w.shardFirst = Count(shard, "first_input");
            w.shardLast = Count(shard, "last_input");
            // Shards count from 1: of 4, index 4 passes while 0 and 5 fail. A missing index or
            // count reads as 0 and fails too.
            if (w.shard < 1 || w.shard > w.shards)
                Fail("a check of shard " + std::to_string(w.shard) + " of " + std::to_string(w.shards));
            const QString of = shard["run"].toString();
            if (!run.isEmpty() && of != run)
                Fail("holds checks of two runs, " + run.toStdString() + " and " + of.toStdString());
            run = of;
        }
        // Worked out from the filled result and not read from the document, so it has to come
        // last.
        r.outcome = WideOutcome(r);
        return r;
    }

    // Passes the length along because a string_view need not end in a null character.
    static bool Latin1Is(std::string_view word, const QString& text) { return text == QLatin1String(word.data(), static_cast<qsizetype>(word.size())); }
};

} // namespace

RunDocument ReadRunDocument(const std::string& name, const QByteArray& json)
{
    const Reading reading{name};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Bad JSON gives a null document, so this one test catches both a parse error and a document
    // whose top level is an array.
    if (!document.isObject())
        reading.Fail("not a JSON document of the runner (" + error.errorString().toStdString() + ')');
    const QJsonObject root = document.object();
    if (!root["context"].isObject() || !root["validations"].isArray())
        reading.Fail("not a document of the runner: no context or validations");
    RunDocument read;
    read.name = name;
    read.context = root["context"].toObject();
    // A missing array counts as empty.
    for (const char* key : {"benchmarks", "develop", "probes"})
        read.others += static_cast<std::size_t>(root[QLatin1String(key)].toArray().size());
    for (const QJsonValue& value : root["validations"].toArray()) {
        const QJsonObject check = value.toObject();
        if (check["mode"].toString() == QLatin1String("suite")) {
            ++read.others;
            continue;
        }
        // The document counts rounds from 1 and RoundValidation from 0: round 3 becomes 2, and a
        // check without one becomes 0.
        read.wide.push_back({static_cast<int>(check["round"].toInt(1)) - 1, reading.Wide(check, read.run)});
        const QJsonObject routine = check["routine"].toObject();
        const QString candidate = QString::fromStdString(read.wide.back().result.candidate);
        // A candidate checked under several settings or modes repeats its routine in each check;
        // only the first is kept. A check without a routine object adds none.
        if (!routine.isEmpty() && std::none_of(read.routines.begin(), read.routines.end(), [&](const RoutineOrigin& o) { return o.candidate == candidate; }))
            read.routines.push_back({candidate, Std(routine["file"]), Std(routine["symbol"]), Std(routine["contract"]), Std(routine["code_hash"])});
    }
    return read;
}

// Raises nothing: a missing or mistyped key reads as empty text, 0 or false.
RunContext ContextOf(const QJsonObject& context)
{
    RunContext c;
    c.date = context["date"].toString();
    c.hostName = context["host_name"].toString();
    c.executable = context["executable"].toString();
    c.numCpus = context["num_cpus"].toInt();
    c.processor.model = Std(context["cpu_model"]);
    c.processor.family = context["cpu_family"].toInt();
    c.processor.model_number = context["cpu_model_number"].toInt();
    c.processor.stepping = context["cpu_stepping"].toInt();
    c.processor.microcode = Std(context["microcode"]);
    c.processor.mhz = context["mhz_per_cpu"].toDouble();
    c.kernel = context["kernel"].toString();
    c.compiler = context["compiler"].toString();
    c.buildType = context["build_type"].toString();
    c.version = context["tool_version"].toString();
    c.setting = {context["precision"].toString(), context["rounding"].toString()};
    c.pauses = context["pauses"].toBool();
    return c;
}

} // namespace trunc32
