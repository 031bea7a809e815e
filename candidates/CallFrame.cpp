/*
 * Judges the state recorded around a call and reports what the call broke. Trunc32CheckCallFrame
 * has CallFrameChanges describe the differences; an empty text means none. Otherwise it throws
 * CallFrameBroken, or, while a KeepCallFrameBreaks object is in force on the thread, stores the
 * first text for Broken. The flag and the text are per thread, so threads don't see each other's
 * breaks.
 */
#include "candidates/CallFrame.h"

#include <cstdio>

namespace trunc32 {

namespace {

thread_local constinit bool keeping = false;
thread_local std::string kept;

constexpr const char* RegisterNames[6] = {"rbx", "rbp", "r12", "r13", "r14", "r15"};
constexpr std::uint32_t MxcsrControl = 0xFFC0;   // masks, rounding, flush-to-zero: bits 6-15

std::string Hex(std::uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

const char* RoundingName(unsigned field)
{
    static constexpr const char* Names[4] = {"nearest", "down", "up", "toward zero"};
    return Names[field & 3];
}

// TOP counts down from 0 as values are pushed: one push leaves 7, and (8 - 7) & 7 = 1. Eight
// pushes wrap round to depth 0.
int Depth(std::uint16_t status) { return (8 - ((status >> 11) & 7)) & 7; }

void Add(std::string& text, const std::string& clause) { text += (text.empty() ? "" : "; ") + clause; }

} // namespace

std::string CallFrameChanges(const CallFrameReport& report)
{
    std::string text;
    for (int i = 0; i < 6; ++i)
        if (report.registers[i] != RegisterCanaries[i] && !(i == 1 && report.stackMoved != 0))
            Add(text, std::string(RegisterNames[i]) + " changed from " + Hex(RegisterCanaries[i], 16) + " to "
                + Hex(report.registers[i], 16));
    if (report.stackMoved != 0)
        Add(text, "rsp moved by " + std::to_string(report.stackMoved));
    if (report.canaries[0] != FrameCanary || report.canaries[1] != FrameCanary)
        Add(text, "the caller's frame written above the return address");
    if (report.directionSet != 0)
        Add(text, "direction flag left set");
    // Drops bits 0-5, the sticky exception flags, which ordinary arithmetic may set.
    const std::uint32_t before = report.mxcsrBefore & MxcsrControl;
    const std::uint32_t after = report.mxcsrAfter & MxcsrControl;
    if (((before ^ after) >> 13) & 3)
        Add(text, std::string("MXCSR rounding changed from ") + RoundingName(before >> 13) + " to " + RoundingName(after >> 13));
    // 0x6000 is the rounding field, already reported above by name.
    if ((before ^ after) & ~0x6000u)
        Add(text, "MXCSR control bits changed from " + Hex(before, 4) + " to " + Hex(after, 4));
    if (report.wordAfter != report.wordBefore)
        Add(text, "control word changed from " + Hex(report.wordBefore, 4) + " to " + Hex(report.wordAfter, 4));
    // The tag word is consulted only when the depths agree; it catches registers still in use
    // although TOP is back in place. 0xFFFF marks all eight empty.
    if (Depth(report.statusAfter) != Depth(report.statusBefore))
        Add(text, "x87 stack depth " + std::to_string(Depth(report.statusAfter)) + " after the call");
    else if (report.tagAfter != 0xFFFF)
        Add(text, "x87 registers left in use (tag word " + Hex(report.tagAfter, 4) + ")");
    return text;
}

void Trunc32CheckCallFrame(const CallFrameReport* report)
{
    std::string changes = CallFrameChanges(*report);
    if (changes.empty())
        return;
    if (!keeping)
        throw CallFrameBroken(changes);
    if (kept.empty())
        kept = std::move(changes);
}

KeepCallFrameBreaks::KeepCallFrameBreaks() : wasKeeping_(keeping)
{
    keeping = true;
    // Nested objects share one text, so each starts with it empty.
    kept.clear();
}

KeepCallFrameBreaks::~KeepCallFrameBreaks()
{
    keeping = wasKeeping_;
    kept.clear();
}

// The reference is to the thread's own text, which the destructor clears; copy it to keep it
// longer.
const std::string& KeepCallFrameBreaks::Broken() const { return kept; }

} // namespace trunc32
