/*
 * Plants routines that break the calling convention and checks that the wide validation modes
 * (walk of a bit-pattern slice, vector file, sample) and the session's Validate command report
 * them. The wide runs put a correct routine after the breaker in one list, so a state left damaged
 * would show up as disagreements of the second. One table of cases feeds the walk, the vector
 * files and the session test, each picking the rows its inputs can trigger. Routines that keep the
 * convention while doing something unusual go through the same modes and must pass.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "candidates/CallFrame.h"
#include "candidates/Trunc32MWTUnit.h"
#include "tests/validation/ConventionBreakers.h"
#include "tests/validation/ValidationFixture.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

WideOptions UnderStartUp(unsigned threads)
{
    WideOptions options;
    // One selection only, so the counts and positions the tests expect belong to this selection
    // alone.
    options.settings = {Setting{}};   // Extended, nearest
    options.threads = threads;
    options.baseWord = Default8087CW;
    return options;
}

// The routine under test, then a correct one that must come out clean after it.
std::vector<NamedRoutine> ThenCorrect(TTrunc32SingleFunction routine) { return {{"planted", routine}, {"Trunc32SingleMWT", Trunc32SingleMWT}}; }

// Expects results in the order ThenCorrect lists the routines: the breaker at 0, the correct one
// at 1. An ASSERT that fails here returns from this helper only and the calling test goes on.
void ExpectFoundThenClean(const std::vector<ValidationResult>& results, std::uint64_t minimum, const std::string& got)
{
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error, "");
    EXPECT_GE(results[0].disagreements, minimum);
    ASSERT_FALSE(results[0].first.empty());
    EXPECT_NE(results[0].first[0].got.find(got), std::string::npos) << results[0].first[0].got;
    // The message is evaluated only when the expectation fails, that is when there are
    // disagreements, so at(0) is not reached on the empty list of a passing run.
    EXPECT_EQ(results[1].disagreements, 0u) << results[1].first.at(0).got;
    EXPECT_EQ(results[1].error, "");
}

// Both ends of a slice belong to it: 0x3F800000 to 0x3F80FFFF is 0x10000 patterns, the count a
// breaker of every call must reach. A count of 1 marks a breaker of one input, which the walk test
// then holds to exactly 1.
struct WalkCase {
    const char* name;
    TTrunc32SingleFunction routine;
    std::uint64_t first, last;   // the slice walked
    std::uint64_t where;         // the first pattern reported
    std::uint64_t disagreements; // at least
    const char* got;             // part of what it reports
};

// Other tests pick rows by index, so a new row belongs at the end. Pattern 0x449A522B is the
// single nearest 1234.5678, well inside the range. 0x4F000020 is 2147491840, just past 2^31 =
// 0x4F000000, so that slice holds both convertible and refused inputs.
const WalkCase walkCases[] = {
    {"clobbers rbx", BreakerSingleClobbersRbx, 0x3F800000, 0x3F80FFFF, 0x3F800000, 0x10000,
        "rbx changed from 0xB0B0B0B01B1B1B1B to 0x00000000"},
    {"clobbers r12 on one input", BreakerSingleClobbersR12AtOne, 0x449A0000, 0x449AFFFF, 0x449A522B, 1,
        "r12 changed from 0xB2B2B2B21C1C1C1C to 0x0000000000000000"},
    {"leaves the direction flag set", BreakerSingleLeavesDirectionSet, 0x3F800000, 0x3F80FFFF, 0x3F800000, 0x10000,
        "direction flag left set"},
    {"writes above its return address", BreakerSingleWritesAboveReturn, 0x3F800000, 0x3F80FFFF, 0x3F800000, 0x10000,
        "the caller's frame written above the return address"},
    {"rounds MXCSR down on one input", BreakerSingleRoundsMxcsrDownAtOne, 0x449A0000, 0x449AFFFF, 0x449A522B, 1,
        "MXCSR rounding changed from nearest to down"},
    {"leaves a value on the x87 stack", BreakerSingleLeavesX87Value, 0x3F800000, 0x3F80FFFF, 0x3F800000, 0x10000,
        "x87 stack depth 1 after the call"},
    {"masks zero-divide on negatives", BreakerSingleMasksZeroDivideOnNegatives, 0xBF800000, 0xBF80FFFF, 0xBF800000, 0x10000,
        "control word changed from"},
    {"silent indefinite on one refused input", BreakerSingleSilentAtOneRefused, 0x4EFFFF00, 0x4F0000FF, 0x4F000020, 1,
        "-2147483648"},
    // No flag of the candidate's own around it, but the reference's on every input before it (an odd
    // distance from the first, in case flags were cleared after every other call).
    {"silent indefinite among noted refusals of huge inputs", BreakerSingleSilentAtOneHuge, 0x7EFFFF01, 0x7F0000FF, 0x7F000020, 1,
        "-2147483648"},
};

TEST(CallFrame, EveryWayOfBreakingTheConventionIsFoundByTheWalkOnItsInputAndTheNextCandidateRunsClean)
{
    for (const WalkCase& c : walkCases) {
        SCOPED_TRACE(c.name);
        // The correct routine walks the same slice, so it also meets the input on which a
        // one-input breaker struck.
        const auto results = ValidateSingles(ThenCorrect(c.routine), c.first, c.last, UnderStartUp(2));
        ExpectFoundThenClean(results, c.disagreements, c.got);
        EXPECT_EQ(results[0].first.at(0).where, c.where);
        if (c.disagreements == 1) {
            EXPECT_EQ(results[0].disagreements, 1u) << "the state was put back after the one input";
        }
    }
}

// The breakers that break the convention on every call (or every negative one).
const WalkCase everyCall[] = {walkCases[0], walkCases[2], walkCases[3], walkCases[5], walkCases[6]};

TEST(CallFrame, TheVectorFilesFindTheBreakersOfEveryCall)
{
    const auto vectors = ReadVectorFile(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/f32_to_i32_minMag_level2.txt");
    for (const WalkCase& c : everyCall) {
        SCOPED_TRACE(c.name);
        // 1000 is a floor, not a count: the zero-divide breaker acts on negative inputs only, so
        // it can't disagree on every line.
        ExpectFoundThenClean(ValidateVectors(vectors, ThenCorrect(c.routine), UnderStartUp(3)), 1000, c.got);
    }
}

// A vector file of every single from first to last, with the truncation or the invalid flag.
std::string SliceVectors(std::uint64_t first, std::uint64_t last)
{
    // Each call overwrites the same file, so a slice has to be read before the next is written.
    const std::string name = testing::TempDir() + "slice_vectors.txt";
    std::FILE* file = std::fopen(name.c_str(), "w");
    // The 64-bit counter lets last be 0xFFFFFFFF without wrapping round into an endless loop.
    for (std::uint64_t p = first; p <= last; ++p) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(p));
        const bool inRange = std::fabs(x) < 2147483648.0f;
        // Input, expected result and flags, in hexadecimal: 0x449A522B gives "449A522B 000004D2
        // 00" (1234), and 0x4F000020 gives "4F000020 80000000 10". The cast to int runs only for
        // inputs in range, since it is undefined beyond.
        std::fprintf(file, "%08llX %08X %02X\n", static_cast<unsigned long long>(p),
            inRange ? static_cast<std::uint32_t>(static_cast<std::int32_t>(x)) : 0x80000000u, inRange ? 0 : 0x10);
    }
    // Closing flushes the buffered lines, which the reader would otherwise miss.
    std::fclose(file);
    return name;
}

TEST(CallFrame, TheVectorFilesFindTheBreakersOfOneInputOnThatLineAloneAndTheRestClean)
{
    // The one-input breakers: the state put back after that input (MXCSR by the run of calls it
    // fell in, checked again call by call), every other line agreeing.
    for (const WalkCase& c : {walkCases[1], walkCases[4], walkCases[7]}) {
        SCOPED_TRACE(c.name);
        const VectorFile file(SliceVectors(c.first, c.last));
        const auto results = ValidateVectors(file, ThenCorrect(c.routine), UnderStartUp(3));
        ExpectFoundThenClean(results, 1, c.got);
        EXPECT_EQ(results[0].disagreements, 1u);
        EXPECT_EQ(results[0].valuesChecked, c.last - c.first + 1);
        // For vector files the position is a line number counted from 1, not a bit pattern:
        // 0x449A522B - 0x449A0000 + 1 = 21036.
        EXPECT_EQ(results[0].first.at(0).where, c.where - c.first + 1) << "the line of the input";
    }
}

TEST(CallFrame, TheSampleFindsTheBreakersOfEveryCall)
{
    const struct {
        TTrunc32DoubleFunction routine;
        // The rbx text stops at "to", so any value the routine leaves there matches.
        const char* got;
    } cases[] = {{BreakerDoubleClobbersRbx, "rbx changed from 0xB0B0B0B01B1B1B1B to"}, {BreakerDoubleLeavesDirectionSet, "direction flag left set"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.got);
        const std::vector<NamedRoutine> routines{{"planted", c.routine}, {"Trunc32DoubleMWT", Trunc32DoubleMWT}};
        ExpectFoundThenClean(ValidateSample(InputType::Double, routines, 2000, 7, UnderStartUp(3)), 1000, c.got);
    }
}

// Guards against false alarms. The first slice runs from 0.5 to just under 1.016, where every
// input but 1.0 is inexact; the second straddles 2^31, so refusals are covered too.
TEST(CallFrame, ARoutineThatKeepsTheConventionButRaisesTheInexactFlagsPassesEveryWideMode)
{
    const std::vector<NamedRoutine> keeper{{"keeper", KeeperSingleRaisesInexact}};
    const auto vectors = ReadVectorFile(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/f32_to_i32_minMag_level2.txt");
    for (const auto& results : {ValidateSingles(keeper, 0x3F000000, 0x3F81FFFF, UnderStartUp(2)),
             ValidateSingles(keeper, 0x4EFFFF00, 0x4F0000FF, UnderStartUp(2)),
             ValidateVectors(vectors, keeper, UnderStartUp(2))}) {
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].disagreements, 0u) << results[0].first.at(0).got;
        EXPECT_EQ(results[0].error, "");
    }
    // An Extended argument is passed in memory directly above the return address, where a Single
    // comes in a register. Changing it must not count as writing the caller's frame.
    const std::vector<NamedRoutine> extended{{"keeper", KeeperExtendedChangesItsArgument}};
    const auto sampled = ValidateSample(InputType::Extended, extended, 20000, 7, UnderStartUp(2));
    EXPECT_EQ(sampled.at(0).disagreements, 0u) << sampled.at(0).first.at(0).got;
}

using CallFrameCommandTest = ValidationTest;

TEST_F(CallFrameCommandTest, TheNineteenChecksFailABreakerWithItsDiagnosisAndTheNextCandidateStartsClean)
{
    ReportModel& report = session.Report();
    for (const WalkCase& c : everyCall) {
        SCOPED_TRACE(c.name);
        report.Clear();
        // Validate is given only the input type; the routine reaches it through this slot.
        Trunc32SingleFunction = c.routine;
        Run([&] { session.Validate(InputType::Single); });
        // Stops the test before Line(0) is read from an empty report.
        ASSERT_EQ(report.Count(), 1);
        EXPECT_TRUE(report.Line(0).endsWith(QLatin1String("\tFailed"))) << report.Line(0).toStdString();
        EXPECT_NE(report.LineNote(0).toStdString().find(c.got), std::string::npos) << report.LineNote(0).toStdString();
        // Breakers that alter the control word are among these cases, so the selection must be
        // back at start-up before the next one runs.
        EXPECT_EQ(Selected(), StartUpSetting);
    }
    report.Clear();
    Trunc32SingleFunction = KeeperSingleRaisesInexact;
    Run([&] { session.Validate(InputType::Single); });
    Trunc32ExtendedFunction = KeeperExtendedChangesItsArgument;
    Run([&] { session.Validate(InputType::Extended); });
    ASSERT_EQ(report.Count(), 2);
    EXPECT_TRUE(report.Line(0).endsWith(QLatin1String("\tPassed"))) << report.LineNote(0).toStdString();
    EXPECT_TRUE(report.Line(1).endsWith(QLatin1String("\tPassed"))) << report.LineNote(1).toStdString();
    // Nothing clears this list between the runs, so it covers the breakers as well: a failed
    // validation is a report line, not a raised error.
    EXPECT_TRUE(presented.isEmpty());
}

} // namespace
