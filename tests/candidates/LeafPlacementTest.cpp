// Where the built-ins' FLDCWs lie, read from their code as it runs. A leaf that forces the word and
// puts the caller's back holds two FLDCWs of different words a few bytes apart; on family 26 model
// 2 such a pair costs a pipeline flush on every call at a few offsets modulo 0x200, set by the
// distance (control_word_probe pairs and scan, docs/performance.md), and on family 25 model 1 the
// leaves are fast at the offsets of the first page of the leaf section, where they stay. An edit
// that moves an FLDCW onto a slow offset, or changes a distance no scan has measured, fails here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "candidates/Catalogue.h"

extern "C" {
extern const unsigned char RtlTrunc[];   // the reference's core, behind its entries' jumps
extern const unsigned char __start_trunc32_asm[];
}

namespace trunc32 {
namespace {

// Two FLDCWs of different words, distance bytes apart, are slow on family 26 model 2 when the
// first lies at first + k * period + i (0 <= i < count) modulo 0x200; control_word_probe pairs.
struct SlowPairs {
    long distance;
    long first;
    long count;
    long period;
};

constexpr long Window = 0x200;

constexpr SlowPairs Family26Model2[] = {
    {4, 0x78, 4, 0x100}, {5, 0x1F9, 1, 0x200}, {6, 0xF8, 2, 0x200}, {7, 0x1F8, 1, 0x200},
    {8, 0x34, 8, 0x80}, {9, 0x1F7, 1, 0x200}, {10, 0xF6, 2, 0x200}, {11, 0x1F6, 1, 0x200},
    {12, 0x74, 4, 0x100}, {13, 0x1F5, 1, 0x200}, {14, 0xF4, 2, 0x200}, {15, 0x1F4, 1, 0x200},
    {16, 0x0C, 16, 0x40}, {17, 0x1F3, 1, 0x200}, {18, 0xF2, 2, 0x200}, {19, 0x1F2, 1, 0x200},
    {20, 0x70, 4, 0x100}, {21, 0x1F1, 1, 0x200}, {22, 0xF0, 2, 0x200}, {23, 0x1F0, 1, 0x200},
    {24, 0x2C, 8, 0x80}, {25, 0x1EF, 1, 0x200}, {26, 0xEE, 2, 0x200}, {27, 0x1EE, 1, 0x200},
    {28, 0x6C, 4, 0x100}, {29, 0x1ED, 1, 0x200}, {30, 0xEC, 2, 0x200}, {31, 0x1EC, 1, 0x200},
    {32, 0, 0, 0x200}, {33, 0x1EB, 1, 0x200}, {34, 0xEA, 2, 0x200}, {35, 0x1EA, 1, 0x200},
    {36, 0x68, 4, 0x100}, {37, 0x1E9, 1, 0x200}, {38, 0xE8, 2, 0x200}, {39, 0x1E8, 1, 0x200},
    {40, 0x24, 8, 0x80},
};

// Why the pair at these addresses is slow on family 26 model 2, or empty when it is not.
std::string Family26Fault(std::uintptr_t first, std::uintptr_t second)
{
    const long distance = static_cast<long>(second - first);
    // Across a 0x200 boundary the processor's hash takes in the higher bits as well, and the scan
    // found such pairs slow at some page offsets and not at others.
    if (first / Window != second / Window)
        return "straddles a 0x200 boundary";
    for (const SlowPairs& row : Family26Model2)
        if (row.distance == distance) {
            const long at = static_cast<long>(first % row.period);
            return at >= row.first % row.period && at < row.first % row.period + row.count ? "lies on a slow offset" : "";
        }
    return "is " + std::to_string(distance) + " bytes apart, a distance no scan measured";
}

struct Leaf {
    std::string name;
    const unsigned char* code;
};

std::vector<Leaf> BuiltinLeaves()
{
    std::vector<Leaf> leaves;
    for (const BuiltinCandidate& candidate : BuiltinCandidates)
        std::visit(
            [&](auto routine) { leaves.push_back({std::string(candidate.name), reinterpret_cast<const unsigned char*>(routine)}); },
            candidate.routine);
    leaves.push_back({"RtlTrunc", RtlTrunc});
    return leaves;
}

// The addresses of a leaf's FLDCWs (D9 /5, a memory operand) up to its first RET: the leaves that
// load the control word run straight through, and no other byte of theirs reads as one.
std::vector<std::uintptr_t> Fldcws(const unsigned char* code)
{
    std::vector<std::uintptr_t> at;
    for (int i = 0; i < 256 && code[i] != 0xC3; ++i)
        if (code[i] == 0xD9 && ((code[i + 1] >> 3) & 7) == 5 && (code[i + 1] >> 6) != 3)
            at.push_back(reinterpret_cast<std::uintptr_t>(code + i));
    return at;
}

std::string Hex(std::uintptr_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%#lx", static_cast<unsigned long>(value));
    return text;
}

TEST(LeafPlacement, TheLeavesThatLoadTheControlWordHoldOnePairEach)
{
    // The shapes the scans measured: RVN1, MWT and the reference's core force the word and put
    // the caller's back; the SSE and FISTTP leaves never load it.
    for (const Leaf& leaf : BuiltinLeaves()) {
        const bool loads = leaf.name == "RtlTrunc" || leaf.name.ends_with("RVN1") || leaf.name.ends_with("MWT");
        EXPECT_EQ(Fldcws(leaf.code).size(), loads ? 2u : 0u) << leaf.name;
    }
}

TEST(LeafPlacement, NoPairOfFldcwsLiesWhereFamily26Model2IsSlow)
{
    int pairs = 0;
    for (const Leaf& leaf : BuiltinLeaves()) {
        const std::vector<std::uintptr_t> at = Fldcws(leaf.code);
        for (std::size_t i = 0; i + 1 < at.size(); ++i, ++pairs)
            EXPECT_EQ(Family26Fault(at[i], at[i + 1]), "")
                << leaf.name << ": its FLDCWs at " << Hex(at[i]) << " and " << Hex(at[i + 1])
                << " (control_word_probe scan states the rule; move the leaf in its unit or LeafSection.ld)";
    }
    EXPECT_GE(pairs, 7);   // RVN1 and MWT of each type, and the reference's core
}

TEST(LeafPlacement, EachFldcwLeafStartsA64ByteLine)
{
    // Family 26 model 2 also flushes when a leaf whose first FLDCW lies at 3 modulo 0x20 is called
    // from two sites of one loop at some of the loop's offsets; from a 64-byte slot no offset of
    // the loop is slow (control_word_probe callers64), so the sweeps may lie anywhere.
    for (const Leaf& leaf : BuiltinLeaves()) {
        const auto at = reinterpret_cast<std::uintptr_t>(leaf.code);
        if (!Fldcws(leaf.code).empty()) {
            EXPECT_EQ(at % 64, 0u) << leaf.name << " at " << Hex(at);
        }
    }
}

TEST(LeafPlacement, TheFldcwLeavesLieInTheLeafSectionsFirstPage)
{
    // Family 25 model 1's rule: fast at the offsets the first page of the page-aligned section
    // fixes, wherever the rest of the program lies.
    const auto start = reinterpret_cast<std::uintptr_t>(__start_trunc32_asm);
    EXPECT_EQ(start % 4096, 0u);
    for (const Leaf& leaf : BuiltinLeaves())
        for (std::uintptr_t at : Fldcws(leaf.code))
            EXPECT_LT(at - start, 4096u) << leaf.name << ": an FLDCW at " << Hex(at) << ", the section at " << Hex(start);
}

// The rule itself on the offsets the probe measured slow and their neighbours.
TEST(LeafPlacement, Family26RuleNamesTheMeasuredOffsets)
{
    struct Case {
        std::uintptr_t first;
        long distance;
        bool slow;
    };
    const Case cases[] = {
        {0x40F2, 18, true}, {0x40F3, 18, true}, {0x52F3, 18, true}, {0x40F1, 18, false}, {0x40F4, 18, false},
        {0x41F2, 18, true},   // across 0x200
        {0x4074, 12, true}, {0x4177, 12, true}, {0x4274, 12, true}, {0x4078, 12, false}, {0x4113, 12, false},
        {0x41F7, 9, true}, {0x4010, 9, false}, {0x400C, 16, true}, {0x401C, 16, false}, {0x4100, 32, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Family26Fault(c.first, c.first + c.distance).empty(), !c.slow) << Hex(c.first) << " +" << c.distance;
    EXPECT_NE(Family26Fault(0x4100, 0x4100 + 41), "");   // not measured
}

} // namespace
} // namespace trunc32
