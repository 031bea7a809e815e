// The reporters over scripted runs: the JSON's layout as Google Benchmark's tools read it, one CSV
// row per run, the plot's bars, the comparison's verdicts.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "benchmark/RunContext.h"
#include "fpcontrol/Exception.h"
#include "results/Comparison.h"
#include "results/CsvReport.h"
#include "results/JsonReport.h"
#include "results/PlotReport.h"
#include "results/TextSummary.h"
#include "tests/results/ScriptedRuns.h"

using namespace trunc32;

namespace {

// Two rounds whose ratios differ, 6/4 and 8/5, so that a median of ratios can be told from a ratio
// of medians.
const std::vector<ScriptedCandidate> TwoRounds{
    {"TruncDoubleRTL", InputType::Double, true, {4, 5}},
    {"Trunc32DoubleRVN1", InputType::Double, false, {6, 8}},
};

// Goes through the report's bytes, so the tests see what a reader of the file would. Text that
// does not parse gives an empty object, and the checks on its keys then fail.
QJsonObject JsonOf(const RunRecord& record) { return QJsonDocument::fromJson(JsonReport(record)).object(); }

// Every key of the object with the JSON type its value must have.
void ExpectFields(const QJsonObject& object, const std::vector<std::pair<const char*, QJsonValue::Type>>& fields, const std::string& where)
{
    // A key that is absent has the type Undefined, so both checks below report it. Keys beyond the
    // list are not noticed, and integers count as Double, the one number type that QJsonValue has.
    for (const auto& [key, type] : fields) {
        EXPECT_TRUE(object.contains(QLatin1String(key))) << where << " lacks " << key;
        EXPECT_EQ(object.value(QLatin1String(key)).type(), type) << where << "." << key;
    }
}

// A Double candidate's suite as the validation commands report it.
ValidationResult DoubleSuite(std::string candidate, const SettingNames& setting, Outcome outcome, std::uint64_t checked = 0,
    std::optional<Diagnosis> failure = std::nullopt)
{
    // Fields not set here keep their defaults, and the tests see two of them in the output: the
    // mode, written as suite, and the time, written as 0 seconds.
    ValidationResult result;
    result.candidate = std::move(candidate);
    result.type = InputType::Double;
    result.settingNames = setting;
    result.outcome = outcome;
    result.valuesChecked = checked;
    result.failure = std::move(failure);
    return result;
}

TEST(JsonReport, HasGoogleBenchmarksLayoutWithOurFieldsBesideAndValidationsApart)
{
    RunRecord record = ScriptedRecord(TwoRounds);
    // Replaces the scripted context with that of the machine the test runs on. Most of its values
    // cannot be known beforehand, so they are checked by type. The 2 is the processor to pin to
    // and is looked for below.
    record.context = GatherContext("/bin/trunc32bench-batch", 2, false);
    // The leading number is the round counted from 0. The documents count from 1, so 0 and 1
    // appear as rounds 1 and 2.
    record.validations.push_back({0, DoubleSuite("Trunc32DoubleRVN1", {"Double", "rmUp"}, Outcome::Passed, 60'000'000)});
    record.validations.push_back({1, DoubleSuite("Trunc32DoubleMWT", {"Single", "rmNearest"}, Outcome::FailedByDesign, 7,
        Diagnosis{"CheckDoubleOverflowLow", Setting{0, 0}, InputType::Double, "0xC1E0000000000000", "-2.1474836480000000e+09",
            "a refusal (the value is out of range)", "-2147483648", std::nullopt, "every correct routine fails here"})});
    const QJsonObject root = JsonOf(record);
    using T = QJsonValue::Type;

    ExpectFields(root.value("context").toObject(), {{"date", T::String}, {"host_name", T::String}, {"executable", T::String},
        {"num_cpus", T::Double}, {"mhz_per_cpu", T::Double}, {"caches", T::Array}, {"load_avg", T::Array},
        {"library_build_type", T::String}, {"cpu_model", T::String}, {"cpu_family", T::Double}, {"cpu_model_number", T::Double},
        {"cpu_stepping", T::Double}, {"microcode", T::String}, {"pinned_cpu", T::Double}, {"kernel", T::String},
        {"compiler", T::String}, {"build_type", T::String}, {"tool_version", T::String}, {"precision", T::String},
        {"rounding", T::String}, {"pauses", T::Bool}}, "context");
    EXPECT_EQ(root.value("context")["pinned_cpu"].toInt(), 2);
    EXPECT_EQ(root.value("context")["tool_version"].toString(), ToolVersion());

    const QJsonArray benchmarks = root.value("benchmarks").toArray();
    // Stops the test if the count is off, because entries 7 and 9 are picked out by index further
    // down.
    ASSERT_EQ(benchmarks.size(), 2 * (2 + 4)) << "two iterations and four aggregates each";
    QStringList names;
    for (const QJsonValue& value : benchmarks) {
        const QJsonObject entry = value.toObject();
        const std::string name = entry["name"].toString().toStdString();
        names.append(entry["name"].toString());
        ExpectFields(entry, {{"name", T::String}, {"run_name", T::String}, {"run_type", T::String}, {"repetitions", T::Double},
            {"iterations", T::Double}, {"real_time", T::Double}, {"cpu_time", T::Double}, {"time_unit", T::String},
            {"score", T::Double}, {"precision", T::String}, {"rounding", T::String}}, name);
        EXPECT_EQ(entry["time_unit"].toString(), "ns") << name;
        EXPECT_EQ(entry["repetitions"].toInt(), 2) << name;
        // An iteration carries its index and shares its name with the other rounds of its run. An
        // aggregate has the run's name with its own kind added, so the plain run_name still groups
        // both.
        if (entry["run_type"] == "iteration")
            EXPECT_EQ(entry["repetition_index"].type(), T::Double) << name;
        else
            EXPECT_EQ(entry["name"].toString(), entry["run_name"].toString() + "_" + entry["aggregate_name"].toString());
    }
    EXPECT_EQ(names, QStringList({"TruncDoubleRTL/Extended/rmNearest", "TruncDoubleRTL/Extended/rmNearest",
        "TruncDoubleRTL/Extended/rmNearest_mean", "TruncDoubleRTL/Extended/rmNearest_median",
        "TruncDoubleRTL/Extended/rmNearest_stddev", "TruncDoubleRTL/Extended/rmNearest_cv",
        "Trunc32DoubleRVN1/Extended/rmNearest", "Trunc32DoubleRVN1/Extended/rmNearest",
        "Trunc32DoubleRVN1/Extended/rmNearest_mean", "Trunc32DoubleRVN1/Extended/rmNearest_median",
        "Trunc32DoubleRVN1/Extended/rmNearest_stddev", "Trunc32DoubleRVN1/Extended/rmNearest_cv"}));
    // The first candidate fills entries 0 to 5. The second follows with its rounds at 6 and 7, its
    // mean at 8 and its median at 9.
    const QJsonObject secondRound = benchmarks[7].toObject();
    EXPECT_DOUBLE_EQ(secondRound["real_time"].toDouble(), 8);
    EXPECT_EQ(secondRound["iterations"].toDouble(), ScriptedSteps);
    // The index counts from 0 as in Google Benchmark, unlike the round of a validation.
    EXPECT_EQ(secondRound["repetition_index"].toInt(), 1);
    const QJsonObject median = benchmarks[9].toObject();
    EXPECT_DOUBLE_EQ(median["real_time"].toDouble(), 7);
    // The median of the ratios 1.5 and 1.6. Dividing the medians instead, 7 by 4.5, would give
    // about 1.556 and fail here.
    EXPECT_DOUBLE_EQ(median["ratio_to_reference"].toDouble(), 1.55);   // rounds 6/4 and 8/5

    // The arrays are compared whole, so a field too many fails as surely as one missing. The suite
    // that passed has none of the failure's fields. A failure by design is still written as
    // Failed, with its reason under by_design, and a value without anything that passed before it
    // is null.
    EXPECT_EQ(root.value("validations").toArray(), QJsonArray({QJsonObject{{"mode", "suite"}, {"round", 1}, {"candidate", "Trunc32DoubleRVN1"},
        {"type", "Double"}, {"precision", "Double"}, {"rounding", "rmUp"}, {"outcome", "Passed"}, {"values_checked", 60'000'000}, {"seconds", 0}},
        QJsonObject{{"mode", "suite"}, {"round", 2}, {"candidate", "Trunc32DoubleMWT"}, {"type", "Double"}, {"precision", "Single"}, {"rounding", "rmNearest"},
            {"outcome", "Failed"}, {"values_checked", 7}, {"seconds", 0}, {"check", "CheckDoubleOverflowLow"}, {"input_bits", "0xC1E0000000000000"},
            {"input", "-2.1474836480000000e+09"}, {"expected", "a refusal (the value is out of range)"}, {"got", "-2147483648"},
            {"passed_before", QJsonValue()}, {"by_design", "every correct routine fails here"}}}));
}

TEST(CsvReport, OneRowPerRunAfterTheHeader)
{
    RunRecord record = ScriptedRecord(TwoRounds);
    // Round index 1, so its row must say round 2.
    record.validations.push_back({1, DoubleSuite("Trunc32DoubleRVN1", {"Extended", "rmNearest"}, Outcome::Failed)});
    // The results' rows; the context's and the warnings' follow them.
    const QStringList rows = QString::fromUtf8(CsvReport(record)).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!context,|warning,)"));
    // The header, two rounds of two candidates and one validation. The aggregates that the JSON
    // adds have no rows here.
    ASSERT_EQ(rows.size(), 1 + 4 + 1);
    EXPECT_TRUE(rows[0].startsWith("kind,round,name,candidate,type,reference,precision,rounding,steps,score,seconds"));
    // Rows 1 and 2 are the reference's and rows 3 and 4 the candidate's, so this is its second
    // round.
    EXPECT_TRUE(rows[4].startsWith("benchmark,2,Trunc32DoubleRVN1/Extended/rmNearest,Trunc32DoubleRVN1,Double,false,Extended,rmNearest,"
        + QString::number(ScriptedSteps) + ",")) << rows[4].toStdString();
    // The real time is 8 and the processor time 7.92, which is 0.99 of it; the two differ so that
    // swapped columns would show.
    EXPECT_TRUE(rows[4].contains(",8,7.92,")) << "ns per step, real and cpu: " << rows[4].toStdString();
    EXPECT_TRUE(rows[5].startsWith("validation,2,Trunc32DoubleRVN1/Extended/rmNearest")) << rows[5].toStdString();
    EXPECT_TRUE(rows[5].contains(",Failed,")) << rows[5].toStdString();
}

