// Refusal contracts in every mode: a routine that keeps its contract passes, one that breaks it
// out of range or in range fails, with the contract named in what was expected.

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "candidates/Contract.h"
#include "tests/support/JoinedCandidate.h"
#include "tests/validation/ContractRoutines.h"
#include "tests/validation/SelectedSetting.h"
#include "tests/validation/ValidationFixture.h"
#include "validation/Judgement.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

// The parse result is dereferenced unchecked, so text must be a contract that ParseContract
// accepts.
Contract Named(const char* text) { return *ParseContract(text); }

// The text CrashSingle throws, repeated here. Crash and Thrower are built at start-up in order of
// definition, so they have to stay above suiteCases and walkCases, which copy them into their
// rows.
const std::string Crash = "crashed: SIGSEGV at crash.so+0x10";
const std::string Thrower = std::string("refused (") + IntegerOverflowMessage + ")";

// What the judgement makes of inputs by their bits alone: which outcome a refusal asks for, and
// the truncation modulo 2^32.
TEST(ContractJudgement, ClassifiesAndWrapsByTheBits)
{
    struct Case {
        const char* what;
        Extended x;
        Refusal refusal;
        std::int32_t wrapped;
    };
    // MakeExtended takes the sign and exponent word, then the 64-bit significand. At exponent
    // 0x403E (bias 16383 plus 63) the significand is the integer itself, so 0x8000000080000007
    // wraps to its low half 0x80000007, INT32_MIN + 7. One exponent higher doubles it: 2 *
    // 0x8000000000000009 is 2^64 + 18, which leaves 18. The rows for -1.5 and the denormal show
    // that RefusalOf goes by the sign and does not test the range. The last three rows have the
    // integer bit clear under a nonzero exponent, which the x87 does not take for a number.
    const Case cases[] = {
        {"2^31", ExtendedFromDouble(0x1p31), Refusal::PositiveOverflow, INT32_MIN},
        {"-2^31 - 0.5", ExtendedFromDouble(-0x1p31 - 0.5), Refusal::NegativeOverflow, INT32_MIN},
        {"3 * 2^30", ExtendedFromDouble(0x1.8p31), Refusal::PositiveOverflow, -0x40000000},
        {"-(2^32 + 5.75)", ExtendedFromDouble(-(0x1p32 + 5.75)), Refusal::NegativeOverflow, -5},
        {"2^63 + 2^31 + 7", MakeExtended(0x403E, 0x8000000080000007), Refusal::PositiveOverflow, INT32_MIN + 7},
        {"2^64 + 18", MakeExtended(0x403F, 0x8000000000000009), Refusal::PositiveOverflow, 18},
        {"2^62 + 2^30 + 3.5", MakeExtended(0x403D, 0x8000000080000007), Refusal::PositiveOverflow, 0x40000003},
        {"2^95", MakeExtended(0x405E, 0x8000000000000000), Refusal::PositiveOverflow, 0},
        {"-1.5", ExtendedFromDouble(-1.5), Refusal::NegativeOverflow, -1},
        {"a denormal", MakeExtended(0x8000, 1), Refusal::NegativeOverflow, 0},
        {"+infinity", ExtendedFromDouble(std::numeric_limits<double>::infinity()), Refusal::PositiveOverflow, 0},
        {"-infinity", ExtendedFromDouble(-std::numeric_limits<double>::infinity()), Refusal::NegativeOverflow, 0},
        {"-NaN", MakeExtended(0xFFFF, 0xC000000000000000), Refusal::NotANumber, 0},
        {"a pseudo-infinity", MakeExtended(0x7FFF, 0), Refusal::NotANumber, 0},
        {"a pseudo-NaN", MakeExtended(0xFFFF, 0x4000000000000000), Refusal::NotANumber, 0},
        {"an unnormal", MakeExtended(0x401F, 0x7FFFFFFFFFFFFFFF), Refusal::NotANumber, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefusalOf(c.x), c.refusal) << c.what;
        EXPECT_EQ(WrappedTruncation(c.x), c.wrapped) << c.what;
    }
    // The float overloads: a NaN with its sign bit set is still NotANumber, not a negative
    // overflow. Floats between 2^31 and 2^32 are 256 apart, so 0x4F400001 is 3 * 2^30 + 256 and
    // wraps to -2^30 + 256.
    EXPECT_EQ(RefusalOf(std::bit_cast<float>(0xFFC00001u)), Refusal::NotANumber);
    EXPECT_EQ(WrappedTruncation(std::bit_cast<float>(0x4F400001u)), -0x40000000 + 256);
}

