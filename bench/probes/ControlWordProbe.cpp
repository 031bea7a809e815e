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
//   scan        each built-in leaf that loads the control word (and the reference's core) alone,
//               its first FLDCW at every byte offset of a page and of a 512-byte window in a few
//               other pages, on an in-range input; the slow offsets stated as a rule modulo 0x200
//
//   control_word_probe [experiment]    all but scan unless one is named

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bench/ProcessorName.h"
#include "candidates/Catalogue.h"
#include "fpcontrol/Extended.h"

extern "C" {
extern const unsigned char ProbeTypedLoop[], ProbeTypedLoopEnd[], ProbeSweepLoop[], ProbeSweepLoopEnd[];
extern const unsigned char RtlTrunc[];
extern const unsigned char __start_trunc32_asm[];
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

// The scan: one leaf alone, called by ProbeTypedLoop from the mapping's first page.
struct Shape {
    std::string name;
    std::vector<unsigned char> bytes;
    std::vector<long> fldcws;   // offsets of the FLDCWs in bytes
    std::array<unsigned char, 16> argument{};
    bool onStack = false;
};

// The offsets of the FLDCWs (D9 /5 with a memory operand) among the bytes; the leaves' other bytes
// never look like one.
std::vector<long> FldcwOffsets(const std::vector<unsigned char>& bytes)
{
    std::vector<long> offsets;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xD9 && ((bytes[i + 1] >> 3) & 7) == 5 && (bytes[i + 1] >> 6) != 3)
            offsets.push_back(static_cast<long>(i));
    return offsets;
}

// A leaf's bytes up to its first RET: the leaves that load the control word run straight through
// and refer to nothing by its address, so a copy runs anywhere.
std::vector<unsigned char> LeafBytes(const unsigned char* code)
{
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 128 && (bytes.empty() || bytes.back() != 0xC3); ++i)
        bytes.push_back(code[i]);
    return bytes;
}

template <class T> std::array<unsigned char, 16> Argument(T value)
{
    std::array<unsigned char, 16> argument{};
    std::memcpy(argument.data(), &value, sizeof value);
    return argument;
}

std::vector<Shape> Shapes()
{
    constexpr double InRange = 1234.75;
    std::vector<Shape> shapes;
    for (const trunc32::BuiltinCandidate& candidate : trunc32::BuiltinCandidates) {
        Shape shape{std::string(candidate.name), {}, {}};
        std::visit([&](auto routine) { shape.bytes = LeafBytes(reinterpret_cast<const unsigned char*>(routine)); },
            candidate.routine);
        shape.fldcws = FldcwOffsets(shape.bytes);
        if (shape.fldcws.empty())
            continue;
        switch (candidate.routine.index()) {
        case 0: shape.argument = Argument(trunc32::ExtendedFromDouble(InRange)); break;
        case 1: shape.argument = Argument(InRange); break;
        default: shape.argument = Argument(static_cast<float>(InRange)); break;
        }
        shapes.push_back(shape);
    }
    Shape reference{"RtlTrunc", LeafBytes(RtlTrunc), {}, Argument(trunc32::ExtendedFromDouble(InRange)), true};
    reference.fldcws = FldcwOffsets(reference.bytes);
    shapes.push_back(reference);
    return shapes;
}

constexpr long ScanCalls = 100'000;
constexpr long ScanPage = 4;   // the page scanned at every byte offset
constexpr long Window = 0x200;
constexpr long OtherPages[] = {5, 11, 22, 37};   // one window each

struct ScanPlacement {
    long fldcwAt;   // the shape's first FLDCW, an offset in the mapping
    long loopAt;
    bool sweep = false;   // ProbeSweepLoop rather than ProbeTypedLoop
};