// The CSV's rows of that kind, each as its header's names to its fields.
std::vector<std::map<QString, QString>> CsvRowsOf(const RunRecord& record, const QString& kind)
{
    // Splits at plain commas and knows nothing of quoting, so it serves for rows whose fields hold
    // none.
    const QStringList rows = QString::fromUtf8(CsvReport(record)).split(u'\n', Qt::SkipEmptyParts);
    const QStringList header = rows[0].split(u',');
    std::vector<std::map<QString, QString>> kept;
    for (const QString& row : rows.mid(1)) {
        // Fields of these fixtures hold no comma, but a context row's may.
        if (!row.startsWith(kind + u','))
            continue;
        const QStringList fields = row.split(u',');
        // This does not end the helper when it fails, which is why the loop below is bounded by
        // both lengths: a short row must not be read past its end.
        EXPECT_EQ(fields.size(), header.size()) << row.toStdString();
        std::map<QString, QString> named;
        // Naming the fields by the header lets the tests ask for a column by name, so a column
        // added or moved does not disturb them.
        for (qsizetype i = 0; i < header.size() && i < fields.size(); ++i)
            named[header[i]] = fields[i];
        kept.push_back(named);
    }
    return kept;
}

TEST(Documents, EveryResultTheTextShowsIsInTheJsonAndTheCsvUnderOneName)
{
    const RunRecord record = EveryKindOfResult();
    const QJsonObject root = JsonOf(record);
    // The loop below sorts the validations by mode: a sample goes to the first object and whatever
    // else there is to the second. If there were several of a mode, the last would stay.
    QJsonObject sample, suite;
    for (const QJsonValue& v : root["validations"].toArray())
        (v["mode"] == "sample" ? sample : suite) = v.toObject();
    const auto csvSample = CsvRowsOf(record, "sample");
    const auto csvSuite = CsvRowsOf(record, "validation");
    // Both must hold exactly one row before their first row is taken for the table below.
    ASSERT_EQ(csvSample.size(), 1u);
    ASSERT_EQ(csvSuite.size(), 1u);
    // The JSON's key, its value there, and the same in the CSV's field of that name.
    const struct {
        const char* key;
        // References to the objects above, not copies, so those must stay as they are while the
        // table is in use.
        const QJsonObject& json;
        const std::map<QString, QString>& csv;
        // Held as a JSON value so that one entry serves both documents: compared directly with the
        // JSON, and turned into text for the CSV.
        QJsonValue value;
    } cases[] = {
        {"fault_paths_confirmed", sample, csvSample[0], 4},
        {"refused", sample, csvSample[0], 9},
        {"refusals_by_design", sample, csvSample[0], 1},
        {"answered_by_contract", sample, csvSample[0], 3},
        {"sample_size", sample, csvSample[0], 1000},
        {"edge_values", sample, csvSample[0], 70},
        {"threads", sample, csvSample[0], 3},
        {"seconds", sample, csvSample[0], 2.5},
        {"seconds", suite, csvSuite[0], 0.75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.json.value(QLatin1String(c.key)), c.value) << c.key;
        // QString::number writes up to six significant digits, enough for the figures here: 1000
        // gives 1000 and 0.75 gives 0.75. A column missing from the header makes at throw, which
        // also fails the test.
        EXPECT_EQ(c.csv.at(QLatin1String(c.key)), QString::number(c.value.toDouble())) << c.key;
    }
    EXPECT_EQ(sample["first_disagreements"][0]["index"], 617) << "a sample's disagreement by its place in the sample";
    EXPECT_EQ(CsvRowsOf(record, "disagreement").at(0).at("index"), "617");
    // The CSV splits into two columns what the JSON says with one: a flag, and the reason beside
    // it.
    EXPECT_EQ(csvSuite[0].at("by_design"), "true");
    EXPECT_EQ(csvSuite[0].at("by_design_reason"), "every correct routine fails here");

    const auto runs = CsvRowsOf(record, "benchmark");
    // The candidate that raised an error has a row among the benchmarks too, so a reader of the
    // rows does not take it for one that was not run.
    ASSERT_EQ(runs.size(), 3u) << "two runs and the failed one";
    EXPECT_EQ(runs[0].at("ratio_to_reference"), "1") << "the reference against itself";
    EXPECT_EQ(runs[1].at("ratio_to_reference"), "1.5");
    EXPECT_EQ(runs[2].at("candidate"), "Trunc32DoubleBroken");
    EXPECT_EQ(runs[2].at("outcome"), "Error");
    EXPECT_EQ(runs[2].at("error"), "the routine raised a segmentation fault");
    const QJsonArray benchmarks = root["benchmarks"].toArray();
    // Compared whole: the failed candidate has no times, no ratio and no setting, and its name is
    // the bare candidate without the usual setting after it.
    EXPECT_EQ(benchmarks.last().toObject(), (QJsonObject{{"name", "Trunc32DoubleBroken"}, {"run_name", "Trunc32DoubleBroken"},
        {"run_type", "iteration"}, {"round", 1}, {"candidate", "Trunc32DoubleBroken"}, {"type", "Double"}, {"error_occurred", true},
        {"error_message", "the routine raised a segmentation fault"}}));

    // The context row by row under the JSON's keys, and the warnings.
    std::map<QString, QString> context;
    // For a context row the third field is the key and the last one the value. A value with commas
    // would be cut down to its last part, so just two simple values are checked below, and the
    // rest by their number.
    for (const QString& row : QString::fromUtf8(CsvReport(record)).split(u'\n', Qt::SkipEmptyParts))
        if (row.startsWith("context,"))
            context[row.section(u',', 2, 2)] = row.section(u',', -1);
    // The map keeps one entry per key, so a key written twice in the CSV would make the count fall
    // short.
    EXPECT_EQ(context.size(), static_cast<std::size_t>(root["context"].toObject().size()));
    EXPECT_EQ(context["host_name"], "scripted");
    EXPECT_EQ(context["pauses"], "false");
    EXPECT_EQ(CsvRowsOf(record, "warning").size(), static_cast<std::size_t>(root["warnings"].toArray().size()));
}

