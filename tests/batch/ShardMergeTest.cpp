// --shard K/N and --merge: the shards of a run check between them exactly its inputs, and their
// documents merged are the whole run's, field for field; a merge that does not belong together
// is refused naming the document.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "tests/support/ChildProcess.h"
#include "validation/wide/ContentDigest.h"
#include "validation/wide/WideModes.h"

using namespace trunc32;

namespace {

const std::string Batch = TRUNC32_BATCH_EXECUTABLE;

// A single routine wrong on purpose: it rounds to nearest, so from 0.5 on it disagrees.
constexpr const char* NearestSingle = R"(#include <xmmintrin.h>
#include <stdint.h>
int32_t near_single(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }
)";

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder with the routine's source, a cache for its objects, and the runs' documents.
class ShardRuns : public ::testing::Test {
protected:
    // The folder is checked first, since every path below is built from it; a fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        Write("near.c", NearestSingle);
    }

    std::string Path(const QString& name) const { return QFile::encodeName(folder_.filePath(name)).toStdString(); }

    // The size is compared so that a short write fails, and the file closes on return, before a
    // child process reads it.
    void Write(const QString& name, const std::string& text) const
    {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text.data(), qint64(text.size())), qint64(text.size()));
    }

    // The runner on the words, its objects cached here.
    ChildResult Run(std::vector<std::string> words) const
    {
        // The words go in front, so a command's own options come after the cache's. Runs of one
        // test share the cache, which lives and goes with the folder.
        words.insert(words.begin(), {Batch, "--routine-cache", Path("cache")});
        return RunChild(words);
    }

    // The runner without the cache (for --merge, which takes no run's options).
    static ChildResult Plain(std::vector<std::string> words)
    {
        words.insert(words.begin(), Batch);
        return RunChild(words);
    }

    // Puts the loading and selecting of near_single before the words. Other flags compile the same
    // source to other code, which one of the refused merges relies on.
    std::vector<std::string> NearSingle(std::vector<std::string> words, const std::string& flags = "-O2") const
    {
        words.insert(words.begin(), {"--routine", "single=" + Path("near.c") + ",contract=indefinite", "--routine-flags", flags,
                                        "--single", "near_single", "--quiet"});
        return words;
    }

    // Each of the n shards of the command, its document in the folder shards (or another).
    void RunShards(const std::vector<std::string>& command, int shards, const QString& into = "shards") const
    {
        ASSERT_TRUE(QDir(folder_.path()).mkpath(into));
        for (int k = 1; k <= shards; ++k) {
            std::vector<std::string> words = command;
            words.insert(words.end(), {"--shard", std::to_string(k) + '/' + std::to_string(shards), "--format", "json", "--output",
                                          Path(into + "/shard-" + QString::number(k) + ".json")});
            const ChildResult run = Run(words);
            // A shard may pass while another fails, so 0 and 1 both count as a finished check;
            // anything higher is an error.
            ASSERT_LE(run.status, 1) << run.err;
        }
    }

    QTemporaryDir folder_;
};

// An unreadable or malformed file gives an empty object, so the caller's later checks fail on
// missing fields instead of stopping here.
QJsonObject Document(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A check without what differs from run to run: its times, its shard, its merge.
QJsonObject Comparable(QJsonObject check)
{
    // check is the function's own copy. Removing a field that is absent does nothing, so whole and
    // merged checks can pass through the same loop.
    for (const char* field : {"seconds", "shard", "merged"})
        check.remove(QLatin1String(field));
    return check;
}

// Checks are compared in order. The emptiness test matters: two documents that could not be read
// would otherwise hold equally many checks, none, and count as the same.
void ExpectSameChecks(const QJsonObject& whole, const QJsonObject& merged)
{
    const QJsonArray a = whole["validations"].toArray(), b = merged["validations"].toArray();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.isEmpty());
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_EQ(Comparable(a[i].toObject()), Comparable(b[i].toObject()))
            << QJsonDocument(a[i].toObject()).toJson().toStdString() << QJsonDocument(b[i].toObject()).toJson().toStdString();
}

// With -c, sys.argv[1] is the document and sys.argv[2] the schema. A document that does not fit
// raises in the script, which gives a status other than 0; python3 has to have the jsonschema
// module.
ChildResult ValidatesAgainstSchema(const std::string& document)
{
    return RunChild({"/usr/bin/python3", "-c",
        "import json, sys, jsonschema; jsonschema.Draft202012Validator(json.load(open(sys.argv[2]))).validate(json.load(open(sys.argv[1])))",
        document, TRUNC32_SOURCE_DIR "/docs/trunc32bench-results.schema.json"});
}

