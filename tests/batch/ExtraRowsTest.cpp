// A row of its own added for one test to each table the runner reads (the wide modes, the output
// formats, the contract presets) is taken end to end: accepted as an option, run, written.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <bit>
#include <sstream>
#include <vector>

#include "batch/BatchRunner.h"
#include "candidates/Contract.h"
#include "results/Reporters.h"
#include "tests/routines/RoutineFolder.h"
#include "tests/support/KeptCandidates.h"
#include "tests/support/KeptState.h"
#include "tests/support/SessionFixture.h"
#include "tests/validation/PlantedRoutines.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideModes.h"

using namespace trunc32;

namespace {

// What a caller of the program would see of one run: its exit status and the text of both streams.
// When the options are refused, err holds the parser's message.
struct RunnerOutput {
    int status;
    std::string out;
    std::string err;
};

// Runs the batch inside the test's own process, so that a table replaced here is the one the
// parser, the loader and the runner read; a child process would have its own tables. Parsing,
// loading and running follow in that order, and the first stage that fails gives the status.
RunnerOutput RunBatchOn(const std::vector<std::string>& arguments)
{
    const auto parsed = ParseBatchOptions(arguments);
    if (!std::holds_alternative<BatchOptions>(parsed))
        return {ExitUsage, {}, std::get<UsageError>(parsed).message};
    // A reference into parsed, which therefore has to live until the run is over.
    const BatchOptions& options = std::get<BatchOptions>(parsed);
    std::ostringstream out, err;
    // Anything but ExitPassed ends here, before a session exists, with whatever the loader wrote
    // to err.
    if (const int loaded = LoadBatchRoutines(options, err); loaded != ExitPassed)
        return {loaded, out.str(), err.str()};
    RecordedSession runner;
    const int status = RunBatch(runner.session, options, out, err);
    return {status, out.str(), err.str()};
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The usage text with its descriptions' lines joined.
std::string Usage() { return QString::fromStdString(BatchUsage()).replace(QRegularExpression(QStringLiteral("\\n +")), QStringLiteral(" ")).toStdString(); }

// Text that is not JSON, or has no such member, comes out as an empty array, so a caller checks
// the size before it trusts an entry.
QJsonArray Validations(const std::string& json)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["validations"].toArray();
}

// A wide mode for the tests: five fixed doubles, judged by the vector engine as a file's cases
// are. While a FixedInputsMode lives, the table in force is the shipped one with this row after it.
class FixedInputsMode {
public:
    // The inputs' lines as the documents give them.
    static constexpr const char* Place = "five fixed inputs";

private:
    // The input travels as the bit pattern of the double and the result as the 32 bits of the
    // answer, so -2 is written 0xFFFFFFFE.
    static VectorCase Case(std::uint64_t line, double x, std::uint32_t result, bool invalid = false)
    {
        return {line, InputType::Double, std::bit_cast<std::uint64_t>(x), 0, result, invalid};
    }

    static std::vector<ValidationResult> RunFixed(const WideRun& run, WideRunInfo& info)
    {
        // The expected answers drop the fraction: -2.75 gives -2, -0.5 gives 0, and 2147483647.75
        // still fits as 0x7FFFFFFF. 2147483648.0 is one past the largest int32, so it alone is
        // marked invalid and is the "1 refused" of the reports below.
        const std::vector<VectorCase> cases{Case(1, 1.5, 1), Case(2, -2.75, 0xFFFFFFFE), Case(3, 2147483647.75, 0x7FFFFFFF),
            Case(4, 2147483648.0, 0x80000000, true), Case(5, -0.5, 0)};
        // Comes back as the entry's "file" in the JSON document.
        info.file = Place;
        run.announce("Fixed inputs: " + std::to_string(cases.size()) + " Double");
        const NamedRoutine candidate = run.active(InputType::Double);
        // The span covers the single local routine, so it is good just for the length of this
        // call.
        return ValidateVectors(cases, std::span(&candidate, 1), run.options);
    }

    static constexpr std::string_view Double[] = {"double"};