// The plot's bars by colour with their place, and its texts with theirs.
struct PlotBar {
    QString fill;
    // In the units of the SVG's coordinates, as given in the rect's attributes. The height is not
    // kept because no test needs it.
    double x, y, width;
};
struct PlotText {
    QString text;
    double x, y;
};
struct PlotContent {
    // Holds all the rectangles of the plot, the legend's swatches among them, so a test must allow
    // for one more of a colour that the legend shows.
    std::vector<PlotBar> bars;
    std::vector<PlotText> texts;
    int Count(const char* colour) const
    {
        return static_cast<int>(std::count_if(bars.begin(), bars.end(), [&](const PlotBar& b) { return b.fill == colour; }));
    }
    QStringList Texts() const
    {
        QStringList all;
        for (const PlotText& t : texts)
            all.append(t.text);
        return all;
    }
    // The first text that reads so, below y.
    const PlotText* Text(const QString& text, double below = -1) const
    {
        // In SVG, y grows downwards, so a larger y is further down the page. The default of -1
        // lets through a text at the very top, at 0.
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const PlotText& t) { return t.text == text && t.y > below; });
        // The pointer leads into the list of texts and holds as long as this object lives
        // unchanged; a null says that no text matched.
        return found == texts.end() ? nullptr : &*found;
    }
};

