// The single walk against the exact truncation: the same results as judging every pattern by
// itself against the reference, on both vector paths and any number of threads, and a reference
// that disagrees with the exact truncation reported as the reference's and judging the candidates.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "candidates/Contract.h"
#include "candidates/Trunc32GYBUnit.h"
#include "candidates/Trunc32MWTUnit.h"
#include "candidates/Trunc32RVNUnit.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/RtlTrunc.h"
#include "fpcontrol/Selections.h"
#include "tests/validation/ContractRoutines.h"
#include "tests/validation/ConventionBreakers.h"
#include "tests/validation/PlantedRoutines.h"
#include "validation/wide/SingleOracle.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

Setting Named(const std::string& name)
{
    for (const Setting& setting : TwelveSettings)
        if (SettingName(setting) == name)
            return setting;
    ADD_FAILURE() << "no setting " << name;
    return {};
}

const Setting ExtendedNearest = Named("Extended/rmNearest");
const Setting SingleDown = Named("Single/rmDown");

WideOptions Under(std::vector<Setting> settings, unsigned threads)
{
    WideOptions options;
    options.settings = std::move(settings);
    options.threads = threads;
    options.baseWord = Default8087CW;
    return options;
}

// Everything a result says, as one text, so that two results compare whole.
std::string Whole(const std::vector<ValidationResult>& results)
{
    std::ostringstream text;
    for (const ValidationResult& r : results) {
        text << r.candidate << ' ' << r.contract << ' ' << SettingName(r.setting) << ' ' << r.valuesChecked << ' ' << r.refused << ' '
             << r.refusalsByDesign << ' ' << r.faultPathsConfirmed << ' ' << r.disagreements << ' ' << r.stoppedAtMaximum << " ["
             << r.error << "]\n";
        for (const Diagnosis& d : r.first)
            text << "  " << d.where << ' ' << d.inputBits << ' ' << d.input << ' ' << d.expected << ' ' << d.got << '\n';
    }
    return text.str();
}

bool Runnable(SingleOraclePath path) { return path == SingleOraclePath::Sse2 || ProcessorHasAvx2(); }

struct WalkCase {
    const char* what;
    TTrunc32SingleFunction routine;
    const char* contract;
    std::uint64_t first, last;
};

// Slices that start off a block of 64 and cross the oracle's blocks, over every kind of stop the
// walk makes: in range, the range's edges, -2^31 alone, infinities and NaNs, frames broken on one
// input or on all, and each contract kept and broken.
const WalkCase walkCases[] = {
    {"a correct x87 routine across 2^31", Trunc32SingleRVN1, "raise", 0x4EFFC011, 0x4F003FFF},
    {"the SSE thrower across -2^31", Trunc32SingleRVNSSE_2, "raise", 0xCEFFC003, 0xCF003FF0},
    {"wrong at one input", PlantedSingleWrongAtOneInput, "raise", 0x449A0007, 0x449AFFFF},
    {"wrong on every fraction under Single/rmDown", PlantedSingleRoundsUnderSingleDown, "raise", 0xBF800000, 0xBF80FFFF},
    {"the indefinite without refusing", PlantedSingleSilentIndefinite, "raise", 0x4EFFFF00, 0x4F0000FF},
    {"the indefinite without the flag amid refusals", PlantedSingleSilentInRun, "raise", 0x4EFFFF00, 0x4F0000FF},
    {"r12 zeroed at one input", BreakerSingleClobbersR12AtOne, "raise", 0x449A5000, 0x449A55FF},
    {"MXCSR rounding down from one input", BreakerSingleRoundsMxcsrDownAtOne, "raise", 0x449A5000, 0x449A55FF},
    {"a C cast over the infinity and NaNs", CastSingle, "indefinite", 0x7F7FF001, 0x7F80FFFF},
    {"a C cast under raise", CastSingle, "raise", 0xCEFFFF00, 0xCF0000FF},
    {"wrap around 2^63", WrapSingle, "wrap", 0x5EFFC000, 0x5F003FFF},
    {"saturation under indefinite", SaturateSingle, "indefinite", 0xFF7FFF00, 0xFF8000FF},
    {"rounding under any", RoundSingle, "any", 0x4EFFFF00, 0x4F0000FF},
    {"the NaNs, whose flag stays up, into -0", Trunc32SingleMWT, "raise", 0x7FFFF000, 0x80000FFF},
};