// A JUnit document without its times, which differ from run to run.
std::string Timeless(const std::string& xml)
{
    // The leading space keeps the expression to whole attribute names: time="0.12" goes, while a
    // name only ending in time stays.
    return QString::fromStdString(xml).remove(QRegularExpression(QStringLiteral(" (time|timestamp)=\"[^\"]*\""))).toStdString();
}

// Single vectors: whole numbers, which truncate and round alike, and in the last shard's chunk
// every 1000th of them plus 0.75, where rounding to nearest disagrees.
std::string VectorLines(std::uint64_t count)
{
    std::string text = "# whole numbers, and a few that are not\n";
    char line[32];
    for (std::uint64_t i = 0; i < count; ++i) {
        // An index such as 1999 would become 1999.75, which truncates to 1999 and rounds to 2000.
        // The two fraction bits fit a float's 24 only below 2^22, so a much larger count would
        // lose them.
        const float x = static_cast<float>(i) + (i > 3 * ListChunkInputs && i % 1000 == 999 ? 0.75f : 0.0f);
        std::uint32_t bits;
        // Copies the bit pattern, since a line holds the input as hexadecimal bits, followed by
        // the expected integer.
        std::memcpy(&bits, &x, 4);
        std::snprintf(line, sizeof line, "%08X %08X 00\n", bits, static_cast<unsigned>(i));
        text += line;
    }
    return text;
}

// Each slice runs three ways: whole, as four shards, and merged from the shards' documents. The
// whole run is the reference for status, checks and JUnit text.
TEST_F(ShardRuns, FourShardsOfEachWideModeMergeIntoTheWholeRunFieldForField)
{
    // Four full chunks and 1000 lines more, so the last shard has a part chunk to take in.
    Write("cases.txt", VectorLines(4 * ListChunkInputs + 1000));
    struct Slice {
        const char* mode;
        std::vector<std::string> command;
        int status;
    };
    const std::string nearestDouble = "double=" TRUNC32_SOURCE_DIR "/examples/nearest.c,contract=indefinite";
    const std::string sampleSize = std::to_string(4 * ListChunkInputs);
    // Both walks hold 0x400000 patterns, four quarters of 0x100000. In the first, 0.5 is
    // 0x3F000000, the start of the third quarter; in the second, -2^31 is 0xCF000000, the start of
    // the second.
    const std::vector<Slice> slices = {
        // The disagreements from 0.5 on: in the third and fourth shards only.
        {"exhaustive, wrong", NearSingle({"--exhaustive", "single", "--range", "3EE00000:3F1FFFFF", "--max-disagreements", "0"}), 1},
        // Every built-in around -2^31: refusals, their faulting paths and the SSE routines' refusal by design.
        {"exhaustive, refusing", {"--quiet", "--single", "all", "--exhaustive", "single", "--range", "CEF00000:CF2FFFFF"}, 0},
        // Half the drawn inputs disagree, in every shard; the edge values, some refused, are the last shard's.
        {"sample, wrong", {"--routine", nearestDouble, "--double", "trunc_nearest", "--quiet", "--sample", "double", sampleSize, "--seed", "7",
                              "--max-disagreements", "0"}, 1},
        {"sample, refusing", {"--quiet", "--sample", "extended", sampleSize, "--seed", "8"}, 0},
        {"vectors", NearSingle({"--vectors", Path("cases.txt")}), 1},
    };
    for (const Slice& slice : slices) {
        SCOPED_TRACE(slice.mode);
        // The number comes from the element's place in the vector, so slice has to stay a
        // reference; a copy would have an address of its own.
        const QString shards = QString("shards-%1").arg(&slice - slices.data());
        const std::string whole = Path(shards + ".whole.json"), merged = Path(shards + ".merged.json");
        std::vector<std::string> command = slice.command;
        command.insert(command.end(), {"--format", "json", "--output", whole});
        ASSERT_EQ(Run(command).status, slice.status);
        RunShards(slice.command, 4, shards);
        const ChildResult merge = Plain({"--merge", Path(shards), "--format", "json", "--output", merged});
        EXPECT_EQ(merge.status, slice.status) << merge.err;
        ExpectSameChecks(Document(whole), Document(merged));
        for (const std::string& document : {merged, Path(shards + "/shard-4.json")}) {
            const ChildResult valid = ValidatesAgainstSchema(document);
            EXPECT_EQ(valid.status, 0) << document << valid.out << valid.err;
        }

        const QJsonObject check = Document(merged)["validations"][0].toObject();
        EXPECT_EQ(check["merged"]["shards"].toInt(), 4);
        // Shards may run side by side, so the merged time is the longest shard's; the sum cannot
        // be less.
        EXPECT_EQ(check["merged"]["seconds_longest"].toDouble(), check["seconds"].toDouble());
        EXPECT_GE(check["merged"]["seconds_summed"].toDouble(), check["seconds"].toDouble());
        const QJsonArray contexts = Document(merged)["shards"].toArray();
        ASSERT_EQ(contexts.size(), 4);
        for (qsizetype k = 0; k < 4; ++k) {
            EXPECT_EQ(contexts[k]["index"].toInt(), k + 1);
            EXPECT_FALSE(contexts[k]["context"]["host_name"].toString().isEmpty());
        }
        // The CI's report of the merge is the whole run's.
        const ChildResult junit = Plain({"--merge", Path(shards), "--format", "junit"});
        const ChildResult wholeJunit = Plain({"--merge", whole, "--format", "junit"});
        EXPECT_EQ(wholeJunit.status, 3);   // a whole run's document is no shard's
        // Cuts off the four words added for the JSON run, so that the JUnit text comes on standard
        // output.
        command.resize(slice.command.size());
        command.insert(command.end(), {"--format", "junit"});
        EXPECT_EQ(junit.status, slice.status) << junit.err;
        EXPECT_EQ(Timeless(junit.out), Timeless(Run(command).out));
        EXPECT_EQ(Holds(junit.out, "<failure"), slice.status == 1) << junit.out;
    }
}

