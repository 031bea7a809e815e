// --compare of documents from several processors: a column per processor, whose documents pool
// their rounds, each cell a run's ratio to its reference in the same run and its median, the same
// in every format; and the markdown of two documents from one processor.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "results/ComparisonDocument.h"
#include "results/JsonReport.h"
#include "results/ProcessorComparisonDocument.h"
#include "tests/results/ScriptedRuns.h"

using namespace trunc32;

namespace {

// Sets just the four fields by which the tests tell processors apart and print them; the rest of
// the structure keeps its defaults.
ProcessorInfo Processor(const char* vendor, int family, int model, const char* name)
{
    ProcessorInfo info;
    info.vendor = vendor;
    info.family = family;
    info.model_number = model;
    info.model = name;
    return info;
}

const ProcessorInfo Epyc = Processor("AuthenticAMD", 25, 1, "AMD EPYC 7B13");
const ProcessorInfo Xeon = Processor("GenuineIntel", 6, 85, "Intel(R) Xeon(R) Gold 6148");

// Writes a scripted record as JSON and reads it back, so the tests below cover the writer and the
// reader together, and not a structure filled in by hand.
ProcessorDocument Document(const char* name, const ProcessorInfo& processor, const std::vector<ScriptedCandidate>& runs)
{
    RunRecord record = ScriptedRecord(runs);
    // This has to come before the report is written, because the reader learns the processor from
    // the JSON alone.
    record.context.processor = processor;
    return ReadProcessorDocument(QString::fromLatin1(name), JsonReport(record));
}

// Two documents from the EPYC, whose pooled ratios (0.5 four times, 1.5 twice) have the median
// 0.5 where the median of each document's medians would be 1; one from the Xeon, which lacks
// OnlyOnEpyc and times a Double candidate without its reference.
std::vector<ProcessorDocument> ThreeDocuments()
{
    // The two EPYC documents are kept apart by the Xeon's, so pooling must go by the processor and
    // not by neighbouring places. Fast has the times 2, 2, 2, 2, 6, 6 on the EPYC, whose median is
    // 2, against a reference of 4 throughout.
    return {Document("epyc-1.json", Epyc,
                {{"TruncSingleRTL", InputType::Single, true, {4, 4, 4, 4}}, {"Fast", InputType::Single, false, {2, 2, 2, 2}},
                    {"OnlyOnEpyc", InputType::Single, false, {8, 8, 8, 8}}}),
        Document("xeon.json", Xeon,
            {{"TruncSingleRTL", InputType::Single, true, {2, 2, 2}}, {"Fast", InputType::Single, false, {3, 3, 3}},
                {"Trunc32DoubleRVN1", InputType::Double, false, {7, 7, 7}}}),
        Document("epyc-2.json", Epyc, {{"TruncSingleRTL", InputType::Single, true, {4, 4}}, {"Fast", InputType::Single, false, {6, 6}}})};
}

// Finds a run's cell under the one setting these fixtures use. The reference returned points into
// the comparison, which must therefore outlive it.
const ProcessorCell& CellOf(const ProcessorComparison& comparison, const QString& run, std::size_t processor)
{
    for (const ProcessorRow& row : comparison.rows)
        if (row.runName == run + "/Extended/rmNearest")
            return row.cells.at(processor);
    // With a reference to return there is no empty result to give, so an unknown run throws with
    // its name, and gtest reports the test as failed.
    throw std::out_of_range(run.toStdString());
}

TEST(ComparisonByProcessor, DocumentsOfOneProcessorPoolTheirRoundsAndEachCellIsTheMedianRatioAndTime)
{
    const std::vector<ProcessorDocument> documents = ThreeDocuments();
    ASSERT_TRUE(FromSeveralProcessors(documents));
    // Two documents are not enough to count as several processors: these are the first and the
    // third, both from the EPYC.
    EXPECT_FALSE(FromSeveralProcessors({documents[0], documents[2]}));
    const ProcessorComparison comparison = CompareByProcessor(documents);
    ASSERT_EQ(comparison.processors.size(), 2u);
    // A column stands where its processor first appeared, and lists its documents in the order
    // they were given.
    EXPECT_EQ(comparison.processors[0].documents, (std::vector<QString>{"epyc-1.json", "epyc-2.json"}));
    EXPECT_EQ(ProcessorText(comparison.processors[1].processor), "Intel(R) Xeon(R) Gold 6148 (GenuineIntel, family 6, model 85)");

    const struct {
        const char* run;
        std::size_t processor;
        std::size_t rounds;
        // Empty when the run has no rounds on that processor. The ratio has its own count and its
        // own empty state, because a run can have times without a reference to divide them by, as
        // Trunc32DoubleRVN1 has on the Xeon.
        std::optional<double> median;
        std::size_t ratioRounds;
        std::optional<double> ratio;
    } cases[] = {
        {"Fast", 0, 6, 2, 6, 0.5},
        {"Fast", 1, 3, 3, 3, 1.5},
        {"TruncSingleRTL", 0, 6, 4, 6, 1},
        {"OnlyOnEpyc", 0, 4, 8, 4, 2},
        {"OnlyOnEpyc", 1, 0, std::nullopt, 0, std::nullopt},
        {"Trunc32DoubleRVN1", 1, 3, 7, 0, std::nullopt},   // no Double reference beside it
        {"Trunc32DoubleRVN1", 0, 0, std::nullopt, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // Counted from 1 here, as in the documents' own column headings, while the table's index
        // counts from 0.
        SCOPED_TRACE(std::string(c.run) + " on processor " + std::to_string(c.processor + 1));
        const ProcessorCell& cell = CellOf(comparison, c.run, c.processor);
        // The times go through seconds and back: equal to a few units in the last place.
        EXPECT_EQ(cell.rounds, c.rounds);
        // Checked apart from the value, since value_or(0) below would let an empty cell pass for
        // one that holds 0.
        EXPECT_EQ(cell.median.has_value(), c.median.has_value());
        EXPECT_NEAR(cell.median.value_or(0), c.median.value_or(0), 1e-12);
        EXPECT_EQ(cell.ratioRounds, c.ratioRounds);
        EXPECT_EQ(cell.ratio.has_value(), c.ratio.has_value());
        EXPECT_NEAR(cell.ratio.value_or(0), c.ratio.value_or(0), 1e-12);
    }
    // Rows keep the order in which the runs were first seen, so the reference of the first
    // document leads and Fast follows. The JSON test below counts on the same order.
    EXPECT_TRUE(comparison.rows.front().reference);
    EXPECT_FALSE(comparison.rows[1].reference);
}

TEST(ComparisonByProcessor, EveryFormatShowsTheSameCells)
{
    const ProcessorComparison comparison = CompareByProcessor(ThreeDocuments());
    // The document comes back as an optional, dereferenced here without a check because the names
    // passed in are ones the function knows. An unknown name gives an empty one, as the last line
    // of this test shows.
    const auto text = [&](const char* format) { return QString::fromUtf8(*ProcessorComparisonDocument(format, comparison)); };
    // Each format's line of Fast, OnlyOnEpyc and the Double candidate: the EPYC's cell, then the Xeon's.
    const struct {
        const char* format;
        // Pieces the document must contain, mostly whole lines with their line break, so that an
        // additional column at the end would be noticed. The width of -56 pads the name on the
        // right. A missing cell reads as a dash in text and markdown and as an empty field in CSV;
        // with times but no reference, markdown gives a dash and then the time in brackets.
        std::vector<QString> lines;
    } cases[] = {
        {"text",
            {"[1] AMD EPYC 7B13 (AuthenticAMD, family 25, model 1): epyc-1.json, epyc-2.json\n",
                QStringLiteral("%1        0.500      2.00        1.500      3.00\n").arg("Fast/Extended/rmNearest", -56),
                QStringLiteral("%1        2.000      8.00            -         -\n").arg("OnlyOnEpyc/Extended/rmNearest", -56),
                QStringLiteral("%1            -         -            -      7.00\n").arg("Trunc32DoubleRVN1/Extended/rmNearest", -56),
                QStringLiteral("%1        1.000      4.00        1.000      2.00\n").arg("TruncSingleRTL/Extended/rmNearest (reference)", -56)}},
        {"markdown",
            {"| candidate/setting | [1] AMD EPYC 7B13 (AuthenticAMD, family 25, model 1) | [2] Intel(R) Xeon(R) Gold 6148 (GenuineIntel, family 6, "
             "model 85) |\n|---|---:|---:|\n",
                "| Fast/Extended/rmNearest | 0.500 (2.00 ns) | 1.500 (3.00 ns) |\n", "| OnlyOnEpyc/Extended/rmNearest | 2.000 (8.00 ns) | - |\n",
                "| Trunc32DoubleRVN1/Extended/rmNearest | - | - (7.00 ns) |\n",
                "| TruncSingleRTL/Extended/rmNearest (reference) | 1.000 (4.00 ns) | 1.000 (2.00 ns) |\n",
                "- [2] Intel(R) Xeon(R) Gold 6148 (GenuineIntel, family 6, model 85): xeon.json\n"}},
        {"csv",
            {"run_name,reference,processor_index,processor,vendor,family,model,documents,rounds,median,ratio_rounds,ratio\n",
                "Fast/Extended/rmNearest,false,1,AMD EPYC 7B13,AuthenticAMD,25,1,2,6,2,6,0.5\n",
                "Fast/Extended/rmNearest,false,2,Intel(R) Xeon(R) Gold 6148,GenuineIntel,6,85,1,3,3,3,1.5\n",
                "OnlyOnEpyc/Extended/rmNearest,false,2,Intel(R) Xeon(R) Gold 6148,GenuineIntel,6,85,1,0,,0,\n",
                "Trunc32DoubleRVN1/Extended/rmNearest,false,2,Intel(R) Xeon(R) Gold 6148,GenuineIntel,6,85,1,3,7,0,\n",
                "TruncSingleRTL/Extended/rmNearest,true,1,AMD EPYC 7B13,AuthenticAMD,25,1,2,6,4,6,1\n"}},
    };
    for (const auto& c : cases) {
        const QString document = text(c.format);
        for (const QString& line : c.lines)
            EXPECT_TRUE(document.contains(line)) << c.format << " lacks\n" << line.toStdString() << "in\n" << document.toStdString();
    }

    // The JSON: the processors, then an entry per run and processor with the CSV's names.
    const QJsonObject root = QJsonDocument::fromJson(*ProcessorComparisonDocument("json", comparison)).object();
    const QJsonArray processors = root["comparison"]["processors"].toArray();
    ASSERT_EQ(processors.size(), 2);
    EXPECT_EQ(processors[0]["documents"].toArray(), (QJsonArray{"epyc-1.json", "epyc-2.json"}));
    EXPECT_EQ(processors[1]["vendor"], "GenuineIntel");
    // In the JSON the key model holds the number, as the CSV column of that name does, and not the
    // processor's full name.
    EXPECT_EQ(processors[1]["model"], 85);
    const QJsonArray entries = root["entries"].toArray();
    // Four runs on two processors: a run that a processor lacks still has its entry there.
    ASSERT_EQ(entries.size(), 2 * 4);
    // An entry's place is twice its row plus its processor, both from 0. Fast is row 1 and the
    // Xeon processor 1, hence 3; OnlyOnEpyc is row 2, hence 5 below.
    const QJsonObject fastOnXeon = entries[3].toObject();
    EXPECT_EQ(fastOnXeon["run_name"], "Fast/Extended/rmNearest");
    EXPECT_EQ(fastOnXeon["processor_index"], 2);
    EXPECT_NEAR(fastOnXeon["ratio"].toDouble(), 1.5, 1e-12);
    EXPECT_NEAR(fastOnXeon["median"].toDouble(), 3, 1e-12);
    // A null in the JSON, not a key left out: Qt gives an absent key as undefined, for which
    // isNull is false.
    EXPECT_TRUE(entries[5]["median"].isNull()) << "OnlyOnEpyc on the Xeon";
    EXPECT_FALSE(ProcessorComparisonDocument("junit", comparison));
}

TEST(ComparisonByProcessor, AContextWithoutAProcessorNamesTheUnknownOneAndPipesInNamesAreEscapedInMarkdown)
{
    // No context object at all, and one entry alone. That is enough here, because a table by
    // processor gives no verdicts and so needs no minimum of rounds.
    const ProcessorDocument bare = ReadProcessorDocument("bare.json", R"({"benchmarks": [{"run_name": "a|b", "run_type": "iteration", "real_time": 2}]})");
    EXPECT_EQ(bare.processor, ProcessorName{});
    const ProcessorComparison comparison = CompareByProcessor({bare});
    EXPECT_EQ(ProcessorText(comparison.processors.front().processor), "unknown processor");
    // A bare pipe would begin a new cell in the middle of the name. The time has no reference
    // beside it, so a dash stands where the ratio would.
    EXPECT_TRUE(ProcessorMarkdown(comparison).contains("| a\\|b | - (2.00 ns) |\n")) << ProcessorMarkdown(comparison).toStdString();
}

// Two documents from one processor keep the comparison file against file; in markdown a column per
// file, each cell the median, the ratio to the first and the verdict.
TEST(ComparisonByFile, InMarkdownEachCellHoldsTheMedianRatioAndVerdict)
{
    ComparisonResult result;
    // The type of the list is taken from its first element, which is why that one is written as a
    // pair and the second can be braces alone.
    for (const auto& [name, times] : {std::pair{"old.json", std::vector<double>{4.9, 5, 5.1, 5.2}}, {"new.json", {9.8, 10, 10.2, 10.4}}})
        result.files.push_back(ReadComparedFile(name, JsonReport(ScriptedRecord({{"Slower", InputType::Single, false, times}}))));
    // After the loop, because the rows are built from all the files together, with the first as
    // the baseline.
    result.rows = Compare(result.files);
    // The medians are 5.05, between 5 and 5.1, and 10.1, between 10 and 10.2, so the ratio is 2.
    // With four times on each side and no overlap, the exact two-sided U test gives 2 of the 70
    // possible arrangements, which is 0.0286.
    EXPECT_EQ(ComparisonDocument("markdown", result)->toStdString(),
        "| candidate/setting | [1] old.json | [2] new.json |\n|---|---:|---:|\n"
        "| Slower/Extended/rmNearest | 5.05 ns (baseline) | 10.1 ns (2.000, slower, p=0.0286) |\n");
}

} // namespace
