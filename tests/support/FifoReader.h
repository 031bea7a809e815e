#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace trunc32 {

// Reads a FIFO to its end from a thread that opens it only after a delay, as a reader that
// attaches later does (`cat fifo`).
class FifoReader {
public:
    FifoReader(std::string path, std::chrono::milliseconds delay);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Everything read, once the writer has closed or, when no writer comes (or the name no
    // longer leads to this FIFO), once what the pipe holds is read: the thread never waits on.
    std::string Finish();

private:
    void Read(std::chrono::milliseconds delay);

    std::string path_;
    std::string read_;
    std::atomic<bool> finishing_ = false;
    std::thread thread_;
};

} // namespace trunc32