TEST(OracleWalk, GivesWhatJudgingEveryPatternAloneGivesOnOneFourAndSevenThreadsOnBothPaths)
{
    const std::vector<Setting> settings{ExtendedNearest, SingleDown};
    for (const WalkCase& c : walkCases) {
        const std::vector<NamedRoutine> candidates{{c.what, c.routine, *ParseContract(c.contract)}};
        std::string alone;
        {
            const auto oneByOne = SingleWalkModeChoice().Replace([] { return SingleWalkMode::OneByOne; });
            alone = Whole(ValidateSingles(candidates, c.first, c.last, Under(settings, 4)));
        }
        for (unsigned threads : {1u, 4u, 7u})
            for (SingleOraclePath path : {SingleOraclePath::Sse2, SingleOraclePath::Avx2}) {
                if (!Runnable(path))
                    continue;
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads, "
                    + (path == SingleOraclePath::Avx2 ? "AVX2" : "SSE2"));
                const auto forced = SingleOraclePathChoice().Replace([path] { return path; });
                EXPECT_EQ(Whole(ValidateSingles(candidates, c.first, c.last, Under(settings, threads))), alone);
            }
    }
}

// References that differ from the exact truncation at one pattern each.
constexpr std::uint32_t InRange = 0x449A522B;   // 1234.5676
std::int64_t OneTooManyInRange(float x)
{
    return RtlTruncSingle(x) + (std::bit_cast<std::uint32_t>(x) == InRange);
}
constexpr std::uint32_t Largest = 0x4EFFFFFF;   // 2147483520
std::int64_t RefusesTheLargest(float x)
{
    return std::bit_cast<std::uint32_t>(x) == Largest ? std::int64_t{1} << 32 : RtlTruncSingle(x);
}
constexpr std::uint32_t TwoTo31 = 0x4F000000;
std::int64_t FiveAt2To31(float x)
{
    return std::bit_cast<std::uint32_t>(x) == TwoTo31 ? 5 : RtlTruncSingle(x);
}

constexpr std::uint32_t One = 0x3F800000;
std::int64_t FlagAtOne(float x)
{
    if (std::bit_cast<std::uint32_t>(x) == One)
        RtlTruncSingle(std::bit_cast<float>(0x7F800000u));   // raises the invalid flag, masked
    return RtlTruncSingle(x);
}

TEST(OracleWalk, AReferenceThatDisagreesWithTheExactTruncationIsReportedAsSuchAndStillJudgesTheCandidates)
{
    struct Plant {
        SingleReference reference;
        std::uint32_t pattern;
        const char* expected;     // the exact truncation's, then the reference's
        const char* got;
        const char* candidateGot;  // what the candidate's disagreement with the reference says it gave
    };
    const Plant plants[] = {
        {OneTooManyInRange, InRange, "1234 (the exact truncation)", "1235 (the reference)", "1234"},
        {RefusesTheLargest, Largest, "2147483520 (the exact truncation)", "refused (beyond 32 bits: 4294967296) (the reference)",
            "2147483520"},
        {FlagAtOne, One, "1 (the exact truncation)", "refused (invalid operation), returning 1 (the reference)", "1"},
        {FiveAt2To31, TwoTo31, "refused (the exact truncation)", "5 (the reference)", "refused (invalid operation), returning -2147483648"},
    };
    const std::vector<Setting> settings{ExtendedNearest, SingleDown};
    const std::vector<NamedRoutine> candidates{{"Trunc32SingleMWT", Trunc32SingleMWT}, {"Trunc32SingleGYB1SSE3", Trunc32SingleGYB1SSE3}};
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.got);
        const auto planted = SingleReferenceChoice().Replace([&plant] { return plant.reference; });
        const auto results = ValidateSingles(candidates, plant.pattern - 3000, plant.pattern + 3000, Under(settings, 3));
        ASSERT_EQ(results.size(), 2 + candidates.size() * settings.size());
        for (std::size_t s = 0; s < settings.size(); ++s) {
            const ValidationResult& reference = results[s];
            EXPECT_EQ(reference.candidate, "TruncSingleRTL");
            EXPECT_EQ(reference.setting, settings[s]);
            EXPECT_EQ(reference.disagreements, 1u);
            EXPECT_EQ(reference.error, "the reference TruncSingleRTL disagrees with the exact truncation on 1 pattern");
            ASSERT_EQ(reference.first.size(), 1u);
            EXPECT_EQ(reference.first[0].where, plant.pattern);
            EXPECT_EQ(reference.first[0].expected, plant.expected);
            EXPECT_EQ(reference.first[0].got, plant.got);
        }
        // Judged against the reference there: correct candidates disagree with it at that pattern alone.
        for (std::size_t i = 2; i < results.size(); ++i) {
            EXPECT_EQ(results[i].candidate, candidates[(i - 2) / settings.size()].name);
            EXPECT_EQ(results[i].error, "");
            EXPECT_EQ(results[i].disagreements, 1u);
            ASSERT_EQ(results[i].first.size(), 1u);
            EXPECT_EQ(results[i].first[0].where, plant.pattern);
            EXPECT_EQ(results[i].first[0].got, plant.candidateGot);
        }
    }
}