// ns per call of the shape placed so, called by ProbeTypedLoop.
double TimeShape(const Shape& shape, ScanPlacement at)
{
    const unsigned char* loopBegin = at.sweep ? ProbeSweepLoop : ProbeTypedLoop;
    const long loopSize = (at.sweep ? ProbeSweepLoopEnd : ProbeTypedLoopEnd) - loopBegin;
    unsigned char* code = mapping + at.fldcwAt - shape.fldcws.front();
    unsigned char* loopCode = mapping + at.loopAt;
    std::memcpy(loopCode, loopBegin, loopSize);
    std::memcpy(code, shape.bytes.data(), shape.bytes.size());
    using TypedLoop = void (*)(long count, const void* routine, const void* argument, int onStack);
    const TypedLoop loop = reinterpret_cast<TypedLoop>(loopCode);
    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0" ::"m"(DefaultWord));
    const std::clock_t start = std::clock();
    loop(ScanCalls, code, shape.argument.data(), shape.onStack);
    const std::clock_t stop = std::clock();
    asm volatile("fldcw %0" ::"m"(saved));
    std::memset(code, 0xCC, shape.bytes.size());
    std::memset(loopCode, 0xCC, loopSize);
    return static_cast<double>(stop - start) / CLOCKS_PER_SEC / ScanCalls * 1e9;
}

// Each placement's median ns per call over alternating rounds.
std::vector<double> Medians(const Shape& shape, const std::vector<ScanPlacement>& placements)
{
    std::vector<std::vector<double>> ns(placements.size());
    for (int round = 0; round < Rounds; ++round)
        for (std::size_t i = 0; i < placements.size(); ++i) {
            const std::size_t k = round % 2 == 0 ? i : placements.size() - 1 - i;
            ns[k].push_back(TimeShape(shape, placements[k]));
        }
    std::vector<double> medians;
    for (const auto& runs : ns)
        medians.push_back(Median(runs));
    return medians;
}

double Fastest(const std::vector<double>& medians) { return *std::min_element(medians.begin(), medians.end()); }
double Slowest(const std::vector<double>& medians) { return *std::max_element(medians.begin(), medians.end()); }

std::string Offsets(const std::vector<long>& offsets, long add = 0)
{
    std::string text;
    for (long offset : offsets) {
        if (!text.empty())
            text += ' ';
        text += Label("%lx", offset + add);
    }
    return text.empty() ? "none" : text;
}

// The placements of a first FLDCW: every byte of the scanned page (of its first window alone
// unless whole) and of a window of each other page; the loop in the mapping's first page.
std::vector<ScanPlacement> FldcwPlacements(bool whole)
{
    std::vector<ScanPlacement> placements;
    for (long q = 0; q < (whole ? Page : Window); ++q)
        placements.push_back({ScanPage * Page + q, 0});
    for (long page : OtherPages)
        for (long q = 0; q < Window; ++q)
            placements.push_back({page * Page + q, 0});
    return placements;
}

// The slow placements as offsets modulo 0x200 slow in every window, and the others slow.
struct Rule {
    std::vector<long> always;   // modulo 0x200
    std::vector<long> elsewhere;   // offsets in the mapping
};

Rule RuleOf(const std::vector<ScanPlacement>& placements, const std::vector<double>& medians)
{
    const double fastest = Fastest(medians);
    const long windows = static_cast<long>(placements.size()) / Window;
    std::vector<int> slowIn(Window, 0);
    for (std::size_t i = 0; i < placements.size(); ++i)
        if (medians[i] > 3 * fastest)
            ++slowIn[placements[i].fldcwAt % Window];
    Rule rule;
    for (long r = 0; r < Window; ++r)
        if (slowIn[r] == windows)
            rule.always.push_back(r);
    for (std::size_t i = 0; i < placements.size(); ++i)
        if (medians[i] > 3 * fastest && slowIn[placements[i].fldcwAt % Window] != windows)
            rule.elsewhere.push_back(placements[i].fldcwAt);
    return rule;
}

void ScanHeader(const char* what, bool whole)
{
    std::printf("\n%s, its first FLDCW at every byte of %s page %ld and of a 0x200 window in pages", what,
        whole ? "" : "the first window of", ScanPage);
    for (long page : OtherPages)
        std::printf(" %ld", page);
    std::printf(" (%zu placements);\non %g, ns per call, median of %d alternating rounds; slow: over 3x the fastest\n",
        FldcwPlacements(whole).size(), 1234.75, Rounds);
}

