/*
 * Runs the batch commands that judge a routine over many inputs, a range of singles, a sample of
 * doubles or a file of vectors, and checks the exit status, the text, the JSON and the CSV they
 * give. Arguments go through ParseBatchOptions into RunBatch with a RecordedSession, and string
 * streams stand in for standard output and standard error. Where a test needs disagreements it
 * plants a wrong routine, a wrong reference or an altered vector before the run, so that their
 * number and place are known beforehand. Ranges are given as bit patterns in hex, both ends
 * included.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "batch/BatchRunner.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/RtlTrunc.h"
#include "tests/support/KeptState.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/support/SessionFixture.h"
#include "tests/validation/PlantedRoutines.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

// The two streams are kept apart because several tests turn on which of them a line went to:
// progress, summaries and messages on one side, results or a document on the other.
struct WideRun {
    int status;
    std::string out;
    std::string err;
};

// Each call makes its own session, so two runs compared in one test do not share one. The
// arguments must parse: EXPECT only records a failure, and std::get would then throw. A test with
// a loaded routine makes its LoadedCandidate before calling this.
WideRun RunBatchOn(std::vector<std::string> arguments)
{
    const auto parsed = ParseBatchOptions(arguments);
    EXPECT_TRUE(std::holds_alternative<BatchOptions>(parsed));
    RecordedSession runner;
    std::ostringstream out, err;
    const int status = RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err);
    return {status, out.str(), err.str()};
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(WideCommands, ExhaustiveSingleAllOnASlicePrintsEveryCandidateAndTheSseRefusalByDesign)
{
    // The range straddles the lower limit of a 32-bit integer. CEFFFF00 to CEFFFFFF are 256
    // singles above -2147483648, CF000000 is that value itself, and CF000001 to CF0000FF are 255
    // singles below it: 512 inputs, 255 of them refused.
    const WideRun run = RunBatchOn({"--single", "all", "--precision", "Double", "--exhaustive", "single", "--range", "CEFFFF00:CF0000FF", "--threads", "3"});
    EXPECT_EQ(run.status, ExitPassed) << run.out << run.err;
    EXPECT_TRUE(Holds(run.out, "Every single from 0xCEFFFF00 to 0xCF0000FF against TruncSingleRTL\n")) << run.out;
    for (const char* name : {"Trunc32SingleRVN1", "Trunc32SingleMWT", "Trunc32SingleGYB1SSE3"})
        EXPECT_TRUE(Holds(run.out, std::string(name) + " Double/rmNearest: 512 inputs checked, 255 refused (the fault raised unmasked on 4 of them), 0 disagreements\n"))
            << run.out;
    // The SSE routine also refuses CF000000, which does fit. That input is counted on its own and
    // not as a disagreement, so the run still passes.
    EXPECT_TRUE(Holds(run.out, "Trunc32SingleRVNSSE_2 Double/rmNearest: 512 inputs checked, 255 refused (the fault raised unmasked on 4 of them), "
                               "1 refused at -2147483648 by the SSE routines' design, 0 disagreements\n")) << run.out;
    // Without --quiet the progress goes to standard error, up to 100.0%.
    EXPECT_TRUE(Holds(run.err, "Trunc32SingleGYB1SSE3 Double/rmNearest: 100.0%")) << run.err;
}

// The summary says a refused input was refused where every outcome of the contract raises,
// however the contract is written, and answered as the contract says where it does not.
TEST(WideCommands, TheRefusedCountIsWordedByWhatTheContractSaysNotByItsName)
{
    struct Case {
        const char* contract;
        TTrunc32SingleFunction routine;
        const char* wording;
    };
    // The second contract spells out the first and must be worded alike. The last one raises in
    // one of its three outcomes only, which is not enough for the wording of a refusal. The counts
    // are those of the same range in the test above.
    const Case cases[] = {
        {"raise", RecordingSingle, "255 refused (the fault raised unmasked on 4 of them), "},
        {"raise/raise/raise", RecordingSingle, "255 refused (the fault raised unmasked on 4 of them), "},
        {"indefinite", PlantedSingleSilentIndefinite, "255 refused by the reference, answered as contract indefinite says, "},
        {"-0x80000000/0x80000000/raise", PlantedSingleSilentIndefinite,
            "255 refused by the reference, answered as contract -0x80000000/0x80000000/raise says, "},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each contract has a candidate of its own, gone before the next
        // one of the same name is made.
        const LoadedCandidate loaded("my_trunc", c.routine, "my_trunc.c", c.contract);
        const WideRun run = RunBatchOn({"--single", "my_trunc", "--precision", "Double", "--exhaustive", "single", "--range",
            "CEFFFF00:CF0000FF", "--quiet"});
        EXPECT_EQ(run.status, ExitPassed) << c.contract << '\n' << run.out << run.err;
        // The match ends before the number of disagreements; ExitPassed above covers that part.
        EXPECT_TRUE(Holds(run.out, std::string("my_trunc Double/rmNearest: 512 inputs checked, ") + c.wording)) << c.contract << '\n' << run.out;
    }
}

TEST(WideCommands, QuietSilencesTheProgressOnly)
{
    // 0 to FFF are 0x1000 patterns, hence the 4096 inputs. No routine or setting is named, so the
    // line also shows what is taken then: Trunc32SingleRVN1 under Extended/rmNearest.
    const WideRun run = RunBatchOn({"--exhaustive", "single", "--range", "0:FFF", "--quiet"});
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Holds(run.out, "Trunc32SingleRVN1 Extended/rmNearest: 4096 inputs checked")) << run.out;
}

TEST(WideCommands, ASampleNamesItsSeedAndGivesTheSameLinesOnAnyNumberOfThreads)
{
    const WideRun two = RunBatchOn({"--double", "Trunc32DoubleRVNSSE2_2", "--sample", "double", "3000", "--seed", "11", "--threads", "2", "--quiet"});
    const WideRun five = RunBatchOn({"--double", "Trunc32DoubleRVNSSE2_2", "--sample", "double", "3000", "--seed", "11", "--threads", "5", "--quiet"});
    EXPECT_EQ(two.status, ExitPassed) << two.out;
    // The edge values are checked on top of the sample: 3000 and 9044052 make the 9047052 inputs
    // of the routine's line.
    EXPECT_TRUE(Holds(two.out, "Sample of 3000 Double inputs and 9044052 edge values, seed 11\n")) << two.out;
    EXPECT_TRUE(Holds(two.out, "Trunc32DoubleRVNSSE2_2 Extended/rmNearest: 9047052 inputs checked")) << two.out;
    EXPECT_TRUE(Holds(two.out, "at -2147483648 by the SSE routines' design, 0 disagreements")) << two.out;
    // The whole text is compared, so neither the counts nor the order of the lines may depend on
    // how the work was split among the threads.
    EXPECT_EQ(five.out, two.out);
}

TEST(WideCommands, AVectorFileWithAnAlteredLineExitsWithOneAndNamesThatLine)
{
    std::ifstream original(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/f64_to_i32_minMag_level2.txt");
    const std::string altered = testing::TempDir() + "altered_f64_vectors.txt";
    std::ofstream copy(altered);
    std::string line;
    // Lines are counted from 1, as the report counts them. The first 17 characters are the
    // double's 16 hex digits and a space; they stay, and the expected result becomes 5. The input
    // is untouched, so the routine still answers correctly and only the expectation is wrong.
    for (int number = 1; std::getline(original, line); ++number)
        copy << (number == 77 ? line.substr(0, 17) + "00000005 00" : line) << '\n';
    // Closed before the run, since lines still in the stream's buffer would be absent when
    // RunBatch reads the file.
    copy.close();

    const WideRun run = RunBatchOn({"--double", "Trunc32DoubleGYBSSE3", "--vectors", altered, "--quiet"});
    EXPECT_EQ(run.status, ExitFailed);
    EXPECT_TRUE(Holds(run.out, "26112 Double cases")) << run.out;
    // The comma before and the line end after pin the count to exactly 1, in the singular; "11
    // disagreements" would not match.
    EXPECT_TRUE(Holds(run.out, ", 1 disagreement\n  line 77: 0x")) << run.out;
    EXPECT_TRUE(Holds(run.out, "expected 5, got ")) << run.out;
    std::remove(altered.c_str());
}

// The inputs of a run's disagreements, in order, as its text names them.
std::vector<std::string> DisagreeingInputs(const std::string& out)
{
    std::vector<std::string> inputs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find("0x"); line.starts_with("  ") && at != std::string::npos)
            inputs.push_back(line.substr(at, line.find(' ', at) - at));
    return inputs;
}

// Every disagreement goes into the file, not only the ten the text names, and --vectors on the
// file finds the same ones again under the setting its comment names.
TEST(WideCommands, FailuresWritesEveryDisagreementAsAVectorFileThatVectorsRunsAgain)
{
    // The process id keeps two test processes that share the temporary folder from writing the
    // same file.
    const std::string failures = testing::TempDir() + "wide_failures_" + std::to_string(::getpid()) + ".txt";
    const LoadedCandidate loaded("floors", PlantedSingleRoundsUnderSingleDown, "floors.c");
    // -1 and the 255 negative fractions below it: flooring gets each of those wrong under Single/rmDown.
    const WideRun walked = RunBatchOn({"--single", "floors", "--precision", "Single", "--round", "rmDown", "--exhaustive", "single",
        "--range", "BF800000:BF8000FF", "--failures", failures, "--quiet"});
    EXPECT_EQ(walked.status, ExitFailed) << walked.out << walked.err;
    // 256 singles are walked, but -1 is whole and flooring leaves it alone, so 255 disagree.
    EXPECT_TRUE(Holds(walked.out, ", 255 disagreements\n")) << walked.out;

    std::ifstream file(failures);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u + 255u) << "a heading, the setting, a line per disagreement";
    EXPECT_EQ(lines[1], "# floors under Single/rmDown");
    // The second column is the right answer and not the routine's: BF800001 lies just below -1,
    // truncation gives -1, which is FFFFFFFF, and flooring would give -2. The lines follow the
    // order of the range.
    EXPECT_EQ(lines[2], "BF800001 FFFFFFFF 00");
    EXPECT_EQ(lines.back(), "BF8000FF FFFFFFFF 00");

    const WideRun again = RunBatchOn({"--single", "floors", "--precision", "Single", "--round", "rmDown", "--vectors", failures, "--quiet"});
    EXPECT_EQ(again.status, ExitFailed) << again.out << again.err;
    // The heading and the setting are not counted as cases, and -1, which agreed, never went into
    // the file.
    EXPECT_TRUE(Holds(again.out, "255 Single cases")) << again.out;
    EXPECT_TRUE(Holds(again.out, ": 255 inputs checked, 0 refused (the fault raised unmasked on 0 of them), 255 disagreements\n")) << again.out;
    // This count also keeps the next comparison from passing on two empty lists. The text names
    // only the first of the 255 disagreements, so it is those first ones that must come back in
    // the same order.
    EXPECT_EQ(DisagreeingInputs(walked.out).size(), ReportedDisagreements);
    EXPECT_EQ(DisagreeingInputs(again.out), DisagreeingInputs(walked.out));
    std::remove(failures.c_str());
}

// A failure of the checks goes into the file too, as the input it failed on.
TEST(WideCommands, FailuresWritesTheInputACheckOfValidateFailedOn)
{
    const std::string failures = testing::TempDir() + "suite_failures_" + std::to_string(::getpid()) + ".txt";
    const LoadedCandidate loaded("floors", PlantedDoubleFloors, "floors.c");
    const WideRun run = RunBatchOn({"--double", "floors", "--validate", "double", "--failures", failures, "--quiet"});
    EXPECT_EQ(run.status, ExitFailed) << run.out << run.err;
    std::ifstream file(failures);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    // A heading, the setting and a single case: the input that the check failed on.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_TRUE(lines[1].starts_with("# floors under ")) << lines[1];
    const auto cases = ReadVectorFile(failures);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].type, InputType::Double);
    // The file must hold the truncation and not the floor that the planted routine returned. An
    // input of -1.5 would stand there with -1, not -2.
    EXPECT_EQ(static_cast<std::int32_t>(cases[0].result), std::int32_t(std::trunc(std::bit_cast<double>(cases[0].low))));
    std::remove(failures.c_str());
}

// With a document on standard output, the summaries go to standard error and the results into
// the document: each disagreement with its bits, decimal, expected, got and the vector's line.
TEST(WideCommands, TheDisagreementsGoIntoTheJsonAndTheCsvAndTheSummariesToStandardError)
{
    std::ifstream original(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/f64_to_i32_minMag_level2.txt");
    // A name different from the earlier test's, so the two do not overwrite each other's file when
    // they run at the same time.
    const std::string altered = testing::TempDir() + "altered_f64_vectors_doc.txt";
    std::ofstream copy(altered);
    std::string line;
    for (int number = 1; std::getline(original, line); ++number)
        copy << (number == 77 ? line.substr(0, 17) + "00000005 00" : line) << '\n';
    copy.close();

    const WideRun json = RunBatchOn({"--double", "Trunc32DoubleGYBSSE3", "--vectors", altered, "--quiet", "--format", "json"});
    EXPECT_EQ(json.status, ExitFailed);
    EXPECT_TRUE(Holds(json.err, "26112 Double cases")) << json.err;
    // Text that is not JSON parses to a null document and so to an empty array, which the size
    // check below reports together with the output.
    const QJsonArray validations = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["validations"].toArray();
    ASSERT_EQ(validations.size(), 1) << json.out;
    const QJsonObject entry = validations[0].toObject();
    EXPECT_EQ(entry["mode"], "vectors");
    EXPECT_EQ(entry["file"].toString().toStdString(), altered);
    EXPECT_EQ(entry["candidate"], "Trunc32DoubleGYBSSE3");
    EXPECT_EQ(entry["outcome"], "Failed");
    EXPECT_EQ(entry["values_checked"].toInt(), 26112);
    EXPECT_EQ(entry["disagreements"].toInt(), 1);
    const QJsonObject first = entry["first_disagreements"][0].toObject();
    EXPECT_EQ(first["line"].toInt(), 77);
    // expected is a string while line is a number. The strings leave room for answers that are not
    // plain numbers, such as "1234 (the exact truncation)" further down.
    EXPECT_EQ(first["expected"], "5");
    EXPECT_TRUE(first["input_bits"].toString().startsWith("0x")) << json.out;
    EXPECT_FALSE(first["input"].toString().isEmpty());
    EXPECT_FALSE(first["got"].toString().isEmpty());

    const WideRun csv = RunBatchOn({"--double", "Trunc32DoubleGYBSSE3", "--vectors", altered, "--quiet", "--format", "csv"});
    EXPECT_EQ(csv.status, ExitFailed);
    // The lookahead drops the context and warning rows, and SkipEmptyParts the empty piece after
    // the last newline. What remains is the header, the summary of the run and its one
    // disagreement.
    const QStringList rows = QString::fromStdString(csv.out).split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!context,|warning,)"));
    ASSERT_EQ(rows.size(), 3) << csv.out;
    const QStringList header = rows[0].split(u',');
    const QStringList summary = rows[1].split(u',');
    const QStringList disagreement = rows[2].split(u',');
    // Columns are found by name, so their order may change. For a name not in the header indexOf
    // gives -1 and value(-1) an empty string, so a lost column fails the comparison instead of
    // reading out of bounds.
    const auto field = [&](const QStringList& row, const char* name) { return row.value(static_cast<int>(header.indexOf(QLatin1String(name)))); };
    EXPECT_EQ(field(summary, "kind"), "vectors");
    EXPECT_EQ(field(summary, "disagreements"), "1");
    EXPECT_EQ(field(disagreement, "kind"), "disagreement");
    EXPECT_EQ(field(disagreement, "line"), "77");
    EXPECT_EQ(field(disagreement, "expected"), "5");
    // The input's bits are taken from the JSON run, so both documents have to write them in the
    // same way.
    EXPECT_EQ(field(disagreement, "input_bits"), first["input_bits"].toString());
    std::remove(altered.c_str());
}

// A planted routine, one too many at one single: found by --exhaustive and written whole.
TEST(WideCommands, AnExhaustiveRunsDisagreementIsInTheJson)
{
    const auto parsed = ParseBatchOptions({"--exhaustive", "single", "--range", "449A5200:449A52FF", "--quiet", "--format", "json"});
    RecordedSession runner;
    // Done by hand because RunBatchOn leaves no room between making the session and the run.
    // Without --single the walk judges the routine this pointer holds.
    Trunc32SingleFunction = PlantedSingleWrongAtOneInput;
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err), ExitFailed);
    const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object()["validations"][0].toObject();
    EXPECT_EQ(entry["mode"], "exhaustive");
    EXPECT_EQ(entry["range"].toObject(), (QJsonObject{{"first", "0x449A5200"}, {"last", "0x449A52FF"}}));
    EXPECT_EQ(entry["values_checked"].toInt(), 256);
    // The range runs from 1234.5625 to about 1234.594, so 1234 is right for each of its 256
    // singles. Comparing the whole array also rules out a second entry and further keys, such as a
    // line, which belongs to vector files.
    EXPECT_EQ(entry["first_disagreements"].toArray(), QJsonArray({QJsonObject{{"input_bits", "0x449A522B"}, {"input", "1.23456775e+03"},
        {"expected", "1234"}, {"got", "1235"}}})) << out.str();
}

// A walk that stops at --max-disagreements says so in both documents: at least that many, the
// rest of the range unchecked.
TEST(WideCommands, AWalkStoppedAtTheMaximumSaysSoInTheJsonAndTheCsv)
{
    // The range holds 0x800000 singles, from -0.5 down to just above -1. Truncation gives 0 there
    // and flooring -1, so disagreements come at once and the walk can stop long before the end.
    const std::vector<std::string> walk{"--precision", "Single", "--round", "rmDown", "--exhaustive", "single", "--range",
        "BF000000:BF7FFFFF", "--max-disagreements", "5", "--threads", "3", "--quiet", "--format"};
    for (const char* format : {"json", "csv"}) {
        std::vector<std::string> arguments = walk;
        arguments.push_back(format);
        const auto parsed = ParseBatchOptions(arguments);
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
        RecordedSession runner;
        const KeptState kept;
        Trunc32SingleFunction = PlantedSingleRoundsUnderSingleDown;
        std::ostringstream out, err;
        EXPECT_EQ(RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err), ExitFailed) << err.str();
        if (std::string(format) == "json") {
            const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object()["validations"][0].toObject();
            EXPECT_EQ(entry["max_disagreements"].toInt(), 5);
            EXPECT_EQ(entry["stopped_at_maximum"], true);
            // At least 5 and not exactly 5: with three threads the walk may find more before it
            // stops.
            EXPECT_GE(entry["disagreements"].toInt(), 5);
            EXPECT_LT(entry["values_checked"].toInteger(), 0x800000) << "the rest of the range is unchecked";
            // Ten entries although the maximum is 5: the maximum stops the walk but does not
            // shorten the list.
            EXPECT_EQ(entry["first_disagreements"].toArray().size(), 10);
        } else {
            // No rows are filtered out here, so the result's row must come directly after the
            // header.
            const QStringList rows = QString::fromStdString(out.str()).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GE(rows.size(), 2);
            const QStringList header = rows[0].split(u',');
            const QStringList wide = rows[1].split(u',');
            // Equal lengths show that no field brought a comma of its own, which would shift the
            // columns looked up by position below.
            ASSERT_EQ(wide.size(), header.size()) << rows[1].toStdString();
            EXPECT_EQ(wide[header.indexOf("kind")], "exhaustive");
            EXPECT_EQ(wide[header.indexOf("stopped_at_maximum")], "true");
        }
    }
}

// Each document says how a wide check judged the refused inputs: the text only when sampled,
// the JSON and the CSV always.
TEST(WideCommands, SampledRefusalsAreSaidInTheTextTheJsonAndTheCsv)
{
    // The mirror of the negative range: 4F000000 is 2147483648, one more than the largest 32-bit
    // integer, so it is refused as well and the count is 256, not 255.
    const std::vector<std::string> walk{"--exhaustive", "single", "--range", "4EFFFF00:4F0000FF", "--threads", "2", "--quiet"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = walk;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunBatchOn(arguments);
    };
    const WideRun text = with({"--refusals", "sampled"});
    EXPECT_EQ(text.status, ExitPassed) << text.err;
    EXPECT_TRUE(Holds(text.out, "Trunc32SingleRVN1 Extended/rmNearest: 512 inputs checked, 256 refused (the fault raised unmasked on 4 of "
                                "them), refusals sampled (one in 256 judged by its own call, the rest by their value), 0 disagreements\n"))
        << text.out;
    // Without the option the text keeps silent about refusals, while the last check of this test
    // finds "every" in the JSON.
    EXPECT_FALSE(Holds(with({}).out, "sampled"));
    for (const char* refusals : {"every", "sampled"}) {
        const WideRun json = with({"--refusals", refusals, "--format", "json"});
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["validations"][0].toObject();
        EXPECT_EQ(entry["refusals"], refusals) << json.out;
        const WideRun csv = with({"--refusals", refusals, "--format", "csv"});
        const QStringList rows = QString::fromStdString(csv.out).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(rows.size(), 2);
        const QStringList header = rows[0].split(u',');
        const QStringList wide = rows[1].split(u',');
        ASSERT_EQ(wide.size(), header.size()) << rows[1].toStdString();
        EXPECT_EQ(wide[header.indexOf("kind")], "exhaustive");
        EXPECT_EQ(wide[header.indexOf("refusals")], refusals);
    }
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(with({"--format", "json"}).out)).object()["validations"][0]["refusals"],
        "every") << "the default";
}

// The reference off by one at one pattern, against the exact truncation.
std::int64_t ReferenceOffAtOne(float x) { return RtlTruncSingle(x) + (std::bit_cast<std::uint32_t>(x) == 0x449A522B); }

TEST(WideCommands, AReferenceThatDisagreesWithTheExactTruncationFailsTheRunWithItsOwnMessageAndJsonEntry)
{
    // Held to the end of the test, so that both runs below are judged against the planted
    // reference.
    const auto planted = SingleReferenceChoice().Replace([] { return SingleReference{ReferenceOffAtOne}; });
    const WideRun text = RunBatchOn({"--exhaustive", "single", "--range", "449A5200:449A52FF", "--quiet"});
    // ExitError and not ExitFailed, although the candidate has a disagreement too: a wrong
    // reference decides the status.
    EXPECT_EQ(text.status, ExitError) << text.out << text.err;
    EXPECT_TRUE(Holds(text.err, "trunc32bench-batch: TruncSingleRTL Extended/rmNearest: the reference TruncSingleRTL disagrees with "
                                "the exact truncation on 1 pattern\n")) << text.err;
    // The reference's line first, then the candidate judged against it there.
    EXPECT_TRUE(text.out.starts_with("Every single from 0x449A5200 to 0x449A52FF against TruncSingleRTL\n"
                                     "TruncSingleRTL Extended/rmNearest: 256 inputs checked, 0 refused (the fault raised unmasked on 0 of them), "
                                     "1 disagreement\n"
                                     "  0x449A522B (1.23456775e+03): expected 1234 (the exact truncation), got 1235 (the reference)\n"
                                     "Trunc32SingleRVN1 Extended/rmNearest: 256 inputs checked, 0 refused (the fault raised unmasked on 0 of them), "
                                     "1 disagreement\n"
                                     "  0x449A522B (1.23456775e+03): expected 1235, got 1234\n")) << text.out;

    const WideRun json = RunBatchOn({"--exhaustive", "single", "--range", "449A5200:449A52FF", "--quiet", "--format", "json"});
    EXPECT_EQ(json.status, ExitError);
    const QJsonArray entries = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["validations"].toArray();
    // The reference has an entry of its own, ahead of the candidate's, as in the text.
    ASSERT_EQ(entries.size(), 2) << json.out;
    const QJsonObject reference = entries[0].toObject();
    EXPECT_EQ(reference["candidate"], "TruncSingleRTL");
    EXPECT_EQ(reference["outcome"], "Failed");
    EXPECT_EQ(reference["first_disagreements"].toArray(), QJsonArray({QJsonObject{{"input_bits", "0x449A522B"}, {"input", "1.23456775e+03"},
        {"expected", "1234 (the exact truncation)"}, {"got", "1235 (the reference)"}}})) << json.out;
    // The candidate, judged against that reference, disagrees there.
    EXPECT_EQ(entries[1].toObject()["disagreements"].toInt(), 1);
}

TEST(WideCommands, AnUnreadableVectorFileIsAnErrorWithStatusThree)
{
    // The arguments parse, since the parser does not refuse the path; the error arises in the run,
    // and its message has to name the file.
    const WideRun run = RunBatchOn({"--vectors", "/nonexistent/vectors.txt", "--quiet"});
    EXPECT_EQ(run.status, ExitError);
    EXPECT_TRUE(Holds(run.err, "/nonexistent/vectors.txt")) << run.err;
}

TEST(WideCommands, AWideRunLeavesTheWindowsWordAsTheSelectionsMadeIt)
{
    const auto parsed = ParseBatchOptions({"--precision", "Single", "--round", "rmUp", "--exhaustive", "single", "--range", "4EFFFF00:4F0000FF",
        "--quiet"});
    RecordedSession runner;
    std::ostringstream out, err;
    RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err);
    const std::uint16_t selected = Default8087CW;
    // Bits 8 and 9 of the control word hold the precision, 00 for Single, and bits 10 and 11 the
    // rounding, 10 for up; together they read 1000 in binary, or 0x8.
    EXPECT_EQ((selected >> 8) & 0xF, 0x8u) << "Single and rmUp are in force";
    // The mask leaves out bit 6, a reserved bit of the x87 control word that can read back set
    // though it was written clear: 0x1332 may come back as 0x1372. The other bits must match after
    // the walk.
    EXPECT_EQ(Get8087CW() & 0xFFBF, selected & 0xFFBF);
    EXPECT_TRUE(Holds(out.str(), "Single/rmUp: 512 inputs checked")) << out.str();
}

} // namespace