// Where each case disagrees, every disagreement kept.
std::vector<std::uint64_t> FailingPatterns(const WalkCase& c, RefusalJudging refusals, unsigned threads)
{
    WideOptions options = Under({ExtendedNearest}, threads);
    options.refusals = refusals;
    options.maxDisagreements = 0;
    options.keepEvery = true;
    const std::vector<NamedRoutine> candidates{{c.what, c.routine, *ParseContract(c.contract)}};
    const auto results = ValidateSingles(candidates, c.first, c.last, options);
    std::vector<std::uint64_t> where;
    if (results.size() != 1 || results[0].valuesChecked != c.last - c.first + 1) {
        ADD_FAILURE() << c.what << ": " << Whole(results);
        return where;
    }
    for (const Diagnosis& d : results[0].every)
        where.push_back(d.where);
    EXPECT_EQ(results[0].disagreements, where.size()) << c.what;
    return where;
}

std::vector<std::uint64_t> Patterns(std::uint64_t first, std::uint64_t last)
{
    std::vector<std::uint64_t> all;
    for (std::uint64_t p = first; p <= last; ++p)
        all.push_back(p);
    return all;
}

// Sampled refusals leave a refusal's flag up for the calls after it: a call the flag was up
// before is judged by its value, so a wrong value fails it as before and only a flag it should
// have raised, or should not have, goes unseen; a call with the flag down before it, the first
// of each walk's segment among them, is judged whole.
TEST(OracleWalk, SampledRefusalsJudgeACallByItsValueWhereTheFlagWasUpBeforeIt)
{
    struct Case {
        WalkCase walk;
        std::vector<std::uint64_t> every, sampled;
    };
    const Case cases[] = {
        {{"a correct x87 routine from the NaNs into -0, the flags cleared before the patterns in range", Trunc32SingleMWT, "raise",
             0x7FFFF000, 0x80000FFF}, {}, {}},
        {{"the SSE thrower across -2^31", Trunc32SingleRVNSSE_2, "raise+refuses-min", 0xCEFFC003, 0xCF003FF0}, {}, {}},
        {{"7 on a NaN amid refusals, and a NaN refused where the contract asks for the indefinite", PlantedSingleNaNFaults,
             "raise/raise/0x80000000", 0x7F7FFFF0, 0x7F8000FF}, {0x7F800040, 0x7F800050}, {0x7F800040}},
        {{"a routine that never raises", PlantedSingleSilentIndefinite, "raise", 0x4F0000F0, 0x4F00010F},
            Patterns(0x4F0000F0, 0x4F00010F), Patterns(0x4F0000F0, 0x4F00010F)},
        {{"the indefinite without the flag right after a refusal", PlantedSingleSilentInRun, "raise", 0x4F000000, 0x4F0000FF},
            {0x4F000080}, {}},
        {{"the same as a segment's first call", PlantedSingleSilentInRun, "raise", 0x4F000080, 0x4F00017F}, {0x4F000080}, {0x4F000080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk.what);
        EXPECT_EQ(FailingPatterns(c.walk, RefusalJudging::Every, 1), c.every);
        for (unsigned threads : {1u, 3u})
            EXPECT_EQ(FailingPatterns(c.walk, RefusalJudging::Sampled, threads), c.sampled) << threads << " threads";
    }
}

TEST(OracleWalk, AReferenceThatAgreesAddsNoResult)
{
    const std::vector<NamedRoutine> candidates{{"Trunc32SingleMWT", Trunc32SingleMWT}};
    const auto results = ValidateSingles(candidates, 0xCEFFFF00, 0xCF0000FF, Under({ExtendedNearest}, 2));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].candidate, "Trunc32SingleMWT");
    EXPECT_EQ(results[0].disagreements, 0u);
}

} // namespace