TEST_F(ShardRuns, ShardsTakeContiguousPartsOfTheRunAndSayWhich)
{
    // Three shards over four quarters cannot be equal, so the checks below look at where the
    // bounds fall rather than at sizes.
    RunShards(NearSingle({"--exhaustive", "single", "--range", "3EE00000:3F1FFFFF"}), 3);
    std::uint64_t next = 0x3EE00000;
    QString run;
    for (int k = 1; k <= 3; ++k) {
        const QJsonObject shard = Document(Path(QString("shards/shard-%1.json").arg(k)))["validations"][0]["shard"].toObject();
        EXPECT_EQ(shard["index"].toInt(), k);
        EXPECT_EQ(shard["count"].toInt(), 3);
        EXPECT_EQ(static_cast<std::uint64_t>(shard["first_input"].toInteger()), next);
        EXPECT_EQ(static_cast<std::uint64_t>(shard["first_input"].toInteger()) % WalkChunkPatterns, 0u);
        // last_input is inclusive, so the next shard has to begin one above it.
        next = static_cast<std::uint64_t>(shard["last_input"].toInteger()) + 1;
        // The first shard has nothing to be compared with; each later one must carry its
        // predecessor's run.
        EXPECT_TRUE(run.isEmpty() || shard["run"].toString() == run);
        run = shard["run"].toString();
    }
    // One above the range's end, 0x3F1FFFFF: no pattern is left over.
    EXPECT_EQ(next, 0x3F200000u);
}

TEST_F(ShardRuns, EachShardStopsAtTheMaximumOnItsOwnAndTheMergeSaysWhich)
{
    const std::vector<std::string> command = NearSingle({"--exhaustive", "single", "--range", "3EE00000:3F1FFFFF", "--max-disagreements", "5"});
    RunShards(command, 4);
    std::vector<std::string> whole = command;
    whole.insert(whole.end(), {"--format", "json", "--output", Path("whole.json")});
    ASSERT_EQ(Run(whole).status, 1);
    const ChildResult merge = Plain({"--merge", Path("shards"), "--format", "json", "--output", Path("merged.json")});
    ASSERT_EQ(merge.status, 1) << merge.err;
    const QJsonObject merged = Document(Path("merged.json"))["validations"][0].toObject();
    const QJsonObject one = Document(Path("whole.json"))["validations"][0].toObject();
    // Only shards 3 and 4 lie from 0.5 on, and each reaches the 5 by itself. Shard 3 starts where
    // the whole run's disagreements do, so the first ones listed agree; the merged count adds
    // shard 4's and comes out higher.
    EXPECT_EQ(merged["merged"]["stopped_at_maximum_in"].toArray(), (QJsonArray{3, 4}));
    EXPECT_TRUE(merged["stopped_at_maximum"].toBool());
    EXPECT_EQ(merged["first_disagreements"], one["first_disagreements"]);
    EXPECT_GT(merged["disagreements"].toInteger(), one["disagreements"].toInteger());
}