// A routine of the registry's takes its entry's contract to the wide runs; one it does not hold raises.
TEST(ContractJudgement, ANamedRoutineCarriesItsRegistryEntrysContract)
{
    // Only CastSingle is joined here, so a NamedRoutine made without a contract finds indefinite
    // for it. SaturateSingle has no entry from this test and gets RaiseContract().
    const JoinedCandidate cast("CastSingle", CastSingle, Named("indefinite"));
    EXPECT_EQ(NamedRoutine({"CastSingle", CastSingle}).contract, Named("indefinite"));
    EXPECT_EQ(NamedRoutine({"SaturateSingle", SaturateSingle}).contract, RaiseContract());
    EXPECT_EQ(NamedRoutine({"Trunc32SingleMWT", Trunc32SingleMWT}).contract, RaiseContract());
}

// ---- The nineteen checks, the candidate joined with its contract and selected in the session.

struct SuiteCase {
    const char* name;
    // Has to agree with the argument type of routine, since it picks both the selection group and
    // the suite that runs.
    InputType type;
    AnyRoutine routine;
    const char* contract;
    // The diagnosis must begin with this name, so it is the first check that fails, not just one
    // of those that would.
    const char* failingCheck;   // none: passes
    // Left empty beside a failingCheck, it marks an in-range failure, whose note must then not
    // mention the contract at all.
    std::string judged;         // "expected X, got Y" of the diagnosis
};

// A contract in three parts gives the outcomes for positive overflow, negative overflow and NaN,
// in that order. Under 2147483647/0x80000001/0 the saturating routine agrees above the range and
// fails only below it, where -2147483648 meets the -2147483647 that 0x80000001 stands for. In
// these rows the expected text writes the minimum as 0x80000000 and other values in decimal, while
// the got text is decimal throughout.
const SuiteCase suiteCases[] = {
    {"CastSingleKeepsIndefinite", InputType::Single, CastSingle, "indefinite", nullptr, ""},
    {"CastSingleBreaksRaise", InputType::Single, CastSingle, "raise", "CheckSingleOverflowHigh",
        "expected a refusal (the value is out of range), got -2147483648"},
    {"CastSingleKeepsAny", InputType::Single, CastSingle, "any", nullptr, ""},
    {"SaturateSingleKeepsSaturate", InputType::Single, SaturateSingle, "saturate", nullptr, ""},
    {"SaturateSingleBreaksIndefinite", InputType::Single, SaturateSingle, "indefinite", "CheckSingleOverflowHigh",
        "expected 0x80000000 (contract indefinite), got 2147483647"},
    {"WrapSingleKeepsWrap", InputType::Single, WrapSingle, "wrap", nullptr, ""},
    // 2^31 + 175 rounds to 2^31 + 256, which wraps to -2147483392.
    {"WrapSingleBreaksSaturate", InputType::Single, WrapSingle, "saturate", "CheckSingleOverflowHigh",
        "expected 2147483647 (contract saturate), got -2147483392"},
    {"RoundSingleBreaksAnyInRange", InputType::Single, RoundSingle, "any", "CheckSingleGeometric", ""},
    {"CrashSingleIsNoRefusal", InputType::Single, CrashSingle, "raise", "CheckSingleOverflowHigh",
        "expected a refusal (the value is out of range), got " + Crash},
    {"CastDoubleKeepsIndefinite", InputType::Double, CastDouble, "indefinite", nullptr, ""},
    {"WrapDoubleKeepsWrap", InputType::Double, WrapDouble, "wrap", nullptr, ""},
    {"SaturateDoubleBreaksWrap", InputType::Double, SaturateDouble, "wrap", "CheckDoubleOverflowHigh",
        "expected 0x80000000 (contract wrap), got 2147483647"},
    {"SaturateExtendedKeepsSaturate", InputType::Extended, ContractExtendedSaturates, "saturate", nullptr, ""},
    {"SaturateExtendedBreaksATriple", InputType::Extended, ContractExtendedSaturates, "raise/-2147483648/0",
        "CheckExtendedOverflowHigh", "expected a refusal (the value is out of range), got 2147483647"},
    {"SaturateExtendedBreaksIndefiniteBelow", InputType::Extended, ContractExtendedSaturates, "2147483647/0x80000001/0",
        "CheckExtendedOverflowLow", "expected -2147483647 (contract 2147483647/0x80000001/0), got -2147483648"},
    {"RoundingExtendedBreaksSaturateInRange", InputType::Extended, PlantedExtendedRoundsByControlWord, "saturate",
        "CheckExtendedGeometric", ""},
};