    // Has to stay declared before table_: members are built in this order and destroyed in
    // reverse, so the replaced table is withdrawn before the rows it points to are gone.
    std::vector<WideMode> rows_ = [] {
        std::vector<WideMode> rows(ShippedWideModes().begin(), ShippedWideModes().end());
        // The first word serves twice, as the option --fixed and as "mode" in the JSON, although
        // the row shares ValidationMode::Vectors.
        rows.push_back({"fixed", ValidationMode::Vectors, "type", Double, "Checks five fixed inputs of the active candidate.", 1, false,
            nullptr, {}, WidePlace::File, WideWhere::Line, RunFixed});
        return rows;
    }();
    // The lambda keeps this and hands out a view of rows_, so the object must stay where it was
    // built while the override lives.
    const Seam<std::span<const WideMode>()>::Override table_ =
        WideModeTableChoice().Replace([this] { return std::span<const WideMode>(rows_); });
};

TEST(ExtraRows, AWideModeRowIsAnOptionRunThroughTheSessionOnItsActiveCandidateAndWrittenIntoTheJson)
{
    const KeptState kept;
    {
        const FixedInputsMode fixed;
        EXPECT_TRUE(Holds(Usage(), "--fixed <type>")) << Usage();
        EXPECT_TRUE(Holds(Usage(), "Checks five fixed inputs of the active candidate. One of: double.")) << Usage();

        const RunnerOutput passed = RunBatchOn({"--double", "Trunc32DoubleRVN1", "--fixed", "double", "--quiet", "--format", "json"});
        EXPECT_EQ(passed.status, ExitPassed) << passed.err;
        // The announcement and the summary are looked for on standard error, because standard
        // output carries the JSON document that is parsed next.
        EXPECT_TRUE(passed.err.starts_with("Fixed inputs: 5 Double\nTrunc32DoubleRVN1 Extended/rmNearest: 5 inputs checked, 1 refused")) << passed.err;
        const QJsonArray entries = Validations(passed.out);
        ASSERT_EQ(entries.size(), 1) << passed.out;
        const QJsonObject entry = entries[0].toObject();
        EXPECT_EQ(entry["mode"], "fixed");
        EXPECT_EQ(entry["file"], FixedInputsMode::Place);
        EXPECT_EQ(entry["candidate"], "Trunc32DoubleRVN1");
        EXPECT_EQ(entry["values_checked"].toInt(), 5);
        EXPECT_EQ(entry["disagreements"].toInt(), 0);

        // The routine in the session's Double cell is the one judged: wrong on the negative fractions.
        RecordedSession runner;
        // Set once the session exists and before the run. The options below name no --double
        // candidate, so the report speaks of "the active Double candidate" instead of a name.
        Trunc32DoubleFunction = PlantedDoubleFloors;
        const auto parsed = ParseBatchOptions({"--round", "rmUp", "--fixed", "double", "--quiet", "--format", "json"});
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
        std::ostringstream out, err;
        EXPECT_EQ(RunBatch(runner.session, std::get<BatchOptions>(parsed), out, err), ExitFailed) << err.str();
        EXPECT_TRUE(Holds(err.str(), "the active Double candidate Extended/rmUp: 5 inputs checked, 1 refused (the fault raised "
                                     "unmasked on 1 of them), 2 disagreements\n  line 2: ")) << err.str();
        const QJsonObject planted = Validations(out.str())[0].toObject();
        EXPECT_EQ(planted["mode"], "fixed");
        EXPECT_EQ(planted["disagreements"].toInt(), 2);
        EXPECT_EQ(planted["first_disagreements"][0]["line"].toInt(), 2);
        EXPECT_EQ(planted["first_disagreements"][1]["line"].toInt(), 5);
    }
    // The override ended with the block, so the same words are now refused by the parser.
    const auto gone = ParseBatchOptions({"--fixed", "double"});
    ASSERT_TRUE(std::holds_alternative<UsageError>(gone));
    EXPECT_TRUE(Holds(std::get<UsageError>(gone).message, "unknown option '--fixed'")) << std::get<UsageError>(gone).message;
    EXPECT_FALSE(Holds(Usage(), "--fixed"));
}

// An output format for the tests: a line per validation, its candidate and its outcome.
QByteArray OutcomeLines(const RunRecord& record)
{
    QByteArray lines;
    // Any outcome other than Passed is written as failed; a record without validations gives empty
    // output.
    for (const RoundValidation& v : record.validations)
        lines += QByteArray::fromStdString(v.result.candidate) + (v.result.outcome == Outcome::Passed ? " passed\n" : " failed\n");
    return lines;
}

TEST(ExtraRows, AnOutputFormatRowIsAcceptedByFormatAndWritesTheWholeOutput)
{
    {
        std::vector<Reporter> rows(ShippedReporters().begin(), ShippedReporters().end());
        rows.push_back({"outcomes", "a line per validation", OutcomeLines, false});
        // The view refers to rows, which is declared first and so outlives the override.
        const auto table = ReporterTableChoice().Replace([&rows] { return std::span<const Reporter>(rows); });
        // The added row is the last of the table, so the usage text puts its "or" before it.
        EXPECT_TRUE(Holds(Usage(), "tap (TAP version 13, a test point per validation and run) or outcomes (a line per validation).")) << Usage();

        const KeptState kept;
        const RunnerOutput run = RunBatchOn({"--single", "Trunc32SingleMWT", "--validate", "single", "--exhaustive", "single", "--range", "0:FF",
            "--quiet", "--format", "outcomes"});
        EXPECT_EQ(run.status, ExitPassed) << run.err;
        // One line for --validate and one for --exhaustive. The comparison is exact, so any other
        // text on standard output would fail it.
        EXPECT_EQ(run.out, "Trunc32SingleMWT passed\nTrunc32SingleMWT passed\n");
    }
    EXPECT_TRUE(std::holds_alternative<UsageError>(ParseBatchOptions({"--format", "outcomes"})));
}

// A contract preset for the tests: seven for every input the reference refuses.
constexpr ContractPreset Seven{"seven", {PromiseRule::Value, 7}, {PromiseRule::Value, 7}, {PromiseRule::Value, 7}};

TEST(ExtraRows, AContractPresetRowIsAcceptedByRoutineAndJudgedByTheWalk)
{
    const KeptState kept;
    const KeptCandidates candidates;
    const RoutineFolder folder;
    const std::string source = folder.Write("seven.c",
        "#include <stdint.h>\n"
        "int32_t trunc_seven(float x) { return x >= -2147483648.0f && x < 2147483648.0f ? (int32_t)x : 7; }\n");
    // Huge singles, +infinity and NaNs: every one refused by the reference.
    const auto walk = [&](const char* contract) {
        // The bounds are bit patterns, both included: 256 finite values up to the largest single,
        // then infinity and 255 NaNs, 512 in all. The source answers 7 to each, since a comparison
        // with NaN is false.
        return RunBatchOn({"--routine", "single=" + source + ",contract=" + contract, "--single", "trunc_seven", "--exhaustive", "single",
            "--range", "7F7FFF00:7F8000FF", "--quiet"});
    };
    {
        std::vector<ContractPreset> rows(ShippedContractPresets().begin(), ShippedContractPresets().end());
        rows.push_back(Seven);
        const auto table = ContractPresetChoice().Replace([&rows] { return std::span<const ContractPreset>(rows); });
        EXPECT_TRUE(Holds(Usage(), "any, seven, or three outcomes")) << Usage();

        const RunnerOutput kept7 = walk("seven");
        EXPECT_EQ(kept7.status, ExitPassed) << kept7.err;
        EXPECT_TRUE(Holds(kept7.out, "trunc_seven Extended/rmNearest: 512 inputs checked, 512 refused by the reference, answered as "
                                     "contract seven says, 0 disagreements\n")) << kept7.out;
        // Each walk loads the routine under this same name, so it is taken out before the next
        // one.
        Candidates().Remove("trunc_seven");

        // The same routine held to another preset breaks it on every input.
        const RunnerOutput broken = walk("saturate");
        EXPECT_EQ(broken.status, ExitFailed) << broken.err;
        EXPECT_TRUE(Holds(broken.out, "answered as contract saturate says, 512 disagreements\n")) << broken.out;
        Candidates().Remove("trunc_seven");
    }
    const RunnerOutput gone = walk("seven");
    // The preset's name is unknown again, which is a usage error and not a failed check: no input
    // is judged.
    EXPECT_EQ(gone.status, ExitUsage);
    EXPECT_TRUE(Holds(gone.err, "unknown contract \"seven\"")) << gone.err;
}

} // namespace