TEST_F(ShardRuns, AShardMissingTwiceOrOfAnotherRunIsRefusedNamingIt)
{
    const std::vector<std::string> command = NearSingle({"--exhaustive", "single", "--range", "3EE00000:3F1FFFFF"});
    RunShards(command, 4);
    // The same shards of other runs: another range, the routine compiled otherwise, another setting.
    RunShards(NearSingle({"--exhaustive", "single", "--range", "3EE00000:3F2FFFFF"}), 4, "range");
    RunShards(NearSingle({"--exhaustive", "single", "--range", "3EE00000:3F1FFFFF"}, "-O0"), 4, "code");
    std::vector<std::string> otherSetting = command;
    // Goes in front of the command, as a setting for the whole run; the refusal names it as
    // Double/rmNearest.
    otherSetting.insert(otherSetting.begin(), {"--precision", "Double"});
    RunShards(otherSetting, 4, "setting");
    ASSERT_TRUE(QFile::copy(folder_.filePath("shards/shard-2.json"), folder_.filePath("copy.json")));
    const std::string whole = Path("whole.json");
    std::vector<std::string> wholeRun = command;
    wholeRun.insert(wholeRun.end(), {"--format", "json", "--output", whole});
    ASSERT_EQ(Run(wholeRun).status, 1);

    const std::string s1 = Path("shards/shard-1.json"), s2 = Path("shards/shard-2.json"), s3 = Path("shards/shard-3.json"),
                      s4 = Path("shards/shard-4.json");
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string said;
    };
    // A document that does not belong is named by its path. For a missing shard there is none to
    // name, so its number stands in, and the text stops before the run's name, which is not fixed
    // here.
    const std::vector<Case> cases = {
        {"missing", {s1, s2, s4}, "shard 3 of 4 of run "},
        {"twice", {s1, s2, Path("copy.json"), s3, s4}, Path("copy.json") + ": shard 2 of 4 again, as " + s2},
        {"another range", {s1, s2, Path("range/shard-3.json"), s4}, Path("range/shard-3.json") + ": a shard of another run"},
        {"another code", {s1, s2, Path("code/shard-3.json"), s4}, Path("code/shard-3.json") + ": another routine's code: near_single's code hash"},
        {"another setting", {s1, Path("setting/shard-2.json"), s3, s4}, Path("setting/shard-2.json") + ": another setting: near_single under Double/rmNearest"},
        {"a whole run's", {s1, s2, s3, s4, whole}, whole + ": not a shard's document"},
        {"a folder of none", {s1, Path("cache")}, Path("cache") + ": a folder with no .json file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words = {"--merge"};
        words.insert(words.end(), c.files.begin(), c.files.end());
        words.insert(words.end(), {"--format", "json", "--output", Path("out.json")});
        const ChildResult merge = Plain(words);
        EXPECT_EQ(merge.status, 3) << merge.err;
        EXPECT_TRUE(Holds(merge.err, "trunc32bench-batch: " + c.said)) << merge.err;
        // A refused merge writes nothing; as the cases share one output name, this also shows that
        // none left a file for the next.
        EXPECT_FALSE(QFile::exists(folder_.filePath("out.json")));
    }
    // The shards given in any order.
    const ChildResult merge = Plain({"--merge", s4, s3, s2, s1});
    // Given backwards, with no output file: 4194304 is 0x400000, the inputs of all four shards.
    EXPECT_EQ(merge.status, 1) << merge.err;
    EXPECT_TRUE(Holds(merge.out, "near_single Extended/rmNearest: 4194304 inputs checked")) << merge.out;
}

