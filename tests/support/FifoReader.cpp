#include "tests/support/FifoReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace trunc32 {

FifoReader::FifoReader(std::string path, std::chrono::milliseconds delay)
    : path_(std::move(path)), thread_(&FifoReader::Read, this, delay)
{
}

FifoReader::~FifoReader()
{
    Finish();
}

// Opened without blocking, so no writer is needed to get past the open; a FIFO polls as hung
// up only after a writer has come and gone, so the poll waits for the writer's close.
void FifoReader::Read(std::chrono::milliseconds delay)
{
    std::this_thread::sleep_for(delay);
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    for (;;) {
        pollfd ready = {fd, POLLIN, 0};
        const int polled = poll(&ready, 1, 100);
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            read_.append(buffer, size_t(got));
            continue;
        }
        if ((polled > 0 && got == 0) || (got < 0 && errno != EAGAIN && errno != EINTR))
            break;
        if (polled == 0 && finishing_)
            break;
    }
    close(fd);
}

std::string FifoReader::Finish()
{
    if (thread_.joinable()) {
        finishing_ = true;
        thread_.join();
    }
    return read_;
}

} // namespace trunc32