// ValidationTest supplies the session and SelectText, the parameter interface the row through
// GetParam().
class ContractSuiteTest : public ValidationTest, public testing::WithParamInterface<SuiteCase> {};

TEST_P(ContractSuiteTest, TheSuiteJudgesWhatTheContractSays)
{
    const SuiteCase& c = GetParam();
    // Joined before the selection, which finds the entry by this same name; the object lives to
    // the end of the test, so the entry is there while the suite runs.
    const JoinedCandidate joined(c.name, c.routine, Named(c.contract));
    SelectText(GroupOf(c.type), c.name);
    session.Validate(c.type);
    // Asserted, not merely expected: front() and LineNote(0) below need the one line to exist.
    ASSERT_EQ(session.Report().Count(), 1);
    EXPECT_EQ(session.Report().Lines().front().toStdString(), std::string(c.name) + (c.failingCheck ? "\tFailed" : "\tPassed"));
    const std::string note = session.Report().LineNote(0).toStdString();
    if (!c.failingCheck) {
        EXPECT_EQ(note, "");
        return;
    }
    // rfind from position 0 can match only at the start, so this asks whether the note begins with
    // the check's name.
    EXPECT_EQ(note.rfind(c.failingCheck, 0), 0u) << note;
    if (!c.judged.empty()) {
        EXPECT_NE(note.find(c.judged), std::string::npos) << note;
    } else {
        EXPECT_EQ(note.find("contract"), std::string::npos) << "an in-range failure expects the truncation: " << note;
    }
}

// The row's name becomes part of the test's name, so names in suiteCases must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Contracts, ContractSuiteTest, testing::ValuesIn(suiteCases),
    [](const testing::TestParamInfo<SuiteCase>& info) { return std::string(info.param.name); });

// One routine joined twice, under two contracts: the selected entry's contract is the one judged.
TEST_F(ValidationTest, TheSelectedEntrysContractIsJudgedWhenTwoEntriesHoldOneRoutine)
{
    // CastSingle answers 0x80000000 out of range, which keeps indefinite and breaks raise. The
    // raising entry is joined first but selected second, so a lookup by routine alone that took
    // the first match would fail the first run. The report lines follow the order of the Validate
    // calls.
    const JoinedCandidate raising("CastSingleRaising", CastSingle, Named("raise"));
    const JoinedCandidate indefinite("CastSingleIndefinite", CastSingle, Named("indefinite"));
    SelectText(SelectionGroup::Single, "CastSingleIndefinite");
    session.Validate(InputType::Single);
    SelectText(SelectionGroup::Single, "CastSingleRaising");
    session.Validate(InputType::Single);
    EXPECT_EQ(session.Report().Lines(), (QStringList{"CastSingleIndefinite\tPassed", "CastSingleRaising\tFailed"}));
}

// ---- The wide modes, each candidate handed over with its contract.

WideOptions Options(unsigned threads)
{
    WideOptions options;
    // Each candidate gets one result per setting, so a single candidate yields two. The counts
    // asserted below depend on that, and the sample test cuts the list to its first entry.
    options.settings = {SettingNamed("Extended", "rmNearest"), SettingNamed("Single", "rmDown")};
    options.threads = threads;
    options.baseWord = Default8087CW;
    return options;
}

// What a wide run found: its first disagreement (none: passed), how many, how many refused.
struct Found {
    std::uint64_t disagreements = 0;
    std::uint64_t refused = 0;
    // The earliest in the order of the results, which is not necessarily the lowest input when
    // several settings disagree.
    std::optional<Diagnosis> first;
};

Found Sum(const std::vector<ValidationResult>& results)
{
    Found found;
    for (const ValidationResult& result : results) {
        // A run that stopped with an error could otherwise show no disagreements and look like a
        // pass.
        EXPECT_EQ(result.error, "");
        found.disagreements += result.disagreements;
        found.refused += result.refused;
        if (!found.first && !result.first.empty())
            found.first = result.first.front();
    }
    return found;
}

