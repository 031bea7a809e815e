#include "validation/wide/InputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string Shown(const std::string& name) { return name == "-" ? std::string("standard input") : ShownName(name); }

} // namespace

Seam<ssize_t(int, void*, std::size_t)>& InputReadCall()
{
    static Seam<ssize_t(int, void*, std::size_t)> seam(::read);
    return seam;
}

InputFile::InputFile(const std::string& name, std::function<void()> waiting) : name_(name), waiting_(std::move(waiting))
{
    if (name == "-") {
        fd_ = STDIN_FILENO;
    } else {
        // Not blocking in open: a FIFO without a writer is waited for in Read, with the note.
        fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0)
            Fail(std::strerror(errno));
        ownsFd_ = true;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        Fail(std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        Fail("is a folder, not a file");
    regular_ = S_ISREG(status.st_mode);
    size_ = regular_ ? static_cast<std::uint64_t>(status.st_size) : 0;
}

InputFile::~InputFile()
{
    if (ownsFd_)
        ::close(fd_);
}

void InputFile::Fail(const std::string& reason) const
{
    throw Exception(Shown(name_) + ": " + reason);
}

void InputFile::WaitForData()
{
    // Poll reports a FIFO's hang-up only once a writer has come, so no writer yet is a timeout.
    pollfd poll{fd_, POLLIN, 0};
    int timeout = dataSeen_ || !waiting_ ? -1 : WriterWaitNoteMilliseconds;
    for (;;) {
        const int ready = ::poll(&poll, 1, timeout);
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            Fail(std::strerror(errno));
        if (ready == 0) {
            waiting_();
            timeout = -1;
        }
    }
}

std::size_t InputFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        if (!regular_)
            WaitForData();
        const ssize_t got = InputReadCall().Current()(fd_, buffer, size);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            Fail("read error: " + std::string(std::strerror(errno)));
        }
        dataSeen_ = true;
        read_ += static_cast<std::uint64_t>(got);
        if (!regular_ && read_ > StreamInputLimit)
            Fail("more than " + MiB(StreamInputLimit) + ", the most read from anything but a regular file");
        return static_cast<std::size_t>(got);
    }
}

std::string ReadWholeInput(const std::string& name, std::uint64_t regularLimit, std::function<void()> waiting)
{
    InputFile file(name, std::move(waiting));
    if (file.IsRegular() && file.Size() > regularLimit)
        throw Exception(Shown(name) + ": " + std::to_string(file.Size()) + " bytes, more than the " + MiB(regularLimit) + " read at most");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.Size()));
    // On the heap: a small stack limit (ulimit -s) must not end the run.
    std::vector<char> block(65536);
    while (const std::size_t got = file.Read(block.data(), block.size())) {
        bytes.append(block.data(), got);
        // A file that grows while it is read is held to the same limit.
        if (file.IsRegular() && bytes.size() > regularLimit)
            throw Exception(Shown(name) + ": more than the " + MiB(regularLimit) + " read at most");
    }
    return bytes;
}

} // namespace trunc32
