/*
 * Buffers a stream's bytes and writes them to the descriptor through Drain, which overflow, sync
 * and Close share. The first failure stays in failure_ and makes every later drain report false
 * without writing.
 */
#include "batch/CheckedOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace trunc32 {

bool CheckedOutput::Drain()
{
    const char* next = pbase();
    while (fd_ >= 0 && next < pptr() && failure_.empty()) {
        const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
        // Interrupted by a signal before any byte went out, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO gives the reason.
        if (written <= 0)
            failure_ = std::strerror(written < 0 ? errno : EIO);
        else
            next += written;
    }
    // After a failure the rest is dropped: the run goes on, and its status says the output is lost.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return failure_.empty();
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c)
{
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // Reports success even after a failed drain; sync and Close return the failure.
    return traits_type::not_eof(c);
}

int CheckedOutput::sync() { return Drain() ? 0 : -1; }

bool CheckedOutput::Close()
{
    Drain();
    if (fd_ >= 0 && ::close(fd_) != 0 && failure_.empty() && errno != EINTR)
        failure_ = std::strerror(errno);
    fd_ = -1;
    return failure_.empty();
}

} // namespace trunc32