std::string FldcwsText(const Shape& shape)
{
    std::string at;
    for (long offset : shape.fldcws)
        at += Label(at.empty() ? "+%lx" : " +%lx", offset);
    return at;
}

// Each built-in leaf alone: the offsets modulo 0x200 of its first FLDCW that are slow.
void Scan()
{
    std::memset(mapping, 0xCC, Pages * Page);
    ScanHeader("scan: each leaf alone", true);
    std::printf("%-24s %-14s %5s %8s %8s   %s\n", "leaf", "FLDCWs at", "slow", "fastest", "slowest", "rule");
    const std::vector<ScanPlacement> placements = FldcwPlacements(true);
    for (const Shape& shape : Shapes()) {
        const std::vector<double> medians = Medians(shape, placements);
        const Rule rule = RuleOf(placements, medians);
        std::string text = "slow when the first FLDCW is at " + Offsets(rule.always) + " modulo 0x200";
        if (!rule.always.empty() && shape.fldcws.size() > 1)
            text += " (the second at " + Offsets(rule.always, shape.fldcws[1] - shape.fldcws[0]) + ")";
        if (!rule.elsewhere.empty())
            text += "; also at " + Offsets(rule.elsewhere);
        const long slow = static_cast<long>(std::count_if(medians.begin(), medians.end(),
            [&](double m) { return m > 3 * Fastest(medians); }));
        std::printf("%-24s %-14s %5ld %8.1f %8.1f   %s\n", shape.name.c_str(), FldcwsText(shape).c_str(), slow,
            Fastest(medians), Slowest(medians), text.c_str());
        std::fflush(stdout);
    }
}

// A routine of two FLDCWs, distance bytes apart, of the word forced to toward zero and then of the
// default word (the leaves' two loads), nothing but NOPs between.
Shape PairShape(long distance)
{
    const unsigned char forced[] = {0x66, 0xC7, 0x44, 0x24, 0xF4, 0x7F, 0x0F};   // movw $0x0F7F, -12(%rsp)
    const unsigned char caller[] = {0x66, 0xC7, 0x44, 0x24, 0xF6, 0x7F, 0x03};   // movw $0x037F, -10(%rsp)
    const unsigned char loadForced[] = {0xD9, 0x6C, 0x24, 0xF4};   // fldcw -12(%rsp)
    const unsigned char loadCaller[] = {0xD9, 0x6C, 0x24, 0xF6};   // fldcw -10(%rsp)
    Shape shape{Label("pair %ld apart", distance), {}, {}};
    shape.bytes.insert(shape.bytes.end(), std::begin(forced), std::end(forced));
    shape.bytes.insert(shape.bytes.end(), std::begin(caller), std::end(caller));
    shape.bytes.insert(shape.bytes.end(), std::begin(loadForced), std::end(loadForced));
    shape.bytes.insert(shape.bytes.end(), distance - sizeof loadForced, 0x90);
    shape.bytes.insert(shape.bytes.end(), std::begin(loadCaller), std::end(loadCaller));
    shape.bytes.push_back(0xC3);
    shape.fldcws = FldcwOffsets(shape.bytes);
    return shape;
}

