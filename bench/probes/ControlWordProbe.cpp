// Which placements of two FLDCW routines make them slow: bare loops copied with the routines into
// pages of their own at chosen offsets (ControlWordProbe.S), independent of the engine. Each
// experiment times every placement in alternating rounds and counts the slow ones (over three
// times the fastest median).
//
//   pair        an FLDCW of the word forced to toward zero and an FLDCW of the default word in two
//               routines of one page, 4 to 4032 bytes apart; then two FLDCWs of one word
//   routines    a truncation leaf and the reference in one page, 64 bytes apart at every step
//   alone       the truncation leaf, then the reference, alone at every 64-byte offset of a page
//   pages       the two in different pages, the reference at the same page offset in 32 pages
//   loop        the two fixed in one page, the loop that calls them 1 byte further at every step
//   batch       the loop, routines and pair placements again, each routine called N times in turn
//
//   control_word_probe [experiment]    all four unless one is named

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"

extern "C" {
extern const unsigned char ProbeLoop[], ProbeLoopEnd[], ProbeBatchLoop[], ProbeBatchLoopEnd[], ProbeForced[], ProbeForcedEnd[], ProbeCaller[], ProbeCallerEnd[];
extern const unsigned char ProbeTruncate[], ProbeTruncateEnd[], ProbeReference[], ProbeReferenceEnd[], ProbeReferenceEntry[];
}