// Reads the SVG back as a stream of XML and keeps what the tests measure: rectangles with the
// colour that applies to them, and texts with their place. Groups are followed just for the fill
// that they hand down; a transform on one would not be taken into account.
PlotContent ReadPlot(const QByteArray& svg)
{
    PlotContent content;
    QXmlStreamReader reader(svg);
    QStringList fills;   // the fill in force at each open element
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            const QString fill = attributes.value("fill").toString();
            // An element without a fill of its own takes its parent's, the last on the stack. One
            // entry goes on for each start tag, even when the fill is empty, so that each end tag
            // has one to take off.
            fills.append(fill.isEmpty() && !fills.isEmpty() ? fills.last() : fill);
            // An attribute that is absent or not a plain number gives 0, so a percentage for a
            // width would count as no width.
            const auto number = [&](const char* name) { return attributes.value(QLatin1String(name)).toDouble(); };
            if (reader.name() == QLatin1String("rect"))
                content.bars.push_back({fills.last(), number("x"), number("y"), number("width")});
            if (reader.name() == QLatin1String("text")) {
                // Read before the text, because readElementText moves the reader on to the end of
                // the element.
                const double x = number("x"), y = number("y");
                // Takes in the text of child elements too, and simplified turns line breaks and
                // runs of blanks into single spaces, so that labels compare equal however the SVG
                // is laid out.
                content.texts.push_back({reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified(), x, y});
                // The call above has already consumed the end tag, so the branch below will not
                // see it. Without this line the stack would keep one entry too many after each
                // text, and later elements could take the wrong colour.
                fills.removeLast();
            }
        } else if (reader.isEndElement()) {
            fills.removeLast();
        }
    }
    // Broken XML also ends the loop, as atEnd is true after an error, so without this check half a
    // plot would pass for a whole one.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return content;
}

