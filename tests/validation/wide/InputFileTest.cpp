// Vector files read to their end or refused: every way a read can stop short is an error that
// names the file and the reason, never an end of file with the cases so far.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "fpcontrol/Exception.h"
#include "validation/wide/InputFile.h"
#include "validation/wide/VectorFiles.h"

using namespace trunc32;

namespace {

const std::string GoodLine = "3F800000 00000001 00\n";

std::string Written(const std::string& leaf, const std::string& text)
{
    const std::string name = testing::TempDir() + leaf;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its name is returned to a reader.
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// The message of what reading the file raises, or a note that it raised nothing.
std::string ErrorOf(const std::string& name)
{
    // Just Exception and types derived from it become text; anything else escapes to the test
    // framework.
    try {
        const auto cases = ReadVectorFile(name);
        return "no error, " + std::to_string(cases.size()) + " cases";
    } catch (const Exception& error) {
        return error.Message();
    }
}

TEST(InputFile, EveryInputThatCannotBeReadWholeIsRefusedWithItsNameAndTheReason)
{
    const std::string folder = testing::TempDir() + "a_vector_folder";
    ::mkdir(folder.c_str(), 0700);
    // Initialising the array also writes the files, so they exist before the loop starts.
    // /dev/zero yields no newline, so its first line grows until it breaks the length limit.
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {folder, folder + ": is a folder, not a file"},
        {testing::TempDir() + "no/such/vectors.txt", testing::TempDir() + "no/such/vectors.txt: No such file or directory"},
        // Reading from offset 0 of the process's memory fails: nothing is mapped there.
        {"/proc/self/mem", "/proc/self/mem: read error: Input/output error"},
        {Written("flags.txt", GoodLine + "3F800000 00000001 " + std::string(1000, '0') + "\n"),
            "flags.txt:2: a flags field of 1000 hex digits; the flags are at most 8"},
        {Written("long.txt", GoodLine + std::string(5000, ' ') + GoodLine), "long.txt:2: a line longer than 4096 bytes"},
        {"/dev/zero", "/dev/zero:1: a line longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf(c.name);
        // A substring match lets the expected texts for written files leave out the temporary
        // folder.
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
    ::rmdir(folder.c_str());
}

TEST(InputFile, AReadErrorPartwayIsAnErrorNotTheEndOfTheFile)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += GoodLine;   // 420,000 bytes: several reads
    const std::string name = Written("partway.txt", text);
    // Reading the file whole first shows that it is valid, so the later error can come from the
    // replaced read alone.
    ASSERT_EQ(ReadVectorFile(name).size(), 20000u);

    // Declared before the replacement that captures it by reference, so it outlives it.
    int reads = 0;
    const auto failing = InputReadCall().Replace([&reads](int fd, void* buffer, std::size_t size) -> ssize_t {
        if (++reads < 3)
            return ::read(fd, buffer, size);
        // POSIX read reports its reason through errno, and EIO is what becomes "Input/output
        // error" in the message. The count of 3 below also shows that the failed read is not
        // retried.
        errno = EIO;
        return -1;
    });
    EXPECT_EQ(ErrorOf(name), name + ": read error: Input/output error");
    EXPECT_EQ(reads, 3);
    std::remove(name.c_str());
}

TEST(InputFile, AStreamIsReadUpTo64MiBAndRefusedBeyond)
{
    try {
        // The caller allows 1 GiB, far above 64 MiB, so the refusal comes from the limit on
        // streams and not from this argument.
        ReadWholeInput("/dev/zero", 1u << 30);
        ADD_FAILURE() << "/dev/zero was read to an end";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "/dev/zero: more than 64 MiB, the most read from anything but a regular file");
    }
}

TEST(InputFile, ARegularFileOverTheCallersLimitIsRefusedBeforeItIsRead)
{
    const std::string name = Written("over.json", std::string(2000, 'x'));
    try {
        ReadWholeInput(name, 1000);
        ADD_FAILURE() << "read a file over the limit";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message().find(name + ": 2000 bytes, more than"), std::string::npos) << error.Message();
    }
    // The limit is inclusive: 2000 bytes pass with a limit of 2000.
    EXPECT_EQ(ReadWholeInput(name, 2000).size(), 2000u);
    std::remove(name.c_str());
}

TEST(InputFile, AFifoWithoutAWriterIsNotedOnceAndWaitedFor)
{
    // The process's own name: two test runs side by side must not take each other's FIFO.
    const std::string name = testing::TempDir() + "vectors." + std::to_string(::getpid()) + ".fifo";
    ::unlink(name.c_str());
    // This must come before the thread exists: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the process.
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    std::thread writer([&] {
        // Opening 400 ms after the note is due leaves time for it to be given while no writer is
        // there.
        std::this_thread::sleep_for(std::chrono::milliseconds(WriterWaitNoteMilliseconds + 400));
        const int fd = ::open(name.c_str(), O_WRONLY);
        if (fd >= 0) {
            const std::string two = GoodLine + GoodLine;
            // 42 bytes are below PIPE_BUF, so the pipe takes them in one piece and a short write
            // would be an error.
            EXPECT_EQ(::write(fd, two.data(), two.size()), static_cast<ssize_t>(two.size()));
            ::close(fd);
        }
    });
    int notes = 0;
    const auto cases = ReadVectorFile(name, std::nullopt, [&notes] { ++notes; });
    // The writer uses name by reference, so it has to finish before the FIFO is unlinked and name
    // goes away.
    writer.join();
    EXPECT_EQ(cases.size(), 2u) << "the cases the writer gave, after the wait";
    EXPECT_EQ(notes, 1);
    ::unlink(name.c_str());
}

} // namespace