namespace {

using Loop = void (*)(long count, unsigned bits, const void* first, const void* second, long batch);

constexpr long Page = 4096;
constexpr long Pages = 40;
constexpr long Calls = 200'000;
constexpr int Rounds = 5;
constexpr unsigned OutOfRange = 0x4F32D05E;   // 3e9f: the store is refused, as in the walk's slow patterns

struct Code {
    const unsigned char* begin;
    const unsigned char* end;
    const unsigned char* entry;
};

const Code Forced{ProbeForced, ProbeForcedEnd, ProbeForced};
const Code Caller{ProbeCaller, ProbeCallerEnd, ProbeCaller};
const Code Truncate{ProbeTruncate, ProbeTruncateEnd, ProbeTruncate};
const Code Reference{ProbeReference, ProbeReferenceEnd, ProbeReferenceEntry};

struct Routine {
    Code code;
    long at;   // offset in the mapping
};

struct Placement {
    long loopAt;
    Routine first;
    std::vector<Routine> second;   // none or one
    std::uint16_t callerWord;
    std::string label;
    long batch = 0;   // 0: the two in turn; else this many calls of each in turn (ProbeBatchLoop)
    std::vector<double> nanoseconds{};
};

unsigned char* mapping = nullptr;

double Time(Placement& p)
{
    std::memset(mapping, 0xCC, Pages * Page);
    if (p.batch == 0)
        std::memcpy(mapping + p.loopAt, ProbeLoop, ProbeLoopEnd - ProbeLoop);
    else
        std::memcpy(mapping + p.loopAt, ProbeBatchLoop, ProbeBatchLoopEnd - ProbeBatchLoop);
    std::memcpy(mapping + p.first.at, p.first.code.begin, p.first.code.end - p.first.code.begin);
    const void* second = nullptr;
    for (const Routine& r : p.second) {
        std::memcpy(mapping + r.at, r.code.begin, r.code.end - r.code.begin);
        second = mapping + r.at + (r.code.entry - r.code.begin);
    }
    __builtin___clear_cache(reinterpret_cast<char*>(mapping), reinterpret_cast<char*>(mapping + Pages * Page));
    const Loop loop = reinterpret_cast<Loop>(mapping + p.loopAt);
    const void* first = mapping + p.first.at + (p.first.code.entry - p.first.code.begin);
    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0" ::"m"(p.callerWord));
    const std::clock_t start = std::clock();
    loop(Calls, OutOfRange, first, second, p.batch);
    const std::clock_t stop = std::clock();
    asm volatile("fldcw %0" ::"m"(saved));
    return static_cast<double>(stop - start) / CLOCKS_PER_SEC / Calls * 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* name, std::vector<Placement>& placements)
{
    for (int round = 0; round < Rounds; ++round)
        for (std::size_t i = 0; i < placements.size(); ++i) {
            Placement& p = placements[round % 2 == 0 ? i : placements.size() - 1 - i];
            p.nanoseconds.push_back(Time(p));
        }
    double fastest = 1e300;
    double slowest = 0;
    for (const Placement& p : placements) {
        fastest = std::min(fastest, Median(p.nanoseconds));
        slowest = std::max(slowest, Median(p.nanoseconds));
    }
    std::string slowAt;
    int slow = 0;
    for (const Placement& p : placements)
        if (Median(p.nanoseconds) > 3 * fastest && ++slow <= 6) {
            if (!slowAt.empty())
                slowAt += ' ';
            slowAt += p.label;
        }
    std::printf("%-24s %10zu %6d %9.1f %9.1f   %s%s\n", name, placements.size(), slow, fastest, slowest, slowAt.c_str(),
        slow > 6 ? " ..." : "");
    std::fflush(stdout);
}

// "+1c0", "page18": a placement's label.
std::string Label(const char* format, long value)
{
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

constexpr std::uint16_t DefaultWord = 0x037F;

void Pair(const Code& second, const char* name)
{
    std::vector<Placement> placements;
    for (long d = 0x40; d < Page - 0x40; d += 4)
        placements.push_back({0, {Forced, Page}, {{second, Page + d}}, DefaultWord, Label("+%lx", d)});
    Report(name, placements);
}

void Routines()
{
    std::vector<Placement> placements;
    for (long d = 0x40; d < Page - 0x40; d += 0x40)
        placements.push_back({0, {Truncate, Page}, {{Reference, Page + d}}, DefaultWord, Label("+%lx", d)});
    Report("routines, one page", placements);
}

void Alone()
{
    for (const Code* code : {&Truncate, &Reference}) {
        std::vector<Placement> placements;
        for (long at = 0; at < Page; at += 0x40)
            placements.push_back({0, {*code, Page + at}, {}, DefaultWord, Label("%lx", at)});
        Report(code == &Truncate ? "truncation leaf alone" : "reference alone", placements);
    }
}

void AcrossPages()
{
    std::vector<Placement> placements;
    for (long page = 2; page < 34; ++page)
        placements.push_back({0, {Truncate, Page}, {{Reference, page * Page + 0x200}}, DefaultWord, Label("page%ld", page)});
    Report("routines, other pages", placements);
}

void LoopShifts()
{
    std::vector<Placement> placements;
    for (long at = 0; at < 256; ++at)
        placements.push_back({at, {Truncate, 2 * Page}, {{Reference, 2 * Page + 0x200}}, DefaultWord, Label("%lx", at)});
    Report("loop moved, routines not", placements);
}

// The loop-moved and one-page experiments again, with each routine called batch times in a row.
void Batched(long batch)
{
    std::vector<Placement> placements;
    for (long at = 0; at < 256; ++at)
        placements.push_back({at, {Truncate, 2 * Page}, {{Reference, 2 * Page + 0x200}}, DefaultWord, Label("%lx", at), batch});
    for (long d = 0x40; d < Page - 0x40; d += 0x40)
        placements.push_back({0, {Truncate, 2 * Page}, {{Reference, 2 * Page + d}}, DefaultWord, Label("+%lx", d), batch});
    for (long d = 0x40; d < Page - 0x40; d += 4)
        placements.push_back({0, {Forced, 2 * Page}, {{Caller, 2 * Page + d}}, DefaultWord, Label("w+%lx", d), batch});
    Report(Label("batches of %ld", batch).c_str(), placements);
}

} // namespace

int main(int argc, char** argv)
{
    mapping = static_cast<unsigned char*>(
        mmap(nullptr, Pages * Page, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (mapping == MAP_FAILED) {
        std::perror("control_word_probe: mmap");
        return 1;
    }
    const std::string only = argc > 1 ? argv[1] : "";
    std::printf("Processor: %s\n", trunc32::ProcessorText().c_str());
    std::printf("Calls on 3e9f (refused), ns per loop step, median of %d alternating rounds; slow: over 3x the fastest\n", Rounds);
    std::printf("%-24s %10s %6s %9s %9s   %s\n", "experiment", "placements", "slow", "fastest", "slowest", "slow at");
    if (only.empty() || only == "pair") {
        Pair(Caller, "pair, two words");
        Pair(Forced, "pair, one word");
    }
    if (only.empty() || only == "routines")
        Routines();
    if (only.empty() || only == "alone")
        Alone();
    if (only.empty() || only == "pages")
        AcrossPages();
    if (only.empty() || only == "loop")
        LoopShifts();
    if (only.empty() || only == "batch")
        for (long batch : {1, 2, 4, 8, 16, 64})
            Batched(batch);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