TEST(PlotReport, OneBarPerCandidateTheReferenceMarkedALegendAndAValueAxisWithItsUnit)
{
    // Two types under one setting make two panels. Their sizes differ, with times up to 11 and up
    // to 3, so each panel needs an axis of its own.
    const RunRecord record = ScriptedRecord({{"TruncExtendedRTL", InputType::Extended, true, {9, 10, 11}},
        {"Trunc32ExtendedRVN1", InputType::Extended, false, {6, 7, 8}}, {"Trunc32ExtendedMWT", InputType::Extended, false, {5, 5, 6}},
        {"TruncSingleRTL", InputType::Single, true, {3, 3, 3}}, {"Trunc32SingleGYB1SSE3", InputType::Single, false, {2, 2, 2}}});
    const PlotContent plot = ReadPlot(PlotReport(record));
    // One bar each, and one swatch of each colour in the legend.
    EXPECT_EQ(plot.Count(CandidateBarColour), 3 + 1);
    // One reference in each of the two panels, and the legend's swatch.
    EXPECT_EQ(plot.Count(ReferenceBarColour), 2 + 1);
    const QStringList texts = plot.Texts();
    // The figures 10.0 and 7.00 are the medians of 9, 10, 11 and 6, 7, 8, with three significant
    // digits as in the tables. The remaining labels are the names, the panels' titles and the
    // legend's two entries.
    for (const char* label : {"TruncExtendedRTL (reference)", "Trunc32ExtendedRVN1", "Trunc32ExtendedMWT", "TruncSingleRTL (reference)",
             "Trunc32SingleGYB1SSE3", "Extended at Extended rmNearest", "Single at Extended rmNearest", "10.0", "7.00", "candidate",
             "reference"})
        EXPECT_TRUE(texts.contains(QLatin1String(label))) << label << " in " << texts.join(" | ").toStdString();
    // Each panel's axis: the Extended one to 12 in steps of 2, the Single one to 3 in steps of 0.5.
    EXPECT_EQ(texts.count(QStringLiteral("ns per step")), 2);
    // Labels on one axis share their number of decimals, so the axis in whole steps begins with 0
    // and the one in halves with 0.0. Both forms are looked for.
    for (const char* tick : {"0", "2", "4", "6", "8", "10", "12", "0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"})
        EXPECT_TRUE(texts.contains(QLatin1String(tick))) << "tick " << tick << " in " << texts.join(" | ").toStdString();
    // One more step of 2 would lie past the slowest round, 11, by more than a step, so the axis
    // must end at 12.
    EXPECT_FALSE(texts.contains(QStringLiteral("14")));
}

TEST(PlotReport, PanelsOfATypeShareOneScaleAndTheMedianSitsAtTheBarsEnd)
{
    // Extended under two settings; one round far slower, so the whisker ends far past the median.
    RunRecord record = ScriptedRecord({{"Trunc32ExtendedRVN1", InputType::Extended, false, {10, 10, 30}}});
    // The same candidate and type under another setting, so the two runs get a panel each and can
    // be compared by the length of their bars.
    const RunRecord other = ScriptedRecord({{"Trunc32ExtendedRVN1", InputType::Extended, false, {5, 5, 5}}},
        {QStringLiteral("Double"), QStringLiteral("rmUp")});
    record.runs.insert(record.runs.end(), other.runs.begin(), other.runs.end());
    const PlotContent plot = ReadPlot(PlotReport(record));
    // Keeps the candidates' bars and drops the legend's swatch, which has the same colour but is
    // no wider than 14.
    std::vector<PlotBar> bars;
    for (const PlotBar& bar : plot.bars)
        if (bar.fill == CandidateBarColour && bar.width > 14)
            bars.push_back(bar);
    ASSERT_EQ(bars.size(), 2u);
    // The first run has 10, 10 and 30, so its median is 10 while its mean would be about 16.7. The
    // factor of 2 thus shows both that the bar stands for the median and that the two panels have
    // one scale.
    EXPECT_NEAR(bars[0].width / bars[1].width, 2.0, 1e-6) << "medians 10 and 5 on one scale";
    for (const auto& [bar, median] : {std::pair{bars[0], "10.0"}, std::pair{bars[1], "5.00"}}) {
        // The search starts 20 units above the bar, which passes over an equal text further up the
        // page.
        const PlotText* label = plot.Text(QLatin1String(median), bar.y - 20);
        ASSERT_NE(label, nullptr) << median;
        const double end = bar.x + bar.width;
        EXPECT_LT(label->x, end) << median << " starts before the bar's end";
        // Together with the line before, this places the label's start within the last 40 units of
        // the bar. Were it set at the end of the whisker, which reaches to 30, it would lie far to
        // the right.
        EXPECT_GT(label->x, end - 40) << median << " ends past the bar's end";
        // The y of an SVG text is its baseline, so a value no greater than the bar's top edge puts
        // the figure above the bar.
        EXPECT_LT(label->y, bar.y + 1) << median << " above the bar, clear of the whisker";
    }
}

// A --timing record as the engine gives one: an in-range class and a refused one of a candidate.
RunRecord TimedRecord()
{
    // Most figures here are sums of powers of two, such as 4.75 and 2.875, which a double holds
    // exactly, so the test can compare them for equality after they have been written and read
    // back.
    RunRecord record;
    TimingResult result;
    result.candidate = "Trunc32DoubleRVN1";
    result.type = InputType::Double;
    result.harness = {11.5, 6.25};
    // The first figure is the cycles per nanosecond and the third the seed, here the largest
    // 64-bit unsigned number, which shows whether digits get lost on the way.
    result.clock = {4.25, 2.5, 18446744073709551615u, 31};
    // A class holds its latency and then its throughput, both in cycles and in nanoseconds with
    // the five figures of their spread from least to greatest. The number of calls and the flag
    // for the masked invalid exception come last.
    result.classes.push_back({TimingClass::Integers, {12.25, 2.875, {12, 12.125, 12.25, 12.5, 13}}, {9.5, 2.25, {9, 9.25, 9.5, 9.75, 10}}, 63488, false});
    // The latency is below zero, and so is its whole spread, to see how the documents and the plot
    // deal with that. The flag is set here, which gives the class its asterisk in the text and the
    // plot.
    result.classes.push_back({TimingClass::Refused, {-4.75, -1.125, {-5, -4.875, -4.75, -4.5, -4}}, {7.125, 1.75, {7, 7.0625, 7.125, 7.25, 8}}, 63488, true});
    record.timings.push_back({{"Extended", "rmNearest"}, result});
    return record;
}

