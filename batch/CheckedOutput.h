#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace trunc32 {

// A stream buffer over a file descriptor that keeps the first write that failed: a failed or
// short write (a full disk, a closed pipe, a file size limit) is an error the run reports.
class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    ~CheckedOutput() override { sync(); }

    // Flushes, then closes the descriptor; false when a write or the close failed.
    bool Close();
    // The reason of the first failure (strerror), empty when none.
    const std::string& Failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int fd_;
    std::array<char, 1 << 16> buffer_;
    std::string failure_;
};

} // namespace trunc32