// Two FLDCWs of different words at every distance from 4 to 40 bytes: the offsets modulo 0x200
// slow at each, and the differences (first XOR second) modulo 0x200 that every slow one shows.
void ScanPairs()
{
    std::memset(mapping, 0xCC, Pages * Page);
    ScanHeader("scan: two FLDCWs of different words in one routine", false);
    std::printf("%-16s %5s %8s %8s   %s\n", "routine", "slow", "fastest", "slowest", "rule: slow when the first is at (mod 0x200)");
    std::vector<long> differences;
    const std::vector<ScanPlacement> placements = FldcwPlacements(false);
    for (long distance = 4; distance <= 40; ++distance) {
        const Shape shape = PairShape(distance);
        const std::vector<double> medians = Medians(shape, placements);
        const Rule rule = RuleOf(placements, medians);
        for (long first : rule.always) {
            const long difference = (first ^ (first + distance)) % Window;
            if (std::find(differences.begin(), differences.end(), difference) == differences.end())
                differences.push_back(difference);
        }
        std::string text = Offsets(rule.always);
        if (!rule.elsewhere.empty())
            text += "; also at " + Offsets(rule.elsewhere);
        const long slow = static_cast<long>(std::count_if(medians.begin(), medians.end(),
            [&](double m) { return m > 3 * Fastest(medians); }));
        std::printf("%-16s %5ld %8.1f %8.1f   %s\n", shape.name.c_str(), slow, Fastest(medians), Slowest(medians), text.c_str());
        std::fflush(stdout);
    }
    std::sort(differences.begin(), differences.end());
    std::printf("first XOR second, modulo 0x200, of every offset slow in all windows: %s\n", Offsets(differences).c_str());
}

// Each shape's offset in this program's leaf section, which the layout keeps in every program.
std::vector<std::pair<std::string, long>> ShippedOffsets()
{
    std::vector<std::pair<std::string, long>> offsets;
    for (const trunc32::BuiltinCandidate& candidate : trunc32::BuiltinCandidates)
        std::visit([&](auto routine) {
            offsets.emplace_back(std::string(candidate.name), reinterpret_cast<const unsigned char*>(routine) - __start_trunc32_asm);
        }, candidate.routine);
    offsets.emplace_back("RtlTrunc", RtlTrunc - __start_trunc32_asm);
    return offsets;
}

// Each built-in leaf at its place in the shipped layout's first page (offset in the leaf section,
// here page ScanPage), the calling loop at every 16 bytes of the same page and of the pages around,
// bare or with a kernel step's x87 work.
void ScanLoop(const std::vector<std::pair<std::string, long>>& shipped, bool sweep)
{
    std::memset(mapping, 0xCC, Pages * Page);
    const long loopSize = sweep ? ProbeSweepLoopEnd - ProbeSweepLoop : ProbeTypedLoopEnd - ProbeTypedLoop;
    std::printf("\nscan: each leaf at its offset in the leaf section, the calling loop%s at every 16 bytes of pages %ld to %ld;\n"
                "ns per call, median of %d alternating rounds; slow: over 3x the fastest\n",
        sweep ? " as a kernel's sweep (two call sites, x87 work)" : "", ScanPage - 2, ScanPage + 2, Rounds);
    std::printf("%-24s %-8s %5s %8s %8s   %s\n", "leaf", "FLDCW at", "slow", "fastest", "slowest", "loop slow at");
    for (const Shape& shape : Shapes()) {
        const auto place = std::find_if(shipped.begin(), shipped.end(), [&](const auto& s) { return s.first == shape.name; });
        if (place == shipped.end())
            continue;
        const long fldcwAt = ScanPage * Page + place->second + shape.fldcws.front();
        const long codeBegin = fldcwAt - shape.fldcws.front();
        const long codeEnd = codeBegin + static_cast<long>(shape.bytes.size());
        std::vector<ScanPlacement> placements;
        for (long at = (ScanPage - 2) * Page; at < (ScanPage + 3) * Page; at += 16)
            if (at + loopSize <= codeBegin || at >= codeEnd)
                placements.push_back({fldcwAt, at, sweep});
        const std::vector<double> medians = Medians(shape, placements);
        std::vector<long> slowAt;
        for (std::size_t i = 0; i < placements.size(); ++i)
            if (medians[i] > 3 * Fastest(medians))
                slowAt.push_back(placements[i].loopAt);
        std::printf("%-24s %-8s %5zu %8.1f %8.1f   %s\n", shape.name.c_str(), Label("%lx", fldcwAt % Page).c_str(), slowAt.size(),
            Fastest(medians), Slowest(medians), Offsets(slowAt).c_str());
        std::fflush(stdout);
    }
}