TEST(Documents, ATimingsFiguresAreInTheJsonTheCsvTheTextAndThePlot)
{
    const RunRecord record = TimedRecord();
    const QJsonArray timings = JsonOf(record)["timings"].toArray();
    ASSERT_EQ(timings.size(), 1);
    const QJsonObject timing = timings[0].toObject();
    // A JSON number read as a double has 53 bits of precision, so it would come back as
    // 18446744073709551616, one more than was written.
    EXPECT_EQ(timing["seed"], "18446744073709551615") << "as text, every digit kept";
    EXPECT_EQ(timing["harness_latency_cycles"], 11.5);
    EXPECT_EQ(timing["cycles_per_ns"], 4.25);
    const QJsonArray classes = timing["classes"].toArray();
    ASSERT_EQ(classes.size(), 2);
    const auto rows = CsvRowsOf(record, "timing");
    ASSERT_EQ(rows.size(), 2u);
    // The JSON's key, its value in the second class, and the CSV's field for it.
    const struct {
        // The key in the JSON and the column in the CSV have a field each in this table, although
        // the names agree in the cases below.
        const char* json;
        QJsonValue value;
        const char* csv;
    } cases[] = {
        {"class", "overflows", "class"},
        {"invalid_masked", true, "invalid_masked"},
        {"calls", 63488, "calls"},
        {"latency_cycles", -4.75, "latency_cycles"},
        {"latency_ns", -1.125, "latency_ns"},
        {"throughput_cycles", 7.125, "throughput_cycles"},
        {"throughput_ns", 1.75, "throughput_ns"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classes[1][QLatin1String(c.json)], c.value) << c.json;
        const QString csv = rows[1].at(QLatin1String(c.csv));
        // The value's own type decides the text to look for. The one truth value in the table is
        // true, so its text can stand here as a constant.
        EXPECT_EQ(csv, c.value.isString() ? c.value.toString() : c.value.isBool() ? "true" : QString::number(c.value.toDouble())) << c.csv;
    }
    // What is one object with five keys in the JSON is spread over separate columns in the CSV, of
    // which the next two lines take a lower and an upper quartile.
    EXPECT_EQ(classes[1]["latency_spread"], (QJsonObject{{"min", -5}, {"q1", -4.875}, {"median", -4.75}, {"q3", -4.5}, {"max", -4}}));
    EXPECT_EQ(rows[1].at("latency_lower_quartile"), "-4.875");
    EXPECT_EQ(rows[1].at("throughput_upper_quartile"), "7.25");
    // The column named where carries the seed for a timing, with the word in front, and again to
    // the last digit.
    EXPECT_EQ(rows[0].at("where"), "seed 18446744073709551615");
    EXPECT_EQ(rows[0].at("name"), "Trunc32DoubleRVN1/Extended/rmNearest");
    // The key is left out altogether, not written as an empty list, so that documents without
    // timings stay the same.
    EXPECT_FALSE(JsonOf(EveryKindOfResult()).contains("timings")) << "a run that did not time keeps its document as it was";

    const QString text = TextSummary(record);
    // The asterisk belongs to the class with the flag set, and the quartiles follow as a range
    // with two decimals, so -4.875 reads -4.88. The blank at the end makes sure that -4.50 is the
    // whole figure.
    EXPECT_TRUE(text.contains(QRegularExpression("Trunc32DoubleRVN1/Extended/rmNearest +overflows\\* +-4\\.75 +-4\\.88\\.\\.-4\\.50 ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("seed 18446744073709551615")) << text.toStdString();
    EXPECT_TRUE(text.contains("Harness (Double): 11.50 cycles per call in the chain, 6.25 in the loop")) << text.toStdString();

    // A latency and a throughput bar per class, and each colour's in the legend; a latency below
    // 0 has no bar, only its figure.
    const PlotContent plot = ReadPlot(PlotReport(record));
    EXPECT_EQ(plot.Count(ThroughputBarColour), 2 + 1);
    // One of the two classes has a latency above zero and so a bar; the second one is the legend's
    // swatch.
    EXPECT_EQ(plot.Count(LatencyBarColour), 1 + 1);
    // The plot gives -4.75 with one decimal, where the text summary gives two. Text returns a
    // pointer, so the check fails if no such label exists.
    EXPECT_TRUE(plot.Text("-4.8")) << plot.Texts().join(", ").toStdString();
    EXPECT_TRUE(plot.Text("overflows*")) << plot.Texts().join(", ").toStdString();
}

TEST(Comparison, VerdictsFromTheUTestOnKnownMedians)
{
    // Builds a compared file directly, without any JSON, so that the test rests on the comparison
    // alone. The runs stay in the order written, which decides the order of the rows.
    const auto file = [](const char* name, std::vector<std::pair<const char*, std::vector<double>>> runs) {
        ComparedFile f{name, {}, {}, {}};
        for (auto& [run, times] : runs)
            f.runs.push_back({run, times});
        return f;
    };
    // Slower and Faster have five times on each side without overlap, one whole unit apart. Same
    // has times that lie among each other. Few doubles its time but has three rounds in the first
    // file, one fewer than needed for a verdict. Gone and New are in one file each.
    const std::vector<ComparedFile> files{
        file("old", {{"Slower", {10, 10.1, 9.9, 10, 10.2}}, {"Faster", {10, 10.1, 9.9, 10, 10.2}},
                        {"Same", {10, 11, 9, 10.5, 9.5}}, {"Few", {10, 10, 10}}, {"Gone", {1, 1, 1, 1}}}),
        file("new", {{"Slower", {11, 11.1, 10.9, 11, 11.2}}, {"Faster", {9, 9.1, 8.9, 9, 9.2}},
                        {"Same", {10.2, 9.1, 10.9, 9.6, 10.4}}, {"Few", {20, 20, 20, 20}}, {"New", {1, 1, 1, 1}}}),
    };
    const std::vector<ComparedRow> rows = Compare(files);
    // The five runs of the first file in their order, and after them the one that is new in the
    // second.
    ASSERT_EQ(rows.size(), 6u);
    const std::pair<const char*, ComparisonVerdict> expected[] = {{"Slower", ComparisonVerdict::Slower}, {"Faster", ComparisonVerdict::Faster},
        {"Same", ComparisonVerdict::Same}, {"Few", ComparisonVerdict::TooFew}, {"Gone", ComparisonVerdict::Missing}, {"New", ComparisonVerdict::Missing}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].runName, expected[i].first);
        // New has no time in the first file, so there the cell is missing instead of being the
        // baseline. Its cell in the second file is missing as well, although it has times, because
        // there is nothing to set them against.
        EXPECT_EQ(rows[i].cells[0].verdict, i == 5 ? ComparisonVerdict::Missing : ComparisonVerdict::Baseline) << rows[i].runName.toStdString();
        EXPECT_EQ(rows[i].cells[1].verdict, expected[i].second) << rows[i].runName.toStdString();
    }
    EXPECT_DOUBLE_EQ(rows[0].cells[1].ratio, 1.1);
    // As a gate: Slower trips beyond 9.9 % but not 10.1 %, Few cannot be judged, Gone is missing,
    // New is not the first file's to judge.
    const std::array<GateTrip, 2> trips[] = {{GateTrip::Slower, GateTrip::None}, {GateTrip::None, GateTrip::None},
        {GateTrip::None, GateTrip::None}, {GateTrip::TooFew, GateTrip::TooFew}, {GateTrip::Missing, GateTrip::Missing},
        {GateTrip::None, GateTrip::None}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The 9.9 is the slowdown in percent that is still let through. It makes no difference for
        // the first file, the baseline, not even in the row that is missing from it.
        EXPECT_EQ(TripOf(rows[i], 0, {9.9}), GateTrip::None) << "the first file's cell never trips";
        // The first entry of a pair is for the limit of 9.9 and the second for 10.1. Slower went
        // from 10 to 11, a slowdown of 10 %, and so lies between the two. A limit does not help
        // Few or Gone, which trip under both.
        EXPECT_EQ(TripOf(rows[i], 1, {9.9}), trips[i][0]) << rows[i].runName.toStdString();
        EXPECT_EQ(TripOf(rows[i], 1, {10.1}), trips[i][1]) << rows[i].runName.toStdString();
    }
    // Row 4 is Gone, which tripped just above with the same limit. The second field is what now
    // lets a missing run pass.
    EXPECT_EQ(TripOf(rows[4], 1, {10.1, true}), GateTrip::None) << "--allow-missing";
}

TEST(Comparison, AFileThatIsNoResultRaisesNamingIt)
{
    // The first text is no JSON at all, the second is sound JSON without a list of benchmarks. A
    // user gets the same message for both, with the file's name in it.
    for (const char* text : {"not json", "{\"context\": {}}"}) {
        try {
            ReadComparedFile("bad.json", text);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const Exception& error) {
            // Looks for the sentence within the message, so more may stand around it.
            EXPECT_NE(error.Message().find("'bad.json' holds no benchmark results"), std::string::npos) << error.Message();
        }
    }
}

} // namespace

