#pragma once

#include <cstdint>

namespace trunc32 {

// The SSE routines refuse through a C++ throw, which costs more than a microsecond. A validation
// worker that checks billions of inputs records the refusals instead: while a scope is alive on a
// thread, Trunc32RaiseIntegerOverflow there adds one to the thread's count and returns
// 0x80000000. Every other thread, the window's included, keeps the throw.
class RecordIntegerOverflows {
public:
    // record false puts the throw back for the scope's length.
    explicit RecordIntegerOverflows(bool record = true);
    ~RecordIntegerOverflows();
    RecordIntegerOverflows(const RecordIntegerOverflows&) = delete;
    RecordIntegerOverflows& operator=(const RecordIntegerOverflows&) = delete;

    // The thread's count of noted refusals; a leaf compares it around each call.
    static const std::uint64_t* Count();

private:
    bool wasRecording_;
};

} // namespace trunc32
