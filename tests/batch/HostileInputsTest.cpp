// The runner on hostile inputs and resources: names that are not UTF-8 beside names that hold
// U+FFFD, standard input, read errors, FIFOs without a writer, files with no usable entry, and
// more threads than the address space holds. Each ends in a result or an error with exit 3,
// never in a crash or in a success for work not done.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "batch/ArgumentText.h"
#include "batch/BatchOptions.h"
#include "tests/support/ChildProcess.h"

using namespace trunc32;

namespace {

// The path is set by the build. RunChild gets it as the program to start, and Shell passes it on
// as $0.
const std::string Batch = TRUNC32_BATCH_EXECUTABLE;
// The byte 0xFF occurs in no valid UTF-8 text, so a decoder has to keep it aside or replace it.
const std::string NotUtf8 = "\xff";
const std::string Replacement = "\xef\xbf\xbd";   // U+FFFD, what a lossy decoding makes of the byte

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder of its own per test, removed with what it holds.
class HostileInputs : public testing::Test {
protected:
    HostileInputs()
    {
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/trunc32-hostile-XXXXXX";
        folder_ = ::mkdtemp(name) ? name : "";
    }
    // The words go to rm without a shell, so the folder's name needs no quoting.
    ~HostileInputs() override { RunChild({"rm", "-rf", folder_}); }

    // Returns the full path, for tests that start the runner without changing folder; those that
    // use Shell can name the leaf alone.
    std::string Write(const std::string& leaf, const std::string& text) const
    {
        const std::string name = folder_ + "/" + leaf;
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before a child process opens it.
        std::ofstream(name, std::ios::binary) << text;
        return name;
    }
    // Runs a shell line with the runner as $0 and the folder as the working directory.
    ChildResult Shell(const std::string& line) const { return RunChild({"sh", "-c", "cd \"$1\" && " + line, Batch, folder_}); }

    // Runs the runner's words under a small stack, then under a small address space: each run ends
    // in status 3 with a message that begins with refusal, or in 0, which done then checks; never
    // in a signal.
    void UnderEachLimit(const std::string& words, const std::string& refusal, const std::function<void(const ChildResult&)>& done) const
    {
        for (const char* limit : {"ulimit -s 128", "ulimit -v 80000"}) {
            const ChildResult run = Shell("rm -f p.*; " + std::string(limit) + " && exec \"$0\" " + words);
            SCOPED_TRACE(std::string(limit) + "; " + words + "\n" + run.err);
            ASSERT_LT(run.status, 128) << "ended by a signal";
            if (run.status == 3) {
                EXPECT_TRUE(Holds(run.err, refusal));
            } else {
                EXPECT_EQ(run.status, 0);
                done(run);
            }
        }
    }

