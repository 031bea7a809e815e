/*
 * Feeds command lines to the option parser and checks what comes back: either the parsed options,
 * with an ordered list of steps beside the run-wide settings, or a usage error whose message must
 * help the user. Most tests go through one small helper and then look at which alternative of the
 * returned variant is held before reading it. Candidate names are resolved against a registry
 * shared by the process, so a test that loads a routine does so in an inner scope. The last test
 * turns to routine flags, which can also come from an environment variable, and it sets and clears
 * that variable itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "batch/BatchOptions.h"
#include "tests/support/LoadedCandidate.h"
#include "tests/validation/PlantedRoutines.h"

using namespace trunc32;

namespace {

using Kind = BatchStep::Kind;

// Takes the words by value so that a test can pass a braced list directly. The result holds
// exactly one alternative, so callers assert which one before using std::get, which throws on the
// wrong one.
std::variant<BatchOptions, UsageError> Parse(std::vector<std::string> arguments)
{
    return ParseBatchOptions(arguments);
}

TEST(BatchOptions, SelectionsAndCommandsKeepTheirOrderAndRepeat)
{
    // Mixes the two spellings, a value as the next word and a value joined with '=', and gives
    // --develop the value -2.5, which must be taken as a number although it starts with a dash.
    const auto parsed = Parse({"--round", "rmUp", "--validate", "single", "--single=Trunc32SingleMWT", "--clear",
        "--benchmark", "all", "--develop", "-2.5", "--bench-rtl", "double", "--repeat", "3", "--no-pause", "--quiet",
        "--output", "report.txt"});
    // The streamed message is evaluated only when the assertion fails, which is when the variant
    // does hold a UsageError; on success that std::get is never reached.
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
    const auto& options = std::get<BatchOptions>(parsed);
    // Only selections and commands become steps, so the eleven options give seven steps; --repeat,
    // --no-pause, --quiet and --output end up in fields of their own. A command that takes no
    // value, like --clear, has an empty one.
    const std::vector<std::pair<Kind, std::string>> expected = {{Kind::Round, "rmUp"}, {Kind::Validate, "single"},
        {Kind::Single, "Trunc32SingleMWT"}, {Kind::Clear, ""}, {Kind::Benchmark, "all"}, {Kind::Develop, "-2.5"},
        {Kind::BenchRtl, "double"}};
    // Has to be an ASSERT: the loop indexes steps by the expected size and would read past the end
    // of a shorter list.
    ASSERT_EQ(options.steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(options.steps[i].kind, expected[i].first) << i;
        EXPECT_EQ(options.steps[i].value, expected[i].second) << i;
    }
    EXPECT_EQ(options.repeat, 3);
    EXPECT_FALSE(options.pause);
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.output, "report.txt");
}

TEST(BatchOptions, BadUsageNamesTheBadWordAndTheAcceptedOnes)
{
    // Each row pairs a command line with fragments its message must contain, so the wording around
    // them is free to change. Some rows hold a bad value, others words that are valid alone but
    // refused together, such as --threshold with --benchmark. Limits are tried just outside:
    // 100000000 is read as hexadecimal, one more than FFFFFFFF, and 68719476737 is one more than
    // the largest sample count. Names are case-sensitive, so 'extended' is refused as a precision
    // and the message offers 'Extended'.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> mentioned;
    } cases[] = {
        {{"--frobnicate"}, {"'--frobnicate'", "--validate", "--precision"}},
        {{"--round", "rmSideways"}, {"'rmSideways'", "--round", "rmNearest", "rmTruncate"}},
        {{"--double", "Trunc32DoubleNope"}, {"'Trunc32DoubleNope'", "Trunc32DoubleRVNSSE2_2"}},
        {{"--validate"}, {"'--validate'", "needs a value", "extended", "all"}},
        {{"--bench-rtl", "all"}, {"'all'", "extended", "single"}},
        {{"--repeat", "0"}, {"'0'", "--repeat"}},
        {{"--repeat", "two"}, {"'two'"}},
        {{"--warmup", "-1"}, {"'-1'", "--warmup", "from 0"}},
        {{"--compare", "a.json", "b.json", "--warmup", "1"}, {"--compare", "no command", "--warmup"}},
        {{"--clear=now"}, {"'--clear'", "takes no value"}},
        {{"--precision", "extended"}, {"'extended'", "Extended"}},
        {{"--format", "xml"}, {"'xml'", "text", "json", "csv"}},
        {{"--cpu", "-1"}, {"'-1'", "--cpu"}},
        {{"--threshold", "lots"}, {"'lots'", "--threshold"}},
        {{"--threshold", "5", "--benchmark", "all"}, {"--threshold", "--compare"}},
        {{"--compare", "a.json"}, {"--compare", "two files", "folder"}},
        {{"--compare", "a.json", "b.json", "--benchmark", "all"}, {"--compare", "no command"}},
        {{"--compare", "a.json", "b.json", "--results", "kept"}, {"--compare", "no command", "--results"}},
        {{"--format", "markdown", "--benchmark", "all"}, {"markdown", "--compare only"}},
        {{"--results", "", "--develop", "1"}, {"'--results'", "folder"}},
        {{"--compare", "a.json", "b.json", "--repeat", "4"}, {"--compare", "no command", "--repeat"}},
        {{"--relative"}, {"--relative", "--compare"}},
        {{"--compare", "a.json", "b.json", "--allow-missing"}, {"--allow-missing", "--threshold"}},
        {{"a.json"}, {"'a.json'"}},
        {{"--exhaustive", "double"}, {"'double'", "single"}},
        {{"--range", "5:3"}, {"'5:3'", "FIRST:LAST"}},
        {{"--range", "0:100000000"}, {"'0:100000000'", "FFFFFFFF"}},
        {{"--threads", "0"}, {"'0'", "--threads"}},
        {{"--max-disagreements", "-1"}, {"'-1'", "--max-disagreements"}},
        {{"--max-disagreements", "many"}, {"'many'", "--max-disagreements"}},
        {{"--refusals", "some"}, {"'some'", "every", "sampled"}},
        {{"--sample", "single", "10"}, {"'single 10'", "double N"}},
        {{"--sample", "double", "-3"}, {"'-3'"}},
        {{"--sample", "double"}, {"'double'", "extended N"}},
        // Counts whose run could not finish, or whose sum with the edge values would wrap.
        {{"--sample", "double", "68719476737"}, {"'double 68719476737'", "from 1 to 68719476736"}},
        {{"--sample", "extended", "9223372036854775807"}, {"'extended 9223372036854775807'", "68719476736"}},
        {{"--sample", "double", "18446744073700507579"}, {"'double 18446744073700507579'", "68719476736"}},
        {{"--seed", "x1"}, {"'x1'", "--seed"}},
        {{"--timing", "quad"}, {"'quad'", "--timing", "extended", "all"}},
        {{"--timing", "all", "--timing-seed", "-4"}, {"'-4'", "--timing-seed", "whole number"}},
        {{"--timing-seed", "4", "--benchmark", "all"}, {"--timing-seed", "--timing only"}},
        {{"--compare", "a.json", "b.json", "--timing", "double"}, {"--compare", "no command", "--timing"}},
        {{"--type", "quad"}, {"'quad'", "extended"}},
        {{"--output="}, {"'--output'", "file name"}},
        {{"--output", "", "--list"}, {"'--output'", "file name"}},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.arguments);
        // Ends the whole test at the first line that is wrongly accepted, since there is no
        // message to search; a missing fragment below only records a failure and the remaining
        // words are still checked.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.arguments[0];
        for (const auto& word : c.mentioned)
            EXPECT_NE(std::get<UsageError>(parsed).message.find(word), std::string::npos)
                << std::get<UsageError>(parsed).message << " lacks " << word;
    }
}

TEST(BatchOptions, TimingTakesItsTypeAsAStepAndItsSeedWhole)
{
    // The seed is 2^64 - 1, the largest unsigned 64-bit value. Reading it as a signed integer or
    // through a double would not give it back exactly.
    const auto parsed = Parse({"--double", "Trunc32DoubleMWT", "--timing", "double", "--timing", "all", "--timing-seed", "18446744073709551615"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
    const auto& options = std::get<BatchOptions>(parsed);
    // The selection is step 0 and the two --timing commands are steps 1 and 2; the seed belongs to
    // the run as a whole and adds no step.
    ASSERT_EQ(options.steps.size(), 3u);
    EXPECT_EQ(options.steps[1].kind, Kind::Timing);
    EXPECT_EQ(options.steps[1].value, "double");
    EXPECT_EQ(options.steps[2].value, "all");
    EXPECT_EQ(options.timingSeed, 18446744073709551615u);
}

TEST(BatchOptions, PausesOnlyWhenAskedTheLastWordWinning)
{
    // The first row uses --clear as a word that says nothing about pausing, because an empty
    // command line is itself refused. The last two rows differ only in order, which shows that the
    // later word decides.
    const struct {
        std::vector<std::string> arguments;
        bool pause;
    } cases[] = {
        {{"--clear"}, false},
        {{"--pause"}, true},
        {{"--no-pause"}, false},
        {{"--pause", "--no-pause"}, false},
        {{"--no-pause", "--pause"}, true},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
        EXPECT_EQ(std::get<BatchOptions>(parsed).pause, c.pause) << c.arguments.back();
    }
}

TEST(BatchOptions, NoWordsAtAllIsBadUsageThatShowsTheUsage)
{
    const auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    // The error is marked as a usage one and its message carries the usage text itself, recognised
    // here by an option name and by the part on the exit status.
    EXPECT_TRUE(std::get<UsageError>(parsed).isUsage);
    EXPECT_NE(std::get<UsageError>(parsed).message.find("--validate"), std::string::npos);
    EXPECT_NE(std::get<UsageError>(parsed).message.find("Exit status"), std::string::npos);
}

TEST(BatchOptions, AnOutputNameKeepsItsBytesEvenWhenTheyAreNotUtf8)
{
    // The comparison is on std::string, byte for byte. Passing a name through QString's UTF-8
    // conversion would put replacement characters where the bytes are malformed, and the file
    // opened would have another name.
    for (const std::string name : {"r\xE9sum\xE9.txt", "caf\xC3\xA9.txt", "\xC3", "a\xED\xA0\x80z", "\xF0\x9F\x98\x80\xFF"}) {
        const auto parsed = Parse({"--output", name});
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
        EXPECT_EQ(std::get<BatchOptions>(parsed).output, name);
        // The joined form has to be split at the '=' first, so it is checked separately from the
        // form with two words.
        const auto joined = Parse({"--output=" + name});
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(joined));
        EXPECT_EQ(std::get<BatchOptions>(joined).output, name);
    }
}

TEST(BatchOptions, AllForPrecisionOrRoundingRunsTheListUnderEachInsteadOfSelecting)
{
    // 'all' for --precision sets a flag and leaves no step, while --round=rmUp names a single mode
    // and stays a selection step. The three options therefore give two steps, the rounding and the
    // validation.
    const auto parsed = Parse({"--precision", "all", "--round=rmUp", "--validate", "all"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
    const auto& options = std::get<BatchOptions>(parsed);
    EXPECT_TRUE(options.everyPrecision);
    EXPECT_FALSE(options.everyRounding);
    ASSERT_EQ(options.steps.size(), 2u);
    EXPECT_EQ(options.steps[0].kind, Kind::Round);
    EXPECT_EQ(options.steps[1].kind, Kind::Validate);
}

TEST(BatchOptions, CompareTakesItsFileAndTheWordsAfterTheOptions)
{
    // The first file is the value of --compare and the others are bare words, collected in order
    // even with another option between them. Without --compare a bare word is bad usage, as the
    // table of refused lines shows.
    const auto parsed = Parse({"--compare", "old.json", "--threshold", "2.5", "new.json", "newer.json"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
    const auto& options = std::get<BatchOptions>(parsed);
    EXPECT_EQ(options.compare, (std::vector<std::string>{"old.json", "new.json", "newer.json"}));
    // Exact equality is fine here because 2.5 has an exact binary representation.
    EXPECT_EQ(options.threshold, 2.5);
    EXPECT_TRUE(options.steps.empty());
}

TEST(BatchOptions, FormatCpuAndPlotAreTaken)
{
    const auto parsed = Parse({"--benchmark", "single", "--format", "csv", "--cpu", "3", "--plot", "p.svg"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
    const auto& options = std::get<BatchOptions>(parsed);
    EXPECT_EQ(options.reporter->name, "csv");
    EXPECT_EQ(options.cpu, 3);
    EXPECT_EQ(options.plot, "p.svg");
}

// One untimed round before several timed ones unless --warmup says otherwise.
TEST(BatchOptions, WarmUpRoundsDefaultToOneOnlyWhenSeveralRoundsAreTimed)
{
    // Two rounds without --warmup give one warm-up. An explicit 0 with five rounds stays 0, so a
    // given zero must remain distinct from no --warmup at all, and an explicit 3 holds even
    // without --repeat.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{}, 0}, {{"--repeat", "1"}, 0}, {{"--repeat", "2"}, 1}, {{"--repeat", "5", "--warmup", "0"}, 0}, {{"--warmup", "3"}, 3}};
    for (const auto& [words, warmUps] : cases) {
        // Each row is appended to a real command, so the row without words is still a valid
        // command line.
        std::vector<std::string> arguments{"--benchmark", "single"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const auto parsed = Parse(arguments);
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
        EXPECT_EQ(WarmUpRounds(std::get<BatchOptions>(parsed)), warmUps) << words.size();
    }
}

TEST(BatchOptions, FormatTakesEveryReporterOfTheTableByItsName)
{
    // Walks the table itself, so a reporter added to it is covered without a change here. No
    // command stands beside --format, since some formats are refused with certain commands, as
    // markdown is with --benchmark.
    for (const Reporter& reporter : Reporters()) {
        const auto parsed = Parse({"--format", std::string(reporter.name)});
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << reporter.name;
        // Compares addresses, not names: the parsed options must point at the table's own entry,
        // and a copy of it would fail.
        EXPECT_EQ(std::get<BatchOptions>(parsed).reporter, &reporter);
    }
    EXPECT_EQ(std::get<BatchOptions>(Parse({"--clear"})).reporter->name, "text") << "the default";
    EXPECT_EQ(ReporterNamed("xml"), nullptr);
}

TEST(BatchOptions, InformationOptionsNeedNothingElse)
{
    for (const auto& [word, info] : std::vector<std::pair<std::string, BatchOptions::Info>>{
             {"--help", BatchOptions::Info::Help}, {"-h", BatchOptions::Info::Help}, {"--version", BatchOptions::Info::Version},
             {"-V", BatchOptions::Info::Version}, {"--list", BatchOptions::Info::List}}) {
        const auto parsed = Parse({word});
        ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << word;
        EXPECT_EQ(std::get<BatchOptions>(parsed).info, info) << word;
    }
}

} // namespace

TEST(BatchOptions, WideCommandsTakeTheirValuesAndSampleItsCountAsASecondWord)
{
    // --sample is the command that takes two words, a type and a count, kept as one value joined
    // by a space: "extended 25". The range bounds are hexadecimal in either letter case.
    const auto parsed = Parse({"--single", "all", "--exhaustive", "single", "--range", "CEFFFF00:cf0000ff", "--threads", "3",
        "--sample", "extended", "25", "--seed", "7", "--vectors", "f.txt", "--type", "double"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
    const BatchOptions& options = std::get<BatchOptions>(parsed);
    // The steps are the selection, --exhaustive, --sample and --vectors. The range, threads, seed
    // and type are held once in options.wide, not in the step they follow.
    ASSERT_EQ(options.steps.size(), 4u);
    EXPECT_EQ(options.steps[0].value, "all");
    EXPECT_EQ(options.steps[1].kind, BatchStep::Kind::Wide);
    EXPECT_EQ(options.steps[1].mode->name, "exhaustive");
    EXPECT_EQ(options.steps[2].mode->name, "sample");
    EXPECT_EQ(options.steps[2].value, "extended 25");
    EXPECT_EQ(options.steps[3].value, "f.txt");
    EXPECT_EQ(options.wide.first, 0xCEFFFF00u);
    EXPECT_EQ(options.wide.last, 0xCF0000FFu);
    EXPECT_EQ(options.wide.threads, 3u);
    EXPECT_EQ(options.wide.seed, 7u);
    EXPECT_EQ(options.wide.vectorType, "double");
}

namespace {

// A selection may name a routine that --routine loads later: its name is checked once the
// routines are in the registry, and without --routine at once.
TEST(BatchOptions, RoutinesAreKeptAsBytesAndTheSelectionsNamingThemCheckedOnceLoaded)
{
    // my_cast is not registered yet, but the presence of --routine lets the line parse with the
    // name unchecked. Each --routine request is kept in order as one whole string, including the
    // text after the colon and the non-UTF-8 byte.
    const auto parsed = Parse({"--routine", "double=cast.c", "--double", "my_cast", "--routine", "single=r\xff.o:f,contract=wrap",
        "--routine-flags", "-O3 -DX", "--routine-cache=cache", "--validate", "double"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed)) << std::get<UsageError>(parsed).message;
    const BatchOptions& options = std::get<BatchOptions>(parsed);
    EXPECT_EQ(options.routines.requests, (std::vector<std::string>{"double=cast.c", "single=r\xff.o:f,contract=wrap"}));
    EXPECT_EQ(options.routines.flags, "-O3 -DX");
    EXPECT_EQ(options.routines.cache, "cache");

    // Nothing has been loaded at this point, so the postponed check fails, naming both the word
    // and the option it was given to and listing known candidates.
    const std::optional<UsageError> unknown = CheckCandidateNames(options);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_NE(unknown->message.find("'my_cast' for --double"), std::string::npos) << unknown->message;
    EXPECT_NE(unknown->message.find("Trunc32DoubleRVNSSE2_2"), std::string::npos) << unknown->message;
    {
        // The name is registered only while this object lives. The block's end matters: the parse
        // after it expects my_cast to be refused again.
        const LoadedCandidate loaded("my_cast", RecordingDouble, "cast.c");
        EXPECT_FALSE(CheckCandidateNames(options).has_value());
        // Loaded, it is a name like any: accepted without --routine too.
        EXPECT_TRUE(std::holds_alternative<BatchOptions>(Parse({"--double", "my_cast"})));
    }
    ASSERT_TRUE(std::holds_alternative<UsageError>(Parse({"--double", "my_cast"})));
    // An empty cache folder is refused, unlike empty routine flags, which are a valid way to ask
    // for none.
    const auto emptyCache = Parse({"--routine-cache", "", "--list"});
    ASSERT_TRUE(std::holds_alternative<UsageError>(emptyCache));
    EXPECT_NE(std::get<UsageError>(emptyCache).message.find("'--routine-cache'"), std::string::npos);
}

TEST(RoutineSettings, FlagsSplitAtBlanksFromTheOptionOrElseTheEnvironment)
{
    // An absent option falls back to the environment, but an empty one does not, so the two must
    // not be merged into one empty string. In the second row the leading blank, the tab and the
    // trailing blank produce no empty flags.
    const struct {
        std::optional<std::string> option;
        const char* environment;   // none: unset
        std::vector<std::string> flags;
    } cases[] = {
        {std::nullopt, nullptr, {}},
        {std::nullopt, " -O3\t-DN=2 ", {"-O3", "-DN=2"}},
        {"-march=native  -g", "-O3", {"-march=native", "-g"}},
        {"", "-O3", {}},   // given empty: no flags, whatever the environment says
    };
    for (const auto& c : cases) {
        // The environment belongs to the process, so each row sets or removes the variable
        // explicitly; otherwise the value of the previous row would carry over.
        if (c.environment)
            setenv("TRUNC32_CFLAGS", c.environment, 1);
        else
            unsetenv("TRUNC32_CFLAGS");
        const LoadSettings settings = RoutineSettings({{}, c.option, std::string("dir")});
        EXPECT_EQ(settings.flags, c.flags) << c.option.value_or("(none)") << " / " << (c.environment ? c.environment : "(unset)");
        EXPECT_EQ(settings.cache, "dir");
    }
    // Keeps the last row's value from reaching tests that run later in the same process. The loop
    // uses only EXPECT checks, so a failed row does not skip this.
    unsetenv("TRUNC32_CFLAGS");
}

} // namespace
