// Vector files checked line by line and read again chunk by chunk: the same cases, line numbers
// and errors whether a chunk is taken in order or not, from a file or from a stream.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <thread>

#include "fpcontrol/Exception.h"
#include "validation/wide/VectorFiles.h"

using namespace trunc32;

namespace {

// The stream is a temporary, closed at the end of its statement, so the text is all in the file
// before the name is returned. A second call with the same leaf replaces the first text.
std::string Written(const std::string& leaf, const std::string& text)
{
    const std::string name = testing::TempDir() + leaf;
    // Binary, so that \r\n and bytes above 0x7F reach the reader as the test wrote them.
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// Cases and errors both come back as text, so one table can expect either. A case reads
// line:high/low=result, with "!" when it is marked invalid. One bad line loses the whole file: the
// cases before it are not shown.
std::string Outcome(const std::string& text, std::optional<InputType> type = std::nullopt)
{
    const std::string name = Written("grammar.txt", text);
    try {
        const auto cases = ReadVectorFile(name, type);
        std::string shown = std::to_string(cases.size()) + " cases";
        for (const VectorCase& c : cases) {
            char one[80];
            std::snprintf(one, sizeof one, " %llu:%04X/%016llX=%08X%s", static_cast<unsigned long long>(c.line), c.high,
                static_cast<unsigned long long>(c.low), c.result, c.invalid ? "!" : "");
            shown += one;
        }
        return shown;
    } catch (const Exception& error) {
        // The message starts with the file's name, which depends on the temporary directory.
        // Cutting it off leaves the line and reason, such as ":2: ...". A message shorter than the
        // name would make substr throw.
        return error.Message().substr(name.size());
    }
}

TEST(VectorFiles, EachLineOfTheGrammarReadsAsItsCaseOrIsRefusedWithItsLineAndReason)
{
    const std::string bad = "expected the input, the 32-bit result and the flags in hex";
    // Blank lines give no case but count in the line numbers. The flag that matters is 0x10: 1F
    // has it and gives "!", while EF and A do not. Twenty digits split into 4 high and 16 low.
    // With no type passed, the first case sets the file's type. The bytes B3 and C6 are '3' and
    // 'F' with the top bit set, which a reader that drops that bit would take for digits.
    const struct {
        std::string text;
        std::string expected;
    } table[] = {
        {"3F800000 00000001 00\n", "1 cases 1:0000/000000003F800000=00000001"},
        {"\n  \t\n3f800000\t00000001  10\r\n\v\n", "1 cases 3:0000/000000003F800000=00000001!"},
        {"BFF0000000000000 FFFFFFFF 0001\n7FF0000000000000 80000000 10", "2 cases 1:0000/BFF0000000000000=FFFFFFFF"
            " 2:0000/7FF0000000000000=80000000!"},
        {"C01E8000000000000000 80000000 00\n", "1 cases 1:C01E/8000000000000000=80000000"},
        {"3F800000 00000001 00 00\n", ":1: " + bad},
        {"\n3F800000 00000001\n", ":2: " + bad},
        {"3F80000G 00000001 00\n", ":1: " + bad},
        {"3F800000 0000001 00\n", ":1: " + bad},
        {"3F800000 00000001 0x\n", ":1: " + bad},
        {"3F800000 00000001 000000000\n", ":1: a flags field of 9 hex digits; the flags are at most 8"},
        {"3F800000 00000001 00\n3F8000000000 00000001 00\n", ":2: an input of 12 hex digits is none of 8, 16 or 20"},
        {"3F800000 00000001 00\n3FF0000000000000 00000001 00\n", ":2: the input is not of the file's type Single"},
        {"3F800000" + std::string(4100, ' ') + "00000001 00\n", ":1: a line longer than 4096 bytes"},
        {"", "0 cases"},
        {"3F800000 00000001  \n", ":1: " + bad},
        // Every digit in every place, and the characters on either side of each range of digits.
        {"0123456789abcdef aBcDeF09 10\n", "1 cases 1:0000/0123456789ABCDEF=ABCDEF09!"},
        {"FEDCBA9876543210fedc 80000000 00000010\n", "1 cases 1:FEDC/BA9876543210FEDC=80000000!"},
        {"3F800000 00000001 00\n3F80000/ 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F80000: 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F80000@ 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F80000G 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F80000` 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F80000g 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F80000\xB3 00000001 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F800000 0000000\xC6 00\n", ":2: " + bad},
        {"3F800000 00000001 00\n3F800000 00000001 0G\n", ":2: " + bad},
        {"3FF0000000000000 00000001 00\n3FF000000000000G 00000001 00\n", ":2: " + bad},
        {"3FF0000000000000 00000001 00\nG000000000000000 00000001 00\n", ":2: " + bad},
        {"4000FFFF000000000000 00000001 00\n4000FFFF00000000000G 00000001 00\n", ":2: " + bad},
        {"4000FFFF000000000000 00000001 00\n400GFFFF000000000000 00000001 00\n", ":2: " + bad},
        // A line of the last one's length is tried as a plain line first: every flags width, and
        // white space where its flags would end.
        {"3F800000 00000001 00000010\n3F800000 00000002 0000001F\n3F800000 00000003 000000EF\n",
            "3 cases 1:0000/000000003F800000=00000001! 2:0000/000000003F800000=00000002! 3:0000/000000003F800000=00000003"},
        {"3F800000 00000001 1\n3F800000 00000002 A\n", "2 cases 1:0000/000000003F800000=00000001 2:0000/000000003F800000=00000002"},
        {"3F800000 00000001 00\n3F800000 00000002 1 \n3F800000 00000003 10\n",
            "3 cases 1:0000/000000003F800000=00000001 2:0000/000000003F800000=00000002 3:0000/000000003F800000=00000003!"},
        {"3F800000 00000001 00\n3F800000 00000002 0\n\n", "2 cases 1:0000/000000003F800000=00000001 2:0000/000000003F800000=00000002"},
    };
    // Cut to 60 characters, as the line made to be too long has 4119.
    for (const auto& c : table)
        EXPECT_EQ(Outcome(c.text), c.expected) << c.text.substr(0, 60);
    EXPECT_EQ(Outcome("3F800000 00000001 00\n", InputType::Double), ":1: the input is not of the file's type Double");
}

// Cases of small integers as singles, with a blank line after every seventh.
std::string IntegerLines(int count, std::vector<std::uint64_t>& lines)
{
    std::string text;
    std::uint64_t line = 1;
    for (int k = 0; k < count; ++k, ++line) {
        char one[32];
        // The expected result is the case's own index, which lets the reader of a chunk tell which
        // case it was given.
        std::snprintf(one, sizeof one, "%08X %08X 00\n", std::bit_cast<std::uint32_t>(static_cast<float>(k)), k);
        text += one;
        lines.push_back(line);
        if (k % 7 == 6) {
            // A space before the newline, so the line is blank without being empty.
            text += " \n";
            ++line;
        }
    }
    return text;
}

void ExpectChunksInAnyOrder(const VectorFile& file, const std::vector<std::uint64_t>& lines)
{
    ASSERT_EQ(file.Count(), lines.size());
    VectorFile::Pass pass(file);
    // The last chunk first, then back to the start, then the one that follows: a skip ahead, a
    // step back and a step in order through one Pass.
    for (const std::uint64_t k : {2u, 0u, 1u}) {
        const std::vector<VectorCase> chunk = pass.Chunk(k);
        // The last chunk is short. The file must hold more than two chunks' worth, or the unsigned
        // subtraction would wrap for k = 2; the caller's 1000 extra cases make that chunk 1000
        // long.
        ASSERT_EQ(chunk.size(), std::min<std::uint64_t>(VectorChunkCases, lines.size() - k * VectorChunkCases)) << k;
        for (std::size_t j = 0; j < chunk.size(); ++j) {
            const std::uint64_t i = k * VectorChunkCases + j;
            // Line numbers count from the top of the file, not of the chunk, so the blank lines in
            // earlier chunks have to be counted even when those chunks were not taken first.
            ASSERT_EQ(chunk[j].line, lines[i]) << i;
            ASSERT_EQ(chunk[j].result, i) << i;
            ASSERT_EQ(chunk[j].low, std::bit_cast<std::uint32_t>(static_cast<float>(i))) << i;
        }
    }
}

TEST(VectorFiles, ChunksTakenOutOfOrderHoldTheirOwnCasesAndLinesFromAFileAndFromAStream)
{
    std::vector<std::uint64_t> lines;
    // Two full chunks and 1000 cases more, which gives ExpectChunksInAnyOrder the three chunks it
    // asks for.
    const std::string text = IntegerLines(static_cast<int>(2 * VectorChunkCases + 1000), lines);
    const std::string name = Written("chunks.txt", text);
    ExpectChunksInAnyOrder(VectorFile(name), lines);

    const std::string fifo = testing::TempDir() + "chunks.fifo";
    ::unlink(fifo.c_str());
    // mkfifo fails on a name that exists, hence the unlink before it. This check comes before the
    // thread starts, because returning with a thread not yet joined would end the program.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO to write waits until someone opens it to read, so the writer needs a thread
    // of its own while VectorFile reads on this one.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        // A write to a pipe may take fewer bytes than it was offered, so each turn goes on from
        // where the last one stopped. If the open failed, nothing is written.
        for (std::size_t at = 0; fd >= 0 && at < text.size();) {
            const ssize_t put = ::write(fd, text.data() + at, text.size() - at);
            if (put <= 0)
                break;
            at += static_cast<std::size_t>(put);
        }
        // Closing the only writing end is what gives the reader its end of file.
        if (fd >= 0)
            ::close(fd);
    });
    // A pipe cannot be rewound, so chunk 0 asked for after chunk 2 has to come from what
    // VectorFile kept. The writer is joined before any chunk is taken, so text longer than the
    // pipe holds must be read during construction, or the join would wait forever.
    const VectorFile stream(fifo);
    writer.join();
    ExpectChunksInAnyOrder(stream, lines);
    ::unlink(fifo.c_str());
    std::remove(name.c_str());
}

} // namespace
