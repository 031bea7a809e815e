/*
 * Drives the wide checks directly, over ranges of single bit patterns, seeded samples and vector
 * files, with correct routines and with planted ones whose faults are known in advance. Under
 * builds the options and Only wraps one routine; the engine's results are then checked field by
 * field or flattened by Whole, so that runs on different numbers of threads can be compared as
 * text. Much of the code rests on chunks: a run is split into them, and a maximum of disagreements
 * takes effect at the end of one. Some planted routines read shared globals, which a test sets
 * before the run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "fpcontrol/Exception.h"
#include "tests/validation/SelectedSetting.h"
#include "tests/validation/ValidationFixture.h"
#include "validation/wide/InputChecks.h"
#include "validation/wide/SampledInputs.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

// The built-ins of a type, from the tests' own list.
std::vector<NamedRoutine> BuiltinsOf(InputType type)
{
    std::vector<NamedRoutine> candidates;
    for (const CandidateUnderTest& candidate : AllCandidates())
        if (candidate.type == type)
            candidates.push_back({candidate.name, candidate.routine});
    return candidates;
}

// The window's word as the unit stores it.
std::uint16_t StartWord() { return Default8087CW; }

// Whatever is not set here keeps its default, including the maximum of disagreements and the
// judging of refusals; tests that need others change the returned copy.
WideOptions Under(std::vector<Setting> settings, unsigned threads)
{
    WideOptions options;
    options.settings = std::move(settings);
    options.threads = threads;
    // Each setting's control word is derived from this base, so the words the tests expect are
    // worked out from StartWord as well.
    options.baseWord = StartWord();
    return options;
}

const Setting ExtendedNearest = SettingNamed("Extended", "rmNearest");
const Setting SingleDown = SettingNamed("Single", "rmDown");

// The two initialisers leave the routine's contract at its default; a test that needs another
// promise builds the NamedRoutine itself with a third.
std::vector<NamedRoutine> Only(std::string name, AnyRoutine routine) { return {{std::move(name), routine}}; }

// Everything a result says, as one text, so that two results compare whole.
std::string Whole(const std::vector<ValidationResult>& results)
{
    std::ostringstream text;
    for (const ValidationResult& r : results) {
        // The counts stand in the order checked, refused, refused by design, fault paths
        // confirmed, disagreements, then the error in brackets. A line ending in " 10 []" thus
        // tells of ten disagreements and no error. The outcome and stoppedAtMaximum are not in the
        // text, so a test that cares about them compares them apart.
        text << r.candidate << ' ' << SettingName(r.setting) << ' ' << r.valuesChecked << ' ' << r.refused << ' ' << r.refusalsByDesign
             << ' ' << r.faultPathsConfirmed << ' ' << r.disagreements << " [" << r.error << "]\n";
        for (const Diagnosis& d : r.first)
            text << "  " << d.where << ' ' << d.inputBits << ' ' << d.input << ' ' << d.expected << ' ' << d.got << '\n';
    }
    return text.str();
}

using WideValidationTest = ValidationTest;

TEST_F(WideValidationTest, ARoutineWrongOnOneUnvisitedSinglePassesTheNineteenChecksAndTheWalkNamesThatInput)
{
    // The session's Single routine is replaced by the planted one first, to show that its ordinary
    // validation passes it; the walk below then gets the same routine.
    Trunc32SingleFunction = PlantedSingleWrongAtOneInput;
    Run([&] { session.Validate(InputType::Single); });
    ASSERT_EQ(session.Report().Count(), 1);
    EXPECT_TRUE(session.Report().Line(0).endsWith(QLatin1String("\tPassed"))) << session.Report().Line(0).toStdString();

    const auto results = ValidateSingles(Only("planted", PlantedSingleWrongAtOneInput), 0x449A0000, 0x449AFFFF,
        Under({ExtendedNearest}, 3));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].valuesChecked, 0x10000u);
    ASSERT_EQ(results[0].disagreements, 1u);
    const Diagnosis& d = results[0].first.at(0);
    // In a walk over singles, where is the bit pattern itself. This one is about 1234.56775, which
    // truncates to 1234, and the planted routine gives 1235.
    EXPECT_EQ(d.where, 0x449A522Bu);
    EXPECT_EQ(d.inputBits, "0x449A522B");
    EXPECT_EQ(d.input, "1.23456775e+03");
    EXPECT_EQ(d.expected, "1234");
    EXPECT_EQ(d.got, "1235");
}

TEST_F(WideValidationTest, ARoutineWrongUnderOneSettingIsFoundUnderThatSettingAndNoOther)
{
    const std::vector<Setting> twelve(TwelveSettings.begin(), TwelveSettings.end());
    // -1 to -1.125: negative fractions, which flooring gets wrong.
    const auto results = ValidateSingles(Only("planted", PlantedSingleRoundsUnderSingleDown), 0xBF800000, 0xBF80FFFF, Under(twelve, 4));
    // One candidate gives one result for each setting.
    ASSERT_EQ(results.size(), 12u);
    for (const ValidationResult& result : results) {
        SCOPED_TRACE(SettingName(result.setting));
        if (result.setting == SingleDown) {
            // The range holds 0x10000 patterns and only -1 is whole, so flooring spoils 0xFFFF of
            // them. The maximum does not cut the count short, because the range lies within one
            // chunk and a chunk is finished once begun. The first bad input, just beyond -1,
            // floors to -2 where truncation gives -1.
            EXPECT_EQ(result.disagreements, 0xFFFFu) << "every pattern but -1 itself";
            ASSERT_FALSE(result.first.empty());
            EXPECT_EQ(result.first[0].inputBits, "0xBF800001");
            EXPECT_EQ(result.first[0].expected, "-1");
            EXPECT_EQ(result.first[0].got, "-2");
        } else {
            EXPECT_EQ(result.disagreements, 0u);
        }
    }
}

TEST_F(WideValidationTest, TheWalkGivesTheSameResultOnOneThreadAndOnSeveral)
{
    // NaNs (refused) in the first chunk, negative denormals (floored to -1) in the second.
    const auto run = [](unsigned threads) {
        // From 0x7FF00000 to 0x7FFFFFFF is one chunk of 2^20 patterns, and the other 0x80000
        // patterns start the next at 0x80000000. A run on several threads therefore has to put its
        // chunks back in order to give the same text.
        return Whole(ValidateSingles(Only("planted", PlantedSingleRoundsUnderSingleDown), 0x7FF00000, 0x8007FFFF,
            Under({SingleDown, ExtendedNearest}, threads)));
    };
    const std::string one = run(1);
    // The place is printed in decimal: 2147483649 is 0x80000001, the first pattern after negative
    // zero, which floors to itself and so is no disagreement.
    EXPECT_NE(one.find("  2147483649 0x80000001"), std::string::npos) << one;
    EXPECT_EQ(run(4), one);
    EXPECT_EQ(run(7), one);
}

TEST_F(WideValidationTest, ASampleGivesTheSameResultOnOneThreadAndOnSeveral)
{
    const auto run = [](unsigned threads) {
        // The seed is fixed at 42, so the thread count is the one thing that differs between the
        // runs compared.
        return Whole(ValidateSample(InputType::Double, Only("floors", PlantedDoubleFloors), 20000, 42, Under({ExtendedNearest}, threads)));
    };
    const std::string one = run(1);
    EXPECT_NE(one.find("floors Extended/rmNearest"), std::string::npos);
    // Two runs that checked nothing would also be equal, so the count after the setting's name
    // must not be 0.
    EXPECT_EQ(one.find("floors Extended/rmNearest 0 "), std::string::npos) << "the sample checked something";
    EXPECT_EQ(run(6), one);
}

// The results of a sample as the engine gave them before it was made faster: its speed must not
// change what it finds, in what order, nor how it says so.
TEST_F(WideValidationTest, AFixedSeedGivesTheSameCountsAndDiagnosesAsEver)
{
    const struct {
        InputType type;
        std::string name;
        AnyRoutine routine;
        // The whole text Whole gives, counts first. For the floors case, 65536 checked, 7333
        // refused, 0 by design, 4 fault paths and 46828 disagreements, followed by the first ten.
        // Each of those lines has the place in the sample, the bits, the decimal, the expected
        // value and the one got: -639130423.4 truncates to -639130423 but floors to -639130424.
        // Any change in the generator, the order of inputs or the formatting shows here.
        std::string expected;
    } cases[] = {
        // Stopped at the maximum of disagreements, after the first chunk.
        {InputType::Extended, "by RC", PlantedExtendedRoundsByControlWord,
            "by RC Extended/rmNearest 65536 11223 0 4 7477 []\n"
            "  3 0xC01DCDE211ED214F2B8D -1.72707250256505714508e+09 -1727072502 -1727072503\n"
            "  7 0xC01DEE46BC7B1E06B0BA -1.99880658955864479323e+09 -1998806589 -1998806590\n"
            "  9 0x401AF91320EBD62D5E21 2.61173774739789359752e+08 261173774 261173775\n"
            "  13 0xC01DBD8788C924A2F7A8 -1.58988810057155584265e+09 -1589888100 -1589888101\n"
            "  19 0xC01D9CE986A952D2FAEF -1.31627502866176590126e+09 -1316275028 -1316275029\n"
            "  23 0x401DBFDAF0FBC5C104A4 1.60939839788623823645e+09 1609398397 1609398398\n"
            "  25 0xC018C17501B596C141DE -5.07136068373263495669e+07 -50713606 -50713607\n"
            "  29 0x401BC219138E8F79FA66 4.07052913820056873548e+08 407052913 407052914\n"
            "  33 0x401C84EA7B3339899053 5.57489868806188826624e+08 557489868 557489869\n"
            "  35 0xC01B9D69C9A4A76CB2D9 -3.30119476581750294921e+08 -330119476 -330119477\n"},
        {InputType::Double, "floors", PlantedDoubleFloors,
            "floors Extended/rmNearest 65536 7333 0 4 46828 []\n"
            "  1 0xC1D3EF6C4211C9B6 -1.3378316882779365e+09 -1337831688 -1337831689\n"
            "  2 0x936609B186AF1066 -3.1964110907967510e-215 0 -1\n"
            "  3 0xC1D9BC423DA429E5 -1.7270725025650570e+09 -1727072502 -1727072503\n"
            "  5 0xC1D9635A8EC04195 -1.7037665870040028e+09 -1703766587 -1703766588\n"
            "  7 0xC1DDC8D78F63C0D6 -1.9988065895586448e+09 -1998806589 -1998806590\n"
            "  11 0xC1C30C2D9BB8181F -6.3913042343823612e+08 -639130423 -639130424\n"
            "  13 0xC1D7B0F11924945F -1.5898881005715559e+09 -1589888100 -1589888101\n"
            "  14 0xB4EFAF5DE6B233F6 -1.0337722271622267e-53 0 -1\n"
            "  16 0x929A93D0A21D1A8D -4.7056074490883418e-219 0 -1\n"
            "  17 0xC1AEAB639645594E -2.5727431513544697e+08 -257274315 -257274316\n"},
        // Every input, its refusals of -2^31 by design, each confirmed faulting path.
        {InputType::Double, "thrower", Trunc32DoubleRVNSSE2_2, "thrower Extended/rmNearest 9074052 72882 65537 16 0 []\n"},
    };
    // The 30000 asked for is not the number checked: the third case expects 9074052 values, and
    // the first two stop after 65536.
    for (const auto& c : cases)
        EXPECT_EQ(Whole(ValidateSample(c.type, Only(c.name, c.routine), 30000, 20260501, Under({ExtendedNearest}, 3))), c.expected);
}

TEST_F(WideValidationTest, EveryCorrectSingleAgreesOnASliceAcrossTheRangeEdgeWithTheSseRefusalOfMinus2To31ByDesign)
{
    const std::vector<NamedRoutine> candidates = BuiltinsOf(InputType::Single);
    // The 512 patterns are 256 whose magnitude is below 2^31, then -2^31 itself at 0xCF000000,
    // which still fits in 32 bits, then 255 beyond it.
    const auto results = ValidateSingles(candidates, 0xCEFFFF00, 0xCF0000FF, Under({ExtendedNearest, SingleDown}, 3));
    // Four Single routines under two settings.
    ASSERT_EQ(results.size(), 8u);
    for (const ValidationResult& result : results) {
        SCOPED_TRACE(result.candidate + " " + SettingName(result.setting));
        EXPECT_EQ(result.disagreements, 0u) << Whole({result});
        EXPECT_EQ(result.refused, 255u) << "every pattern beyond -2^31";
        EXPECT_EQ(result.faultPathsConfirmed, FaultPathsPerChunk);
        // -2^31 has the same bits as the indefinite, 0x80000000, so a routine that tells a refusal
        // by that value refuses it as well. This one refusal is counted apart: refused stays at
        // 255 for this candidate too, and no disagreement is recorded.
        EXPECT_EQ(result.refusalsByDesign, result.candidate == "Trunc32SingleRVNSSE_2" ? 1u : 0u);
        EXPECT_TRUE(result.error.empty()) << result.error;
    }
}

TEST_F(WideValidationTest, ARefusalIsTheInvalidFlagOrTheThrowerNotTheValueReturned)
{
    // 256 patterns below 2^31, 256 from 2^31 up.
    const struct {
        const char* name;
        TTrunc32SingleFunction routine;
        std::uint64_t disagreements;
        const char* firstBits;
        const char* firstGot;
        const char* firstExpected;
    } cases[] = {
        {"returns the indefinite without refusing", PlantedSingleSilentIndefinite, 256, "0x4F000000", "-2147483648",
            "refused (beyond 32 bits: 2147483648)"},
        // The flag is still up from the refusals before it, unless each call's flag is its own.
        {"one refusal amid raising ones returns the indefinite without the flag", PlantedSingleSilentInRun, 1, "0x4F000080",
            "-2147483648", "refused (beyond 32 bits: 2147516416)"},
        {"refuses with the flag but returns 7", PlantedSingleRefusesWithSeven, 0, "", "", ""},
        {"refuses through the thrower", Trunc32SingleRVNSSE_2, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both halves lie in one chunk, so a raised invalid flag from one call could reach the
        // judging of the next if it were not cleared between them.
        const auto results = ValidateSingles(Only(c.name, c.routine), 0x4EFFFF00, 0x4F0000FF, Under({ExtendedNearest}, 2));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].disagreements, c.disagreements) << Whole(results);
        // A refusal is counted only where the routine really made one. The silent routine has 256
        // disagreements and so 0 refusals; the one silent at a single input has 1 and 255. At that
        // input, 0x4F000080, neighbouring singles are 256 apart, which gives 2147483648 + 128 *
        // 256 = 2147516416.
        EXPECT_EQ(results[0].refused, 256 - c.disagreements);
        // The rows without disagreements have no first diagnosis to look at, and their empty texts
        // are not compared.
        if (c.disagreements != 0) {
            EXPECT_EQ(results[0].first.at(0).inputBits, c.firstBits);
            EXPECT_EQ(results[0].first.at(0).got, c.firstGot);
            EXPECT_EQ(results[0].first.at(0).expected, c.firstExpected);
        }
    }
}

TEST_F(WideValidationTest, AFaultOnAWorkerIsRecoveredWithThatWorkersWord)
{
    // Below 2^23 every other single is a half, which faults once PM is clear; the rest are whole.
    const std::vector<Setting> settings{SettingNamed("Single", "rmUp"), SettingNamed("Double", "rmDown")};
    // 0x4B000000 is 2^23. Below it singles are 0.5 apart, so odd patterns are halves and even ones
    // whole; from it on they are 1 apart. Two settings are used so that the workers' words differ
    // from one another and from the window's.
    const auto results = ValidateSingles(Only("planted", PlantedSingleUnmasksInexact), 0x4AFFFF00, 0x4B0000FF, Under(settings, 3));
    ASSERT_EQ(results.size(), 2u);
    for (const ValidationResult& result : results) {
        // The workers run with the invalid exception masked, which is bit 0 of the control word,
        // so the word a routine finds is the setting's with that bit set.
        const auto word = static_cast<std::uint16_t>(SettingWord(StartWord(), result.setting) | 1);
        char changed[64];
        // Clearing bit 5, the precision mask, is what the planted routine does: a word of 0x1333
        // would become 0x1313. If a fault were recovered with another word, or a changed one
        // stayed in force for the next call, the first number in this message would be different.
        std::snprintf(changed, sizeof changed, "control word changed from 0x%04X to 0x%04X", word, word & 0xFFDF);
        // All 512 inputs fail, the halves by the fault and the whole ones by the word left
        // changed.
        EXPECT_EQ(result.disagreements, 512u);
        // The count is complete, but only the first few diagnoses are kept.
        ASSERT_EQ(result.first.size(), ReportedDisagreements);
        for (const Diagnosis& d : result.first) {
            // As where is the bit pattern, its lowest bit tells a half from a whole number; the
            // kept diagnoses all come from the start of the range, below 2^23.
            const bool half = (d.where & 1) != 0;
            EXPECT_EQ(d.got, half ? std::string("raised \"Floating point inexact result\"") : std::string(changed))
                << SettingName(result.setting) << " " << d.inputBits;
        }
    }
}

TEST_F(WideValidationTest, AThreadedRunLeavesTheWindowsWordAndTheCallersUnitAsTheyWere)
{
    // The caller's setting differs from SingleDown, used in the run, so a word leaking out of a
    // worker would show in the comparisons below.
    Select({"Double", "rmUp"});
    const std::uint16_t before = Default8087CW;
    ASSERT_EQ(Get8087CW(), before);
    const std::vector<NamedRoutine> candidates = BuiltinsOf(InputType::Single);
    // The range has 0x100100 patterns, 256 more than one chunk, so the work is in two pieces, with
    // many refusals among them.
    ValidateSingles(candidates, 0x4EFFFF00, 0x4F0FFFFF, Under({SingleDown}, 5));
    EXPECT_EQ(Default8087CW, before);
    EXPECT_EQ(Get8087CW(), before);
    // This thread still recovers to the window's word.
    const float huge = 3e9f;
    // 3e9 is beyond 2^31, so the conversion faults on the calling thread, and the recovery has to
    // load the word that was in force before the run.
    EXPECT_THROW(Invoke(Trunc32SingleGYB1SSE3, huge), EProcessorFault);
    EXPECT_EQ(Get8087CW(), before);
}

TEST(WideVectors, EveryCandidateAgreesWithTheRepositorysVectorFilesUnderEverySetting)
{
    const std::vector<Setting> twelve(TwelveSettings.begin(), TwelveSettings.end());
    for (const auto& [file, type] : {std::pair{"extF80_to_i32_minMag_level2.txt", InputType::Extended},
             std::pair{"f64_to_i32_minMag_level2.txt", InputType::Double}, std::pair{"f32_to_i32_minMag_level2.txt", InputType::Single}}) {
        const auto cases = ReadVectorFile(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/" + file);
        // A file cut short or read only in part would otherwise pass with few cases checked.
        ASSERT_GT(cases.size(), 8000u);
        EXPECT_EQ(cases.front().type, type);
        const std::vector<NamedRoutine> candidates = BuiltinsOf(type);
        for (const ValidationResult& result : ValidateVectors(cases, candidates, Under(twelve, 4))) {
            EXPECT_EQ(result.disagreements, 0u) << Whole({result});
            EXPECT_EQ(result.valuesChecked, cases.size());
            // Shows that the file really has cases a routine must refuse, so that agreement covers
            // those too.
            EXPECT_GT(result.refused, 0u);
        }
    }
}

// Sampled refusals in the list runs: the inputs in range judged whole, the refused after them, a
// call after one that left the invalid flag up judged by its value. Two segments of 256 lines,
// each an overflow and 255 NaNs that the x87 refuses where the contract asks for the indefinite:
// with a verdict per call every NaN fails; sampled, the first segment's pass by their value, and
// 7 on line 258 fails by its value, which puts its segment back to be checked whole.
TEST(WideVectors, SampledRefusalsJudgeARefusalAfterARaisedFlagByItsValue)
{
    const std::uint64_t nan = 0x7FF8000000000000u;
    std::vector<VectorCase> cases;
    for (std::uint64_t line = 1; line <= 512; ++line)
        cases.push_back({line, InputType::Double, line % 256 == 1 ? std::bit_cast<std::uint64_t>(1e10) : nan + line, 0, 0x80000000u, true});
    PlantedWrongBits = {nan + 258, 0};
    // The third part of the contract makes the NaNs owe 0x80000000 rather than a refusal, which
    // the routine does not honour.
    const std::vector<NamedRoutine> candidate{{"seven at one NaN", PlantedDoubleWrongAtBits, *ParseContract("raise/raise/0x80000000")}};
    for (const auto& [refusals, failing, first] : {std::tuple{RefusalJudging::Every, 510u, 2u}, std::tuple{RefusalJudging::Sampled, 255u, 258u}}) {
        WideOptions options = Under({ExtendedNearest}, 1);
        options.refusals = refusals;
        const auto results = ValidateVectors(cases, candidate, options);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].disagreements, failing) << Whole(results);
        ASSERT_FALSE(results[0].first.empty());
        EXPECT_EQ(results[0].first[0].where, first) << Whole(results);
    }
    WideOptions sampled = Under({ExtendedNearest}, 1);
    sampled.refusals = RefusalJudging::Sampled;
    // The first diagnosis has to give the wrong value itself, not the refusals found around it.
    EXPECT_EQ(ValidateVectors(cases, candidate, sampled).at(0).first.at(0).got, "7");
    PlantedWrongBits = {};
}

// Where every call keeps its promise, or only those in range break it, sampled refusals find what a
// verdict per call finds: the reference's refusal told by its value is the one its flag tells.
TEST(WideVectors, SampledRefusalsGiveTheSameResultsWhereNoRefusalBreaksItsPromise)
{
    // Two routines that keep their promise and one wrong only on inputs in range, where sampling
    // the refusals must change nothing.
    const struct {
        InputType type;
        std::vector<NamedRoutine> candidate;
    } runs[] = {{InputType::Double, Only("Trunc32DoubleRVN1", Trunc32DoubleRVN1)}, {InputType::Extended, Only("Trunc32ExtendedMWT", Trunc32ExtendedMWT)},
        {InputType::Double, Only("floors", PlantedDoubleFloors)}};
    for (const auto& run : runs) {
        WideOptions options = Under({ExtendedNearest}, 3);
        // The result of judging every call is the yardstick; the second run differs from it in the
        // refusals option alone, with the same count, seed and threads.
        const std::string every = Whole(ValidateSample(run.type, run.candidate, 30000, 7, options));
        options.refusals = RefusalJudging::Sampled;
        EXPECT_EQ(Whole(ValidateSample(run.type, run.candidate, 30000, 7, options)), every);
    }
    const auto cases = ReadVectorFile(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/extF80_to_i32_minMag_level2.txt");
    WideOptions options = Under({ExtendedNearest}, 2);
    const std::string every = Whole(ValidateVectors(cases, Only("Trunc32ExtendedRVN1", Trunc32ExtendedRVN1), options));
    options.refusals = RefusalJudging::Sampled;
    EXPECT_EQ(Whole(ValidateVectors(cases, Only("Trunc32ExtendedRVN1", Trunc32ExtendedRVN1), options)), every);
}

TEST(WideVectors, AFileWithOneAlteredLineHasExactlyThatLineReported)
{
    std::ifstream original(std::string(TRUNC32_TEST_DATA_DIR) + "/testfloat/f32_to_i32_minMag_level2.txt");
    const std::string altered = testing::TempDir() + "altered_f32_vectors.txt";
    std::ofstream copy(altered);
    std::string line;
    for (int number = 1; std::getline(original, line); ++number)
        copy << (number == 1234 ? line.substr(0, 9) + "00000007 00" : line) << '\n';
    // Closing writes out what is still buffered, before the file is read back.
    copy.close();

    const auto results = ValidateVectors(ReadVectorFile(altered), Only("Trunc32SingleMWT", Trunc32SingleMWT), Under({ExtendedNearest}, 3));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].disagreements, 1u) << Whole(results);
    EXPECT_EQ(results[0].first[0].where, 1234u);
    // The file's own result is what is expected, so the altered 7 stands here although the routine
    // is right.
    EXPECT_EQ(results[0].first[0].expected, "7");
    std::remove(altered.c_str());
}

// Singles of small integers, a blank line after every seventh, and every 20,011th result wrong.
std::string IntegerVectors(std::uint64_t count)
{
    std::string text;
    for (std::uint64_t k = 0; k < count; ++k) {
        char one[32];
        // Wrong at k = 5, 20016, 40027 and so on, where the file claims k + 1. These counts are
        // small enough for a float to hold k exactly.
        const std::uint64_t result = k % 20011 == 5 ? k + 1 : k;
        std::snprintf(one, sizeof one, "%08X %08llX 00\n", std::bit_cast<std::uint32_t>(static_cast<float>(k)),
            static_cast<unsigned long long>(result));
        text += one;
        if (k % 7 == 6)
            text += " \n";
    }
    return text;
}

TEST(WideVectors, AFileReadAgainChunkByChunkGivesWhatItsCasesInMemoryGiveOnAnyNumberOfThreads)
{
    const std::string name = testing::TempDir() + "streamed_vectors.txt";
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before it is opened below.
    std::ofstream(name) << IntegerVectors(3 * VectorChunkCases + 77);
    const VectorFile file(name);
    const auto candidate = Only("Trunc32SingleMWT", Trunc32SingleMWT);
    const std::vector<Setting> two{ExtendedNearest, SingleDown};
    // The cases held in memory and checked on one thread are the yardstick for the runs that read
    // the file again.
    const std::string held = Whole(ValidateVectors(ReadVectorFile(name), candidate, Under(two, 1)));
    EXPECT_NE(held.find(" 10 []"), std::string::npos) << "ten wrong lines found under each setting: " << held;
    EXPECT_NE(held.find("  6 0x40A00000 5.00000000e+00 6 5\n"), std::string::npos) << held;
    for (const unsigned threads : {1u, 4u, 7u})
        EXPECT_EQ(Whole(ValidateVectors(file, candidate, Under(two, threads))), held) << threads << " threads";
    // Stopped at the maximum: the whole chunks up to the one that reaches it, however many threads.
    WideOptions stopping = Under({ExtendedNearest}, 7);
    stopping.maxDisagreements = 5;
    const auto stopped = ValidateVectors(file, candidate, stopping);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_TRUE(stopped[0].stoppedAtMaximum);
    // The fifth wrong case is k = 5 + 4 * 20011 = 80049, which falls in the second chunk. That
    // chunk is finished and the third is not counted, even if another of the seven threads has
    // begun it.
    EXPECT_EQ(stopped[0].valuesChecked, 2 * VectorChunkCases);
    std::remove(name.c_str());
}

TEST(WideVectors, AFileThatChangesAfterItWasCheckedFailsTheRunInsteadOfCheckingOtherCases)
{
    const std::string name = testing::TempDir() + "changing_vectors.txt";
    const std::string text = IntegerVectors(VectorChunkCases + 10);
    const auto candidate = Only("Trunc32SingleMWT", Trunc32SingleMWT);
    // Three changes: a cut of 22 characters, one more than a case's line, which loses the last
    // case; one case more at the end; and text put in at character 100, which is 16 characters
    // into the fifth line (4 * 21 = 84) and spoils it.
    for (const std::string& changed : {text.substr(0, text.size() - 22), text + "3F800000 00000001 00\n",
             text.substr(0, 100) + "3F80000 00000001 00\n" + text.substr(100)}) {
        // Each round writes the good text anew, since the round before left its changed one in the
        // file.
        std::ofstream(name) << text;
        const VectorFile file(name);
        // The unchanged file has to pass first, so that the error found later can come only from
        // the change.
        const auto clean = ValidateVectors(file, candidate, Under({ExtendedNearest}, 2));
        ASSERT_EQ(clean.size(), 1u);
        EXPECT_EQ(clean[0].error, "");
        EXPECT_EQ(clean[0].valuesChecked, file.Count());
        // The VectorFile was made from the old text and is used again below, now over other
        // contents.
        std::ofstream(name) << changed;
        const auto results = ValidateVectors(file, candidate, Under({ExtendedNearest}, 2));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_NE(results[0].error, "") << "the run went on over a changed file";
    }
    std::remove(name.c_str());
}

TEST(WideVectors, ABadLineIsRefusedWithItsFileAndLineNumber)
{
    const std::string name = testing::TempDir() + "bad_vectors.txt";
    for (const char* second : {"3F800000 00000001\n", "3F80000 00000001 00\n", "3FF0000000000000 00000001 00\n"}) {
        std::ofstream(name) << "3F800000 00000001 00\n" << second;
        try {
            ReadVectorFile(name);
            ADD_FAILURE() << "accepted " << second;
        } catch (const Exception& error) {
            EXPECT_NE(error.Message().find(name + ":2:"), std::string::npos) << error.Message();
        }
    }
    std::remove(name.c_str());
}

} // namespace

TEST(WideMaximum, TheRunStopsAtTheChunkThatReachesTheMaximumWithTheSameResultOnAnyNumberOfThreads)
{
    // Four chunks of negative fractions, which flooring gets wrong under Single/rmDown.
    const auto run = [](unsigned threads, std::uint64_t maximum) {
        WideOptions options = Under({SingleDown}, threads);
        options.maxDisagreements = maximum;
        // 0xBF800000 to 0xBFBFFFFF is 2^22 patterns, from -1 to just short of -1.5, where flooring
        // gives -2 for all but -1.
        return ValidateSingles(Only("planted", PlantedSingleRoundsUnderSingleDown), 0xBF800000, 0xBFBFFFFF, options);
    };
    const auto one = run(1, 1000);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].stoppedAtMaximum);
    EXPECT_EQ(one[0].valuesChecked, std::uint64_t{1} << 20) << "the first chunk alone";
    // The chunk is finished after the maximum is reached, so the count may be far above 1000; only
    // the stop is set by it.
    EXPECT_GE(one[0].disagreements, 1000u);
    ASSERT_EQ(one[0].first.size(), ReportedDisagreements);
    EXPECT_EQ(one[0].first[0].inputBits, "0xBF800001");
    for (unsigned threads : {4u, 7u}) {
        const auto many = run(threads, 1000);
        EXPECT_EQ(Whole(many), Whole(one)) << threads << " threads";
        // Whole leaves this flag out, so it is compared by itself.
        EXPECT_EQ(many.at(0).stoppedAtMaximum, one[0].stoppedAtMaximum);
    }
    // A maximum of 0 means no limit, so all four chunks are checked.
    const auto all = run(4, 0);
    EXPECT_FALSE(all.at(0).stoppedAtMaximum);
    EXPECT_EQ(all[0].valuesChecked, std::uint64_t{1} << 22);
    EXPECT_GT(all[0].disagreements, one[0].disagreements);
}

namespace {

// A run that checked nothing, or could not finish, is never a pass.
TEST(WideNothingUnchecked, ARunOverNoInputIsAnErrorAndASampleTooLargeToFinishIsRefused)
{
    const std::vector<NamedRoutine> candidate = Only("gyb", Trunc32DoubleGYBSSE3);
    // The work handed in returns empty findings for any chunk, so the run ends normally with a
    // total of 0 checked, and this has to turn into an error and a failed outcome.
    const std::vector<ValidationResult> none = RunOnWorkers(ValidationMode::Sample, InputType::Double, candidate, 0, 1 << 16,
        Under({ExtendedNearest}, 2), [](const NamedRoutine&) -> ChunkWork {
            return [](std::uint64_t, std::uint64_t, const WorkerControl&) { return ChunkFindings{}; };
        });
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].error, "no input was checked");
    EXPECT_EQ(none[0].outcome, Outcome::Failed);

    // One above the largest count accepted; the refusal is an exception, not a result with an
    // error in it.
    EXPECT_THROW(ValidateSample(InputType::Double, candidate, MaxSampleCount + 1, 1, Under({ExtendedNearest}, 2)), std::length_error);
}

} // namespace
