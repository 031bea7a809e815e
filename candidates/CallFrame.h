#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fpcontrol/Exception.h"

namespace trunc32 {

// The calling convention held around every call of a routine under validation. The invokers give
// the callee-saved registers values of their own and put canary words above the argument area;
// after the call they store what they find here, put the caller's state back, and hand it to
// Trunc32CheckCallFrame, which throws CallFrameBroken when anything the convention keeps changed.
struct CallFrameReport {
    std::uint64_t registers[6];   // rbx, rbp, r12, r13, r14, r15 after the call
    std::uint64_t canaries[2];    // the words above the argument area after the call
    std::int64_t stackMoved;      // rsp after the call less rsp before
    std::uint32_t mxcsrBefore;
    std::uint32_t mxcsrAfter;
    std::uint16_t wordBefore;
    std::uint16_t wordAfter;
    std::uint16_t statusBefore;
    std::uint16_t statusAfter;
    std::uint16_t tagAfter;       // the full tag word, 0xFFFF when the stack is empty; 0xFFFF unread
    std::uint16_t directionSet;   // nonzero when the call left the direction flag set
    std::uint32_t unused;
};

static_assert(offsetof(CallFrameReport, canaries) == 48 && offsetof(CallFrameReport, stackMoved) == 64
    && offsetof(CallFrameReport, mxcsrBefore) == 72 && offsetof(CallFrameReport, wordBefore) == 80
    && offsetof(CallFrameReport, statusBefore) == 84 && offsetof(CallFrameReport, tagAfter) == 88
    && sizeof(CallFrameReport) == 96);

// The values the invokers give rbx, rbp, r12-r15 and the canary words (kept in CallFrame.inc too).
inline constexpr std::uint64_t RegisterCanaries[6] = {0xB0B0B0B01B1B1B1Bu, 0xB1B1B1B11B1B1B1Bu, 0xB2B2B2B21C1C1C1Cu,
    0xB3B3B3B31D1D1D1Du, 0xB4B4B4B41E1E1E1Eu, 0xB5B5B5B51F1F1F1Fu};
inline constexpr std::uint64_t FrameCanary = 0xCA11E5F4A3E0C0DEu;

// A routine that broke the calling convention; the message names what changed.
class CallFrameBroken : public Exception {
public:
    using Exception::Exception;
};

// What the report shows changed, one clause per change; empty when the call kept the convention.
std::string CallFrameChanges(const CallFrameReport& report);

// While one is alive on a thread, a broken frame there is kept (Broken() says how) instead of
// thrown: an unwinding costs microseconds, and a routine may break the frame on every call.
class KeepCallFrameBreaks {
public:
    KeepCallFrameBreaks();
    ~KeepCallFrameBreaks();
    KeepCallFrameBreaks(const KeepCallFrameBreaks&) = delete;
    KeepCallFrameBreaks& operator=(const KeepCallFrameBreaks&) = delete;

    // What the calls since the scope began broke; empty when they kept the convention.
    const std::string& Broken() const;

private:
    bool wasKeeping_;
};

extern "C" {
// Throws CallFrameBroken when the report shows a change (or keeps it, see KeepCallFrameBreaks).
void Trunc32CheckCallFrame(const CallFrameReport* report);
}

} // namespace trunc32