namespace {

// A loaded routine among built-ins: its entries say where it came from, the others do not, and
// the comparison and the plot take it by its name like any candidate.
TEST(LoadedRoutineResults, EveryEntryOfItCarriesItsOriginAndTheComparisonAndThePlotTakeIt)
{
    // Four rounds each, so that the comparison at the end has enough for a verdict. The list is
    // kept because the later run is made from a copy of it.
    const std::vector<ScriptedCandidate> candidates{{"TruncDoubleRTL", InputType::Double, true, {4, 4, 4, 4}},
        {"my_cast", InputType::Double, false, {6, 6.1, 5.9, 6}}, {"Trunc32DoubleRVN1", InputType::Double, false, {8, 8, 8, 8}}};
    RunRecord record = ScriptedRecord(candidates);
    // The origin is stored once in the record, under the candidate's name, and the reports bring
    // it to the entries of that name. After the name come the file, the symbol in it and the
    // contract.
    record.routines = {{"my_cast", "examples/cast.c", "my_cast", "indefinite"}};
    const SettingNames setting{"Extended", "rmNearest"};
    RoundValidation vectors;
    vectors.result.mode = ValidationMode::Vectors;
    vectors.result.wide.file = "f64_to_i32.txt";
    vectors.result.wide.threads = 1;
    vectors.result.candidate = "my_cast";
    vectors.result.type = InputType::Double;
    vectors.result.settingNames = setting;
    record.validations.push_back(vectors);   // the documents list it after the suites all the same
    record.validations.push_back({0, DoubleSuite("my_cast", setting, Outcome::Passed)});
    record.validations.push_back({0, DoubleSuite("Trunc32DoubleRVN1", setting, Outcome::Passed)});
    // Adds a row of yet another kind to the CSV, which does not belong to the loaded routine and
    // must leave the origin's fields empty.
    record.develops.push_back({0, "2.5", 2, {}});

    const QJsonObject root = JsonOf(record);
    // Counts the entries that carry the origin. Without it the loop would also pass if the reports
    // held no entry of the routine at all.
    int carrying = 0;
    for (const char* list : {"benchmarks", "validations"})
        for (const QJsonValue& value : root.value(QLatin1String(list)).toArray()) {
            const QJsonObject entry = value.toObject();
            // A benchmark has a name and no mode, a validation a mode and no name, so one of the
            // two strings added here is empty and the other tells which entry failed.
            const std::string where = list + (" " + entry.value("name").toString().toStdString()) + entry.value("mode").toString().toStdString();
            if (entry.value("candidate") != QLatin1String("my_cast")) {
                // For a built-in candidate the key must be absent, not merely empty.
                EXPECT_FALSE(entry.contains("routine")) << where;
                continue;
            }
            ++carrying;
            EXPECT_EQ(entry.value("routine").toObject(),
                (QJsonObject{{"file", "examples/cast.c"}, {"symbol", "my_cast"}, {"contract", "indefinite"}})) << where;
        }
    // Four iterations and four aggregates, the suite and the vector file's check.
    EXPECT_EQ(carrying, 4 + 4 + 2);
    // The vector file's check went into the record first but is looked for at place 2, behind the
    // two suites. Its file is the one with the vectors, not the routine's source, which has its
    // own place inside the routine object.
    EXPECT_EQ(root.value("validations").toArray().at(2).toObject().value("file"), QLatin1String("f64_to_i32.txt"))
        << "the vector file keeps its own field";

    // The origin's three fields after the validation's, in a row of every kind as wide as the header.
    const QStringList rows = QString::fromUtf8(CsvReport(record)).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!context,|warning,)"));
    // The header, four rounds of three candidates, the two suites, the check against the vector
    // file, and the row from the develops list.
    ASSERT_EQ(rows.size(), 1 + 12 + 2 + 1 + 1);
    EXPECT_TRUE(rows[0].contains(",stopped_at_maximum,file,symbol,contract,")) << rows[0].toStdString();
    // The position is taken from the header, so the check holds if columns are added before it.
    const qsizetype file = rows[0].split(u',').indexOf("file");
    for (const QString& row : rows.mid(1)) {
        // Rows of different kinds fill different columns, but a row that left out its empty fields
        // at the end would shift or shorten what a reader sees.
        EXPECT_EQ(row.count(u','), rows[0].count(u',')) << row.toStdString();
        const bool loaded = row.section(u',', 3, 3) == QLatin1String("my_cast");
        // Field 3 is the candidate in this header. QStringList(3) makes three null strings, which
        // Qt treats as equal to the empty fields of the other rows.
        EXPECT_EQ(row.split(u',').mid(file, 3), loaded ? QStringList({"examples/cast.c", "my_cast", "indefinite"}) : QStringList(3))
            << row.toStdString();
    }