// The offsets of the "call *%r12" in ProbeSweepLoop.
std::vector<long> CallSites()
{
    std::vector<long> sites;
    for (long i = 0; ProbeSweepLoop + i + 2 < ProbeSweepLoopEnd; ++i)
        if (ProbeSweepLoop[i] == 0x41 && ProbeSweepLoop[i + 1] == 0xFF && ProbeSweepLoop[i + 2] == 0xD4)
            sites.push_back(i);
    return sites;
}

long FirstCallSite() { return CallSites().front(); }
long CallSitesApart() { return CallSites().back() - CallSites().front(); }

// A leaf at each of the given offsets of page ScanPage, the two-call loop at every byte of a 0x200
// window of page ScanPage - 2: the slow loops by where the loop's first call site lies modulo 0x200.
void ScanCallers(const Shape& shape, const std::vector<long>& fldcwOffsets)
{
    const long call = FirstCallSite();
    for (long fldcw : fldcwOffsets) {
        std::vector<ScanPlacement> placements;
        for (long at = 0; at < Window; ++at)
            placements.push_back({ScanPage * Page + fldcw, (ScanPage - 2) * Page + at, true});
        const std::vector<double> medians = Medians(shape, placements);
        std::vector<long> slowAt;
        for (std::size_t i = 0; i < placements.size(); ++i)
            if (medians[i] > 3 * Fastest(medians))
                slowAt.push_back((placements[i].loopAt + call) % Window);
        std::sort(slowAt.begin(), slowAt.end());
        std::string runs;   // "e7-fc": the slow call sites as runs
        for (std::size_t i = 0; i < slowAt.size();) {
            std::size_t j = i;
            while (j + 1 < slowAt.size() && slowAt[j + 1] == slowAt[j] + 1)
                ++j;
            if (!runs.empty())
                runs += ' ';
            runs += Label("%lx", slowAt[i]);
            if (j > i)
                runs += Label("-%lx", slowAt[j]);
            i = j + 1;
        }
        std::printf("%-24s %-8lx %5zu %8.1f %8.1f   %s\n", shape.name.c_str(), fldcw, slowAt.size(), Fastest(medians),
            Slowest(medians), runs.empty() ? "none" : runs.c_str());
        std::fflush(stdout);
    }
}

// callers: one leaf's first FLDCW at a few offsets; callers64: every leaf at each 64-byte slot of
// a 0x200 window, as the layout places them.
void Callers(const std::string& name)
{
    std::memset(mapping, 0xCC, Pages * Page);
    std::printf("\nscan: the loop as a kernel's sweep (two call sites %ld bytes apart) at every byte of a 0x200 window of\n"
                "page %ld, the leaf in page %ld; ns per call, median of %d alternating rounds; slow: over 3x the fastest\n",
        CallSitesApart(), ScanPage - 2, ScanPage, Rounds);
    std::printf("%-24s %-8s %5s %8s %8s   %s\n", "leaf", "FLDCW at", "slow", "fastest", "slowest", "first call site slow at (mod 0x200)");
    for (const Shape& shape : Shapes()) {
        std::vector<long> offsets;
        if (name == "64")
            for (long slot = 0; slot < Window; slot += 64)
                offsets.push_back(slot + shape.fldcws.front());
        else if (shape.name == name)
            offsets = {0x143, 0x144, 0x145, 0x153, 0x183, 0x1C3, 0x103, 0xA3, 0xE3, 0xEF};
        if (!offsets.empty())
            ScanCallers(shape, offsets);
    }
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
    if (only == "scan")
        Scan();
    if (only == "pairs")
        ScanPairs();
    if (only == "callers")
        Callers(argc > 2 ? argv[2] : "Trunc32DoubleRVN1");
    if (only == "callers64")
        Callers("64");
    if (only == "loopscan") {
        if (argc < 3)
            ScanLoop(ShippedOffsets(), false);
        ScanLoop(ShippedOffsets(), true);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