    std::string folder_;
};

// Builds a result file of four equal repetitions, so their median is the given time itself. Both
// arguments go in unescaped: a time of "-5" makes an unusable entry, and a JSON escape in the run
// name reaches the runner's parser as an escape.
std::string ResultJson(const std::string& run, const std::string& time)
{
    std::string json = "{\"benchmarks\": [";
    for (int i = 0; i < 4; ++i)
        json += std::string(i ? "," : "") + "{\"run_name\": \"" + run + "\", \"run_type\": \"iteration\", \"real_time\": " + time + "}";
    return json + "]}";
}

TEST(ShownWords, BytesThatAreNotUtf8AreShownEscapedAndValidUtf8AsItIs)
{
    const std::pair<std::string, std::string> cases[] = {{"v\xff.txt", "v\\xff.txt"}, {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xc0\x80", "\\xc0\\x80"} /* an overlong NUL */, {"\xed\xa0\x80", "\\xed\\xa0\\x80"} /* a surrogate */,
        {"\xe2\x82", "\\xe2\\x82"} /* cut short */, {Replacement, Replacement}};
    for (const auto& [bytes, shown] : cases) {
        // The two routes to a shown word, straight from the bytes and through the decoded
        // argument, have to give the same text.
        EXPECT_EQ(ShownBytes(bytes), shown);
        EXPECT_EQ(ShownText(ArgumentToText(bytes)), shown);
    }
}

TEST(ShownWords, ANameShowsItsControlCharactersEscapedBesideTheBytesThatAreNotUtf8)
{
    const std::pair<std::string, std::string> cases[] = {{"a\x1b[31mb", "a\\x1b[31mb"}, {"a\nb\tc\x7f", "a\\x0ab\\x09c\\x7f"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"} /* the C1 introducer of a control sequence */, {"v\xff.txt", "v\\xff.txt"},
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"} /* printable, a no-break space among them */};
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(ShownName(bytes), shown);
}

TEST(ShownWords, AUsageMessageShowsTheBytesOfTheWordNotAQuestionMark)
{
    // The last expected text begins inside the quoted word and runs into the list of options, so
    // it checks the escape and the list together.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--precision", NotUtf8}, "unknown value '\\xff' for --precision"},
        {{"--threads", "1" + NotUtf8}, "bad value '1\\xff' for --threads"},
        {{"--repeat", NotUtf8}, "bad value '\\xff' for --repeat"},
        {{"--" + NotUtf8}, "\\xff'; accepted options: --precision"},
    };
    for (const auto& [words, expected] : cases) {
        const auto parsed = ParseBatchOptions(words);
        // Stops here if the words were accepted, since std::get on the other alternative would
        // throw.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << expected;
        EXPECT_TRUE(Holds(std::get<UsageError>(parsed).message, expected)) << std::get<UsageError>(parsed).message;
    }
}

TEST_F(HostileInputs, VectorsAndCompareOpenTheBytesGivenNotTheFileNamedWithTheReplacementCharacter)
{
    // The two files differ in length, so the count tells which was opened: one case for the byte
    // 0xFF, two for U+FFFD. 3F800000 is 1.0, so the look-alike's expected 2 would also count as a
    // disagreement and spoil the status 0.
    Write("v" + NotUtf8 + ".txt", "3F800000 00000001 00\n");
    Write("v" + Replacement + ".txt", "3F800000 00000002 00\n3F800000 00000002 00\n");
    const ChildResult vectors = RunChild({Batch, "--vectors", folder_ + "/v" + NotUtf8 + ".txt", "--quiet"});
    EXPECT_EQ(vectors.status, 0) << vectors.out << vectors.err;
    EXPECT_TRUE(Holds(vectors.out, "v\\xff.txt: 1 Single cases")) << vectors.out;

    // The medians are 10, 20 and 30: the file named gives the ratio 20 / 10 = 2.000, where the
    // look-alike would give 3.000.
    const std::string a = Write("a.json", ResultJson("run", "10"));
    Write("b" + NotUtf8 + ".json", ResultJson("run", "20"));
    Write("b" + Replacement + ".json", ResultJson("run", "30"));
    const ChildResult compare = RunChild({Batch, "--compare", a, folder_ + "/b" + NotUtf8 + ".json"});
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_TRUE(Holds(compare.out, "[2] " + folder_ + "/b\\xff.json\n")) << compare.out;
    EXPECT_TRUE(Holds(compare.out, "20.0    2.000")) << "the median of the file named, not of its look-alike: " << compare.out;

    // No file w was written under either name, so the open fails, and the message has to show the
    // byte escaped beside the system's reason.
    const ChildResult missing = RunChild({Batch, "--vectors", folder_ + "/w" + NotUtf8 + ".txt", "--quiet"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(Holds(missing.err, "trunc32bench-batch: " + folder_ + "/w\\xff.txt: No such file or directory")) << missing.err;

    // The folder n\xff does not exist, so the report cannot be created in it. An output that
    // cannot be opened ends in status 3 like an unreadable input.
    const ChildResult output = RunChild({Batch, "--develop", "1", "--output", folder_ + "/n" + NotUtf8 + "/report.txt"});
    EXPECT_EQ(output.status, 3);
    EXPECT_TRUE(Holds(output.err, "Cannot create file " + folder_ + "/n\\xff/report.txt: No such file or directory")) << output.err;
}

TEST_F(HostileInputs, ADashReadsStandardInputForVectorsAndForOneCompareFile)
{
    Write("v.txt", "3F800000 00000001 00\n3F800000 00000001 00\n");
    // The count of two shows that both lines came through the redirection.
    const ChildResult vectors = Shell("\"$0\" --vectors - --quiet < v.txt");
    EXPECT_EQ(vectors.status, 0) << vectors.err;
    EXPECT_TRUE(Holds(vectors.out, "Vector file standard input: 2 Single cases")) << vectors.out;

    Write("a.json", ResultJson("run", "10"));
    Write("b.json", ResultJson("run", "11"));
    // A pipe has no size and cannot seek, so this input has to be read to its end as it comes. The
    // pipeline's status is that of its last command, the runner; 11 / 10 gives the 1.100 below.
    const ChildResult compare = Shell("cat b.json | \"$0\" --compare a.json -");
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_TRUE(Holds(compare.out, "[2] standard input\n")) << compare.out;
    EXPECT_TRUE(Holds(compare.out, "11.0    1.100")) << compare.out;
}

TEST_F(HostileInputs, InputsThatCannotBeReadWholeEndWithStatusThreeNamingTheFileAndTheReason)
{
    Write("a.json", ResultJson("run", "10"));
    Write("none.json", ResultJson("run", "-5"));
    ::mkdir((folder_ + "/folder").c_str(), 0700);
    const std::pair<std::string, std::string> cases[] = {
        {"\"$0\" --vectors /proc/self/mem --quiet", "trunc32bench-batch: /proc/self/mem: read error: Input/output error"},
        {"\"$0\" --vectors folder --quiet", "trunc32bench-batch: folder: is a folder, not a file"},
        {"\"$0\" --compare a.json /dev/zero", "trunc32bench-batch: /dev/zero: more than 64 MiB"},
        {"\"$0\" --compare a.json folder", "trunc32bench-batch: folder: a folder holding no results document (*.json)"},
        {"\"$0\" --compare a.json none.json", "trunc32bench-batch: 'none.json' holds no usable benchmark results"},
        {"truncate -s 300M big.json && \"$0\" --compare a.json big.json",
            "trunc32bench-batch: big.json: 314572800 bytes, more than the 256 MiB read at most"},
    };
    for (const auto& [line, message] : cases) {
        const ChildResult run = Shell(line);
        EXPECT_EQ(run.status, 3) << line << "\n" << run.out << run.err;
        EXPECT_TRUE(Holds(run.err, message)) << line << "\n" << run.err;
        EXPECT_FALSE(Holds(run.out, "cases")) << line << ": reported work it did not do\n" << run.out;
    }
}

TEST_F(HostileInputs, CompareNamesTheEntriesItLeavesOutAndEscapesNamesBeforeTheTerminal)
{
    // The doubled backslash puts a JSON escape into the file. The parser turns it into a real
    // escape character, which the output must then show as \x1b.
    Write("a.json", "{\"benchmarks\": [{\"run_name\": \"bad\", \"run_type\": \"iteration\", \"real_time\": -1},"
                    "{\"run_name\": \"red\\u001b[31m\", \"run_type\": \"iteration\", \"real_time\": 2}]}");
    Write("b.json", ResultJson("red\\u001b[31m", "3"));
    const ChildResult run = Shell("\"$0\" --compare a.json b.json");
    // One entry left out is a note and not an error, as long as the two files still share a usable
    // run.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Holds(run.err, "trunc32bench-batch: 'a.json': run 'bad' left out: a time of -1 ns, not finite and positive"))
        << run.err;
    EXPECT_TRUE(Holds(run.out, "red\\x1b[31m")) << run.out;
    EXPECT_FALSE(Holds(run.out + run.err, "\x1b")) << "an escape character reached the terminal";
}

// A file name that holds an escape character and a line break reaches the terminal escaped, in
// every message and line of the runner that names it, a compiler's output among them.
TEST_F(HostileInputs, FileNamesWithControlCharactersAreShownEscaped)
{
    const std::string hostile = "r\x1b[31m\nx";
    const std::string shown = "r\\x1b[31m\\x0ax";
    Write(hostile + ".txt", "3F800000 00000001 00\n");
    Write("bad" + hostile + ".txt", "3F800000 zz\n");
    Write("a.json", ResultJson("run", "10"));
    Write("e" + hostile + ".c", "int f(double x) { return x +; }\n");
    const std::pair<std::string, std::string> cases[] = {
        {"--vectors '" + hostile + ".txt' --quiet", "Vector file " + shown + ".txt: 1 Single cases"},
        {"--vectors 'w" + hostile + ".txt' --quiet", "trunc32bench-batch: w" + shown + ".txt: No such file or directory"},
        {"--vectors 'bad" + hostile + ".txt' --quiet", "trunc32bench-batch: bad" + shown + ".txt:1: "},
        {"--compare a.json 'c" + hostile + ".json'", "trunc32bench-batch: c" + shown + ".json: No such file or directory"},
        {"--develop 1 --output 'o" + hostile + "/r.txt'", "Cannot create file o" + shown + "/r.txt: No such file or directory"},
        {"--develop 1 --plot 'p" + hostile + "/p.svg'", "Cannot create file p" + shown + "/p.svg: No such file or directory"},
        {"--routine 'double=s" + hostile + ".c' --list", "s" + shown + ".c"},
        // The compiler's lines stay lines; the name it writes in them is escaped.
        {"--routine 'double=e" + hostile + ".c' --list", "\ne" + shown + ".c:1:"},
    };
    for (const auto& [words, message] : cases) {
        const ChildResult run = Shell("exec \"$0\" " + words);
        EXPECT_TRUE(Holds(run.out + run.err, message)) << words << "\n" << run.out << run.err;
        EXPECT_FALSE(Holds(run.out + run.err, "\x1b")) << words << ": an escape character reached the terminal";
    }
}

TEST_F(HostileInputs, AFifoWithoutAWriterIsNotedAfterTwoSecondsAndWaitedFor)
{
    Write("a.json", ResultJson("run", "10"));
    Write("v.txt", "3F800000 00000001 00\n");
    // Both commands use the same folder and the same name, so the line removes the FIFO at its
    // end; otherwise the second mkfifo would fail.
    for (const char* command : {"--compare a.json fifo", "--vectors fifo --quiet"}) {
        const std::string source = std::string(command).starts_with("--compare") ? "a.json" : "v.txt";
        // The writer comes after 2.5 s, and gives up after 5 s more should the runner have gone.
        const ChildResult run = Shell("mkfifo fifo; (sleep 2.5; timeout 5 sh -c 'cat " + source + " > fifo') & \"$0\" " + command
            + "; status=$?; rm -f fifo; exit $status");
        // The shell line saves the runner's status before rm, which would otherwise overwrite $?.
        EXPECT_EQ(run.status, 0) << command << "\n" << run.err;
        EXPECT_TRUE(Holds(run.err, "trunc32bench-batch: fifo: waiting for a writer\n")) << command << "\n" << run.err;
        EXPECT_TRUE(Holds(run.out, "1.000  baseline") || Holds(run.out, "1 Single cases")) << command << "\n" << run.out;
    }
}

TEST_F(HostileInputs, ThreadsBeyondTheAddressSpaceGiveStatusThreeOrANoteNeverAnAbort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory alone is larger than any address-space limit this test can set";
#endif
    // 60 threads' stacks (the cap on this machine or less) do not fit in 200 MB beside the program.
    const ChildResult run = Shell("ulimit -v 200000 && exec \"$0\" --threads 1024 --exhaustive single --range 0:7FFFFFF --quiet");
    // The shell sets the limit, in units of 1024 bytes, and then becomes the runner through exec,
    // so this status is the runner's own.
    EXPECT_LT(run.status, 128) << "ended by a signal\n" << run.err;
    EXPECT_TRUE(Holds(run.err, "trunc32bench-batch: --threads 1024 is more than 4 x the ")) << run.err;
    // Either ending is accepted, since how many threads fit depends on the machine: status 3 with
    // the system's reason, or a run that finishes with status 0.
    if (run.status == 3)
        EXPECT_TRUE(Holds(run.err, " worker threads (Resource temporarily unavailable)")) << run.err;
    else
        EXPECT_EQ(run.status, 0) << run.err;
}

// Under a small stack or address space a command ends in the result it gives without the limit,
// or in status 3 with the runner's message, never in a signal: only the plot loads the fonts.
TEST_F(HostileInputs, UnderASmallStackOrAddressSpaceACommandEndsInItsResultOrStatusThreeNeverASignal)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory alone is larger than any address-space limit this test can set";
#endif
    Write("a.json", ResultJson("run", "10"));
    Write("b.json", ResultJson("run", "11"));
    for (const char* command : {"--list", "--validate single --quiet", "--compare a.json b.json"}) {
        const ChildResult free = Shell(std::string("exec \"$0\" ") + command);
        ASSERT_EQ(free.status, 0) << command << "\n" << free.err;
        UnderEachLimit(command, "trunc32bench-batch: ", [&free](const ChildResult& run) { EXPECT_EQ(run.out, free.out); });
    }
}

// The plot under the same limits: the font machinery it loads, whose parse of its configuration
// overflowed a 128 KiB stack, is a child's; the picture is drawn, or the runner says why with
// status 3, never a signal.
TEST_F(HostileInputs, UnderASmallStackOrAddressSpaceThePlotIsDrawnOrRefusedWithStatusThreeNeverASignal)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory alone is larger than any address-space limit this test can set";
#endif
    const std::pair<std::string, std::string> pictures[] = {{"p.svg", "<?xml"}, {"p.png", "\x89PNG"}};
    for (const auto& [picture, signature] : pictures)
        UnderEachLimit("--bench-rtl single --quiet --plot " + picture, "trunc32bench-batch: --plot: the picture cannot be drawn: ",
            [&](const ChildResult&) {
                std::ifstream file(folder_ + "/" + picture, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                EXPECT_TRUE(bytes.starts_with(signature)) << "not a picture of its kind: " << bytes.substr(0, 16);
                if (picture.ends_with(".svg")) {
                    EXPECT_TRUE(Holds(bytes, "TruncSingleRTL")) << "no label drawn";
                }
            });
}

} // namespace