    // A later run where it is half as fast again: slower, by its run name alone.
    std::vector<ScriptedCandidate> slower = candidates;
    // Element 1 is my_cast. Its times go from around 6 to around 9, with no overlap, while the
    // other two candidates stay the same.
    slower[1].nsPerStep = {9, 9.1, 8.9, 9};
    RunRecord later = ScriptedRecord(slower);
    // Copied over because a scripted record does not know the routine's origin; both files then
    // describe it in the same way.
    later.routines = record.routines;
    const std::vector<ComparedFile> files{ReadComparedFile("old.json", JsonReport(record)), ReadComparedFile("new.json", JsonReport(later))};
    const std::vector<ComparedRow> compared = Compare(files);
    // The slash ends the candidate's name, so that a longer name with the same beginning would not
    // match.
    const auto row = std::find_if(compared.begin(), compared.end(), [](const ComparedRow& r) { return r.runName.startsWith("my_cast/"); });
    ASSERT_NE(row, compared.end());
    EXPECT_EQ(row->cells[1].verdict, ComparisonVerdict::Slower);
    // The medians are 9 and 6. The tolerance allows for the rounding that the times pick up when
    // they are converted, written and read.
    EXPECT_NEAR(row->cells[1].ratio, 1.5, 1e-9);

    const PlotContent plot = ReadPlot(PlotReport(record));
    EXPECT_TRUE(plot.Texts().contains(QStringLiteral("my_cast"))) << plot.Texts().join(" | ").toStdString();
    // The loaded routine and the built-in candidate, which share a colour, and the legend's
    // swatch. The reference has another colour and is not counted.
    EXPECT_EQ(plot.Count(CandidateBarColour), 2 + 1);
}

} // namespace