// Only the parser runs, so the files named need not exist.
TEST(ShardOptions, BadShardsAndMergesWithARunsOptionsAreUsageErrorsNamingTheWord)
{
    struct Case {
        std::vector<std::string> words;
        std::string said;
    };
    // Shard numbers run from 1 to N and are plain digits around one slash. Shards are separate
    // commands, so a sampled run has to name the seed they share.
    const std::vector<Case> cases = {
        {{"--exhaustive", "single", "--shard", "0/4"}, "bad value '0/4' for --shard"},
        {{"--exhaustive", "single", "--shard", "5/4"}, "bad value '5/4' for --shard"},
        {{"--exhaustive", "single", "--shard", "4"}, "bad value '4' for --shard"},
        {{"--exhaustive", "single", "--shard", "1/x"}, "bad value '1/x' for --shard"},
        {{"--exhaustive", "single", "--shard", "+1/4"}, "bad value '+1/4' for --shard"},
        {{"--exhaustive", "single", "--shard", "1/4/2"}, "bad value '1/4/2' for --shard"},
        {{"--sample", "double", "100", "--shard", "1/2"}, "--shard with --sample needs --seed"},
        {{"--validate", "all", "--shard", "1/2"}, "--shard applies to the wide checks"},
        {{"--merge", "a.json", "--exhaustive", "single"}, "--merge runs no command: --exhaustive"},
        {{"--merge", "a.json", "--compare", "b.json"}, "--merge runs no command: --compare"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseBatchOptions(c.words);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.said;
        EXPECT_TRUE(Holds(std::get<UsageError>(parsed).message, c.said)) << std::get<UsageError>(parsed).message;
    }
    // --merge takes words up to the next option, so two files and a format parse as one command.
    const auto parsed = ParseBatchOptions({"--merge", "a.json", "b.json", "--format", "junit"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
    EXPECT_EQ(std::get<BatchOptions>(parsed).merge, (std::vector<std::string>{"a.json", "b.json"}));
}

TEST(ShardParts, TheShardsCoverTheInputsInWholeChunksTheRestInTheLast)
{
    struct Case {
        // split is where the inputs shared out in chunks end, total where all inputs end; what
        // lies between belongs to the last shard.
        std::uint64_t split, total, chunk, shards;
    };
    // A walk of 4 chunks, one of 4.5; a sample whose edge values follow its drawn inputs.
    for (const Case c : {Case{4 << 20, 4 << 20, 1 << 20, 4}, Case{(9 << 20) / 2, (9 << 20) / 2, 1 << 20, 4}, Case{1 << 18, (1 << 18) + 9000000, 1 << 16, 3},
             Case{1000, 1000, 1 << 16, 1}, Case{1 << 20, 1 << 20, 1 << 16, 16}}) {
        std::uint64_t next = 0;
        for (std::uint64_t k = 1; k <= c.shards; ++k) {
            // Shards count from 1. In the third case 1 << 18 is four chunks for three shards, and
            // the last one also takes the 9000000 beyond, ending at 9262144.
            const ShardPart part = PartOf({k, c.shards}, c.split, c.total, c.chunk);
            EXPECT_EQ(part.begin, next) << k;
            EXPECT_EQ(part.begin % c.chunk, 0u) << k;
            EXPECT_LT(part.begin, part.end) << k;
            // Only the last shard may pass split.
            if (k < c.shards) {
                EXPECT_LE(part.end, c.split) << k;
            }
            next = part.end;
        }
        EXPECT_EQ(next, c.total);
    }
    // Five shards of four chunks would leave one without input, which is refused rather than given
    // as an empty part.
    EXPECT_THROW(PartOf({1, 5}, 4 << 20, 4 << 20, 1 << 20), std::exception);
}

TEST(ShardDigest, TheSameBytesCutAnyWayGiveOneDigestAndOtherBytesAnother)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    ContentDigest whole;
    whole.Add(text);
    // cut goes up to and including 36, the text's size, so empty pieces are added too.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ContentDigest pieces;
        pieces.Add(text.substr(0, cut));
        pieces.Add(text.substr(cut, 3));
        // substr throws when its start lies beyond the size: at cut 35 the start would be 38, and
        // min makes it 36, an empty rest.
        pieces.Add(text.substr(std::min(text.size(), cut + 3)));
        EXPECT_EQ(pieces.Hex(), whole.Hex()) << cut;
    }
    // One byte less, one zero byte more, and a change in the first or the last byte: length and
    // both ends have to count.
    for (const std::string& other : {text.substr(1), text + '\0', "1" + text.substr(1), text.substr(0, 35) + 'Z'}) {
        ContentDigest digest;
        digest.Add(other);
        EXPECT_NE(digest.Hex(), whole.Hex()) << other;
    }
}

} // namespace
