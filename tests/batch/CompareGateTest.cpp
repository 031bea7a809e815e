// The regression gate as a CI job meets it: the man page's two commands, the first giving new.json
// beside a kept old.json, the second judging them. A slowdown, a rename and too few rounds each
// fail the job with a line that says why; an unchanged run and a machine that got slower as a
// whole pass.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <sstream>

#include "report/ReportFile.h"
#include "results/JsonReport.h"
#include "tests/results/ScriptedRuns.h"
#include "tests/support/ChildProcess.h"

using namespace trunc32;

namespace {

const std::string Batch = TRUNC32_BATCH_EXECUTABLE;

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The words of a command as the man page prints it: ".B trunc32bench-batch \-\-compare ...".
std::vector<std::string> PrintedWords(std::string line)
{
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
        line.erase(at, 1);
    std::istringstream words(line);
    std::vector<std::string> result;
    for (std::string word; words >> word;)
        result.push_back(word);
    return {result.begin() + 2, result.end()};   // after ".B" and the program's name
}

// The man page's gate: the run that writes new.json, and the comparison with --threshold after it.
struct PrintedGate {
    std::vector<std::string> run;
    std::vector<std::string> compare;
};

PrintedGate ManPageGate()
{
    std::ifstream page(TRUNC32_SOURCE_DIR "/packaging/trunc32bench-batch.h2m");
    std::vector<std::string> lines;
    for (std::string line; std::getline(page, line);)
        lines.push_back(line);
    for (std::size_t i = 2; i < lines.size(); ++i)
        if (lines[i].starts_with(".B trunc32bench-batch") && Holds(lines[i], "\\-\\-threshold") && lines[i - 1] == ".br")
            return {PrintedWords(lines[i - 2]), PrintedWords(lines[i])};
    return {};
}

std::vector<double> Times(std::vector<double> ns, double factor)
{
    for (double& value : ns)
        value *= factor;
    return ns;
}

const std::vector<double> Candidate{5.0, 5.1, 4.9, 5.05};
const std::vector<double> Steady{6.0, 6.1, 5.9, 6.0};
const std::vector<double> Reference{4.6, 4.7, 4.64, 4.6};

// Four rounds of the Single reference and two candidates as --benchmark all writes them: the one
// named slower by its factor, and everything slower by the machine's.
std::vector<ScriptedCandidate> SingleRun(const char* changing, double slower = 1, double machine = 1)
{
    return {{"TruncSingleRTL", InputType::Single, true, Times(Reference, machine)},
        {"Trunc32SingleRVN1", InputType::Single, false, Times(Steady, machine)},
        {changing, InputType::Single, false, Times(Candidate, slower * machine)}};
}

class CompareGate : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        gate_ = ManPageGate();
        ASSERT_FALSE(gate_.compare.empty()) << "no gate with --threshold in the man page's examples";
    }

    void Write(const char* name, const std::vector<ScriptedCandidate>& run, SettingNames setting = {"Extended", "rmNearest"}) const
    {
        WriteFileBytes(QFile::encodeName(folder_.filePath(name)), JsonReport(ScriptedRecord(run, setting)));
    }

    // The runner with those words, in the folder that holds old.json and new.json.
    ChildResult Run(std::vector<std::string> words) const
    {
        words.insert(words.begin(), {"sh", "-c", "cd \"$1\" && shift && exec \"$0\" \"$@\"", Batch, folder_.path().toStdString()});
        return RunChild(words);
    }

    // The man page's comparison, with more words after it.
    ChildResult Judge(const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> words = gate_.compare;
        words.insert(words.end(), more.begin(), more.end());
        return Run(words);
    }

    QTemporaryDir folder_;
    PrintedGate gate_;
};

TEST_F(CompareGate, TheManPagesRunGivesEnoughRoundsForTheGateAndItsComparisonReadsTheTwoFiles)
{
    const std::string run = [&] {
        std::string words;
        for (const std::string& word : gate_.run)
            words += word + ' ';
        return words;
    }();
    const QRegularExpressionMatch repeat = QRegularExpression("--repeat ([0-9]+) ").match(QString::fromStdString(run));
    ASSERT_TRUE(repeat.hasMatch()) << run;
    EXPECT_GE(repeat.captured(1).toInt(), 4) << run;
    EXPECT_TRUE(Holds(run, "--benchmark all ")) << "times the references --relative divides by: " << run;
    EXPECT_TRUE(Holds(run, "--format json --output new.json ")) << run;
    EXPECT_EQ(std::vector<std::string>(gate_.compare.begin(), gate_.compare.begin() + 3),
        (std::vector<std::string>{"--compare", "old.json", "new.json"}));
}