struct WideCase {
    const char* name;
    AnyRoutine routine;
    const char* contract;
    // What the number means depends on the mode: the float's bit pattern in a walk, the case's
    // line in a vector list. For a sample only its presence counts, and the rows there put 0.
    std::optional<std::uint64_t> where;   // of the first disagreement; none: none
    std::string expected, got;
};

// Slices in and out of range, in order: fractions near 1.5; either side of 2^31 and of -2^31;
// 3 * 2^30, where wrapping keeps bits; 2^55, where it keeps none; the largest finites, the
// infinities and the NaNs of both signs.
struct Slice {
    // Both ends are included: 0x4F3FFF80 to 0x4F40007F is 256 patterns.
    std::uint64_t first, last;
};
// The order decides which disagreement is reported first, as the walk test keeps the first one
// found over all slices. Within a slice of negative floats, rising patterns mean falling values:
// 0xCF000000 is -2^31, still in range, and 0xCF000001 is the first beyond it.
constexpr Slice Slices[] = {{0x3FBFFF80, 0x3FC0007F}, {0x4EFFFF00, 0x4F0000FF}, {0xCEFFFF00, 0xCF0001FF}, {0x4F3FFF80, 0x4F40007F},
    {0x5AFFFF80, 0x5B00007F}, {0x7F7FFF80, 0x7F80007F}, {0xFF7FFF80, 0xFF80007F}};

// The where column follows from the first pattern on which routine and contract part. WrapSingle
// under indefinite agrees at 0x4F000000, since 2^31 wraps to 0x80000000 itself, and first differs
// at 0x4F000001, where 2^31 + 256 wraps to -2147483392. CastSingle under 0x80000000/0x80000000/0
// agrees on both overflows and on infinity, so it fails only at 0x7F800001, the first NaN pattern.
const WideCase walkCases[] = {
    {"CastSingle", CastSingle, "indefinite", std::nullopt, "", ""},
    {"SaturateSingle", SaturateSingle, "saturate", std::nullopt, "", ""},
    {"SaturateSingle", SaturateSingle, "2147483647/-2147483648/0", std::nullopt, "", ""},
    {"WrapSingle", WrapSingle, "wrap", std::nullopt, "", ""},
    {"CastSingle", CastSingle, "any", std::nullopt, "", ""},
    {"Trunc32SingleRVN1", Trunc32SingleRVN1, "any", std::nullopt, "", ""},
    {"Trunc32SingleMWT", Trunc32SingleMWT, "raise", std::nullopt, "", ""},
    {"CastSingle", CastSingle, "saturate", 0x4F000000, "2147483647 (contract saturate)", "-2147483648"},
    {"CastSingle", CastSingle, "raise", 0x4F000000, "refused (beyond 32 bits: 2147483648)", "-2147483648"},
    {"CastSingle", CastSingle, "0x80000000/0x80000000/0", 0x7F800001, "0 (contract 0x80000000/0x80000000/0)", "-2147483648"},
    {"SaturateSingle", SaturateSingle, "wrap", 0x4F000000, "0x80000000 (contract wrap)", "2147483647"},
    {"SaturateSingle", SaturateSingle, "2147483647/-2147483648/-1", 0x7F800001, "-1 (contract 2147483647/-2147483648/-1)", "0"},
    {"WrapSingle", WrapSingle, "indefinite", 0x4F000001, "0x80000000 (contract indefinite)", "-2147483392"},
    {"Trunc32SingleRVN1", Trunc32SingleRVN1, "indefinite", 0x4F000000, "0x80000000 (contract indefinite)",
        "refused (invalid operation), returning -2147483648"},
    {"Trunc32SingleRVNSSE_2", Trunc32SingleRVNSSE_2, "saturate", 0x4F000000, "2147483647 (contract saturate)", Thrower},
    {"RoundSingle", RoundSingle, "any", 0x3FC00000, "1", "2"},
    {"CrashSingle", CrashSingle, "raise", 0x4F000000, "refused (beyond 32 bits: 2147483648)", Crash},
};

std::string Title(const WideCase& c) { return std::string(c.name) + " under " + c.contract; }

