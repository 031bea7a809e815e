#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "fpcontrol/Seam.h"

namespace trunc32 {

// An input file read to its end or refused: a read error is an error, never an end of file.
// Names are bytes, opened exactly as given; "-" is standard input. Messages raised are
// "<name>: <reason>" with the name's bytes as given.

// What is read at most from an input that is not a regular file (standard input, a FIFO, a device).
inline constexpr std::uint64_t StreamInputLimit = std::uint64_t{64} << 20;

// How long a stream may give nothing before the caller is told that it waits for a writer.
inline constexpr int WriterWaitNoteMilliseconds = 2000;

// The read(2) the input files call; tests put a failing one in its place.
Seam<ssize_t(int fd, void* buffer, std::size_t size)>& InputReadCall();

class InputFile {
public:
    // Opens name; raises on a missing file or a folder. waiting is called once when a stream
    // has given nothing for 2 s (the read goes on waiting).
    explicit InputFile(const std::string& name, std::function<void()> waiting = {});
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to size bytes, 0 only at the end. Raises on a read error and when a stream goes past
    // StreamInputLimit.
    std::size_t Read(char* buffer, std::size_t size);

    bool IsRegular() const { return regular_; }
    // A regular file's size when it was opened.
    std::uint64_t Size() const { return size_; }
    const std::string& Name() const { return name_; }

private:
    [[noreturn]] void Fail(const std::string& reason) const;
    void WaitForData();

    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool regular_ = false;
    bool dataSeen_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
    std::function<void()> waiting_;
};

// The whole input; a regular file over regularLimit bytes is refused before it is read.
std::string ReadWholeInput(const std::string& name, std::uint64_t regularLimit, std::function<void()> waiting = {});

} // namespace trunc32