TEST_F(CompareGate, ASlowdownOrARunGoneFailsWithALineNamingItAndAnUnchangedRunPasses)
{
    const struct {
        const char* what;
        std::vector<ScriptedCandidate> now;
        std::vector<std::string> more;
        int status;
        std::string line;   // on standard error; empty: nothing there
    } cases[] = {
        {"the same samples", SingleRun("Trunc32SingleMWT"), {}, 0, ""},
        {"twice as slow", SingleRun("Trunc32SingleMWT", 2), {}, 1,
            "trunc32bench-batch: Trunc32SingleMWT/Extended/rmNearest: slower in 'new.json' by 100.0 %: median time over the "
            "reference's 1.09 -> 2.17, p=0.0286\n"},
        {"renamed", SingleRun("Trunc32SingleMWT2"), {}, 1,
            "trunc32bench-batch: Trunc32SingleMWT/Extended/rmNearest: missing from 'new.json'"},
        {"renamed, allowed", SingleRun("Trunc32SingleMWT2"), {"--allow-missing"}, 0, ""},
        {"every time doubled, the reference's too", SingleRun("Trunc32SingleMWT", 1, 2), {}, 0, ""},
    };
    Write("old.json", SingleRun("Trunc32SingleMWT"));
    for (const auto& c : cases) {
        Write("new.json", c.now);
        const ChildResult judged = Judge(c.more);
        EXPECT_EQ(judged.status, c.status) << c.what << '\n' << judged.out << judged.err;
        if (c.line.empty())
            EXPECT_EQ(judged.err, "") << c.what;
        else
            EXPECT_TRUE(Holds(judged.err, c.line)) << c.what << '\n' << judged.err;
    }
    // Under another --precision every run name differs: each is missing, and allowing that leaves
    // nothing judged, which is no pass either.
    Write("new.json", SingleRun("Trunc32SingleMWT"), {"Double", "rmNearest"});
    const ChildResult other = Judge();
    EXPECT_EQ(other.status, 1) << other.err;
    EXPECT_TRUE(Holds(other.err, "Trunc32SingleRVN1/Extended/rmNearest: missing from 'new.json'")) << other.err;
    const ChildResult allowed = Judge({"--allow-missing"});
    EXPECT_EQ(allowed.status, 3) << allowed.err;
    EXPECT_TRUE(Holds(allowed.err, "no run of 'old.json' is in 'new.json': nothing to judge\n")) << allowed.err;

    // Without --relative the same doubling reads as every run slower: the drift the ratio cancels.
    Write("new.json", SingleRun("Trunc32SingleMWT", 1, 2));
    const ChildResult absolute = Run({"--compare", "old.json", "new.json", "--threshold", "5"});
    EXPECT_EQ(absolute.status, 1) << absolute.err;
    EXPECT_TRUE(Holds(absolute.err, "TruncSingleRTL/Extended/rmNearest: slower in 'new.json' by 100.0 %: median 4.62 -> 9.24 ns per step"))
        << absolute.err;
}

// A run's kernels beside an exhaustive check whose refusals were judged as given; none: no wide check.
RunRecord WithWideCheck(std::optional<RefusalJudging> refusals)
{
    RunRecord record = ScriptedRecord(SingleRun("Trunc32SingleMWT"));
    if (refusals) {
        ValidationResult walk;
        walk.mode = ValidationMode::Exhaustive;
        walk.candidate = "Trunc32SingleMWT";
        walk.type = InputType::Single;
        walk.settingNames = {"Extended", "rmNearest"};
        walk.wide.refusals = *refusals;
        record.validations.push_back({0, walk});
    }
    return record;
}

// A document whose wide checks judged refusals sampled is not equal to one with a verdict per
// call: the comparison refuses them, with and without the gate; a file without wide checks says nothing.
TEST_F(CompareGate, DocumentsWhoseWideChecksJudgedRefusalsDifferentlyAreNotComparedAndAreStatusThree)
{
    const std::optional<RefusalJudging> every = RefusalJudging::Every, sampled = RefusalJudging::Sampled, none;
    const struct {
        std::optional<RefusalJudging> before, now;
        int status;
    } cases[] = {{every, sampled, 3}, {sampled, every, 3}, {sampled, sampled, 0}, {every, every, 0}, {none, sampled, 0}};
    for (const auto& c : cases) {
        WriteFileBytes(QFile::encodeName(folder_.filePath("old.json")), JsonReport(WithWideCheck(c.before)));
        WriteFileBytes(QFile::encodeName(folder_.filePath("new.json")), JsonReport(WithWideCheck(c.now)));
        for (const std::vector<std::string>& words : {gate_.compare, std::vector<std::string>{"--compare", "old.json", "new.json"}}) {
            const ChildResult judged = Run(words);
            EXPECT_EQ(judged.status, c.status) << judged.out << judged.err;
            if (c.status == 3) {
                EXPECT_TRUE(Holds(judged.err, "judged its wide checks' refused inputs ")) << judged.err;
                EXPECT_TRUE(Holds(judged.err, "a document made with --refusals sampled is not compared with one that judged every "
                                              "refusal by its own call\n")) << judged.err;
                EXPECT_EQ(judged.out, "") << "nothing compared";
            }
        }
    }
}

TEST_F(CompareGate, RunsOfOneRoundAreStatusThreeWithTheRepeatToUseNeverAPass)
{
    // A real run of one round, the reference beside the candidate; and one kept from before.
    const ChildResult ran = Run({"--single", "Trunc32SingleGYB1SSE3", "--benchmark", "single", "--bench-rtl", "single", "--quiet",
        "--format", "json", "--output", "new.json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<ScriptedCandidate> oneRound{{"TruncSingleRTL", InputType::Single, true, {4.6}},
        {"Trunc32SingleGYB1SSE3", InputType::Single, false, {5}}};
    for (const auto& old : {oneRound, SingleRun("Trunc32SingleGYB1SSE3")}) {
        Write("old.json", old);
        const ChildResult judged = Judge();
        EXPECT_EQ(judged.status, 3) << judged.out << judged.err;
        EXPECT_TRUE(Holds(judged.err, "Trunc32SingleGYB1SSE3/Extended/rmNearest: too few rounds to judge: "
                + std::to_string(old.back().nsPerStep.size()) + " in 'old.json', 1 in 'new.json'\n")) << judged.err;
        EXPECT_TRUE(Holds(judged.err, "--repeat N, N at least 4\n")) << judged.err;
    }
}

} // namespace