// Compares the texts whole, so a change in the wording of a diagnosis shows up here.
void ExpectFound(const WideCase& c, const Found& found)
{
    if (!c.where) {
        // The streamed message is evaluated only if the comparison fails, so first is not
        // dereferenced when it is empty after a pass.
        EXPECT_EQ(found.disagreements, 0u) << Title(c) << ": first at " << found.first->inputBits << ", expected "
                                           << found.first->expected << ", got " << found.first->got;
        return;
    }
    // A failed assertion leaves this function alone; the caller's loop goes on to its next row.
    ASSERT_TRUE(found.first) << Title(c);
    EXPECT_EQ(found.first->where, *c.where) << Title(c);
    EXPECT_EQ(found.first->expected, c.expected) << Title(c);
    EXPECT_EQ(found.first->got, c.got) << Title(c);
}

TEST(ContractWalk, EveryPatternGivesWhatTheContractSays)
{
    for (const WideCase& c : walkCases) {
        const NamedRoutine candidate{c.name, c.routine, Named(c.contract)};
        Found found;
        for (const Slice& slice : Slices) {
            // The span views the local candidate, which outlives the call. Each slice is a run of
            // its own, and its results for both settings are added up here.
            const Found part = Sum(ValidateSingles(std::span(&candidate, 1), slice.first, slice.last, Options(2)));
            found.disagreements += part.disagreements;
            found.refused += part.refused;
            if (!found.first)
                found.first = part.first;
        }
        ExpectFound(c, found);
        if (!c.where) {
            // The slices reach beyond the range, so a count of zero would mean that the refused
            // inputs were not recognised as such, and a pass would say little about the contract.
            EXPECT_GT(found.refused, 0u) << Title(c) << ": the refused patterns count as answered";
        }
    }
}

// Around 3 * 2^30 every pattern wraps to a value of its own, none the indefinite: the walk stops at
// each and goes on after it.
TEST(ContractWalk, AWalkThatStopsAtEveryPatternJudgesEachOnce)
{
    const NamedRoutine candidate{"WrapSingle", WrapSingle, Named("indefinite")};
    const auto walked = ValidateSingles(std::span(&candidate, 1), 0x4F3FFF80, 0x4F40007F, Options(1));
    // One result for each of the two settings.
    ASSERT_EQ(walked.size(), 2u);
    // The slice holds 256 patterns and the contract fails on each, so a pattern skipped or judged
    // twice after a stop would change the count.
    EXPECT_EQ(walked[0].disagreements, 256u);
    // The list of details is capped at ReportedDisagreements, while the count above goes on past
    // it.
    ASSERT_EQ(walked[0].first.size(), ReportedDisagreements);
    // The second entry must be the very next pattern. It is 127 steps of 256 below 3 * 2^30, that
    // is 3221192960, which wraps to -1073774336.
    EXPECT_EQ(walked[0].first[1].where, 0x4F3FFF81u);
    EXPECT_EQ(walked[0].first[1].got, std::to_string(WrappedTruncation(std::bit_cast<float>(0x4F3FFF81u))));
}

struct SampleCase {
    WideCase wide;
    InputType type;
};

// The first disagreement of a sample is wherever the generator puts it: only its texts are checked.
TEST(ContractSample, EveryDrawnInputGivesWhatTheContractSays)
{
    // An empty expected text beside a where marks an in-range failure, and an empty got text is
    // not checked. CastDouble under saturate can name its got text exactly, because it gives
    // -2147483648 for whatever is out of range; WrapDouble's varies with the input drawn.
    const SampleCase cases[] = {
        {{"CastDouble", CastDouble, "indefinite", std::nullopt, "", ""}, InputType::Double},
        {{"SaturateDouble", SaturateDouble, "saturate", std::nullopt, "", ""}, InputType::Double},
        {{"WrapDouble", WrapDouble, "wrap", std::nullopt, "", ""}, InputType::Double},
        {{"CastDouble", CastDouble, "any", std::nullopt, "", ""}, InputType::Double},
        {{"ContractExtendedSaturates", ContractExtendedSaturates, "saturate", std::nullopt, "", ""}, InputType::Extended},
        {{"CastDouble", CastDouble, "saturate", 0, "(contract saturate)", "-2147483648"}, InputType::Double},
        {{"WrapDouble", WrapDouble, "raise", 0, "refused", ""}, InputType::Double},
        {{"Trunc32DoubleRVN1", Trunc32DoubleRVN1, "indefinite", 0, "0x80000000 (contract indefinite)",
             "refused (invalid operation), returning -2147483648"}, InputType::Double},
        {{"PlantedDoubleFloors", PlantedDoubleFloors, "any", 0, "", ""}, InputType::Double},
        {{"ContractExtendedSaturates", ContractExtendedSaturates, "indefinite", 0, "(contract indefinite)", ""}, InputType::Extended},
    };
    for (const SampleCase& c : cases) {
        const NamedRoutine candidate{c.wide.name, c.wide.routine, Named(c.wide.contract)};
        WideOptions options = Options(4);
        // Keeps the first setting only, hence the single result asserted below.
        options.settings.resize(1);
        const std::vector<ValidationResult> results = ValidateSample(c.type, std::span(&candidate, 1), 2000, 19, options);
        ASSERT_EQ(results.size(), 1u);
        // Compared as text, so the contract has to come back in the spelling it was parsed from.
        EXPECT_EQ(results[0].contract, c.wide.contract);
        const Found found = Sum(results);
        if (!c.wide.where) {
            EXPECT_EQ(found.disagreements, 0u) << Title(c.wide) << ": " << found.first->input << ", expected "
                                               << found.first->expected << ", got " << found.first->got;
            EXPECT_GT(found.refused, 0u) << Title(c.wide);
            continue;
        }
        ASSERT_TRUE(found.first) << Title(c.wide);
        if (c.wide.expected.empty()) {
            // An in-range input expects a bare decimal number; a word such as refused, or a
            // contract in brackets, would show that the failure came from a refused input instead.
            EXPECT_EQ(found.first->expected.find_first_not_of("-0123456789"), std::string::npos)
                << Title(c.wide) << ": an in-range input, " << found.first->expected;
        } else {
            // A substring is enough here, since the value in front of the contract depends on the
            // input drawn.
            EXPECT_NE(found.first->expected.find(c.wide.expected), std::string::npos) << Title(c.wide) << ": " << found.first->expected;
        }
        if (!c.wide.got.empty()) {
            EXPECT_EQ(found.first->got, c.wide.got) << Title(c.wide);
        }
    }
}

// A vector file's refused cases get what the contract says; its other cases their result.
TEST(ContractVectors, EveryCaseGivesWhatTheContractSays)
{
    const auto single = [](std::uint64_t line, std::uint32_t bits, std::uint32_t result, bool invalid) {
        return VectorCase{line, InputType::Single, bits, 0, result, invalid};
    };
    const std::vector<VectorCase> cases{single(1, 0x3FC00000, 1, false), single(2, 0xC0300000, 0xFFFFFFFE, false),
        single(3, 0x4F000000, 0x80000000, true), single(4, 0xCF000000, 0x80000000, false), single(5, 0xCF800000, 0x80000000, true),
        single(6, 0x4F400000, 0x80000000, true), single(7, 0x7F800000, 0x80000000, true), single(8, 0x7FC00000, 0x80000000, true)};
    const WideCase vectorCases[] = {
        {"CastSingle", CastSingle, "indefinite", std::nullopt, "", ""},
        {"SaturateSingle", SaturateSingle, "saturate", std::nullopt, "", ""},
        {"WrapSingle", WrapSingle, "wrap", std::nullopt, "", ""},
        {"RoundSingle", RoundSingle, "raise/any/wrap", 1, "1", "2"},
        {"CastSingle", CastSingle, "raise", 3, "refused (invalid)", "-2147483648"},
        {"WrapSingle", WrapSingle, "saturate", 3, "2147483647 (contract saturate)", "-2147483648"},
        {"SaturateSingle", SaturateSingle, "2147483647/-2147483648/-1", 8, "-1 (contract 2147483647/-2147483648/-1)", "0"},
        {"CrashSingle", CrashSingle, "raise", 3, "refused (invalid)", Crash},
    };
    for (const WideCase& c : vectorCases) {
        const NamedRoutine candidate{c.name, c.routine, Named(c.contract)};
        const Found found = Sum(ValidateVectors(cases, std::span(&candidate, 1), Options(2)));
        ExpectFound(c, found);
        if (!c.where) {
            EXPECT_EQ(found.refused, 2u * 5u) << Title(c) << ": five refused cases under two settings";
        }
    }
}

} // namespace
