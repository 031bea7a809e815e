// One table for the judgement of refused inputs: each contract with a routine that keeps it and
// one that breaks it, judged the same by the suite's overflow probes and by a wide mode (the walk
// for a single, a vector list for a double).

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "candidates/Contract.h"
#include "tests/support/JoinedCandidate.h"
#include "tests/validation/ContractRoutines.h"
#include "tests/validation/ValidationFixture.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

constexpr bool Keeps = true;
constexpr bool Breaks = false;

struct Row {
    const char* name;
    AnyRoutine routine;
    const char* contract;   // none: the registry's entry, as it is
    bool probes;            // passes the suite's two overflow probes
    bool wide;              // passes the wide mode
    const char* got = "";   // in the first failure's got text, of the probes or else the wide mode
    bool byDesign = false;  // the wide mode counts -2^31 refused by design
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name << " under " << (row.contract ? row.contract : "its own contract"); }

const std::string Thrown = std::string("threw \"") + ThrownText + "\"";
const std::string NotMinimum = std::string("its contract does not say ") + std::string(MinimumRefusalSuffix);

const Row rows[] = {
    // raise: the x87 fault, the integer-overflow error; a value, a throw of its own, a crash, or
    // the in-range -2^31 refused without the contract's word break it.
    {"MWTKeepsRaise", Trunc32SingleMWT, "raise", Keeps, Keeps},
    {"OverflowErrorKeepsRaise", RaiseSingle, "raise", Keeps, Keeps},
    {"CastBreaksRaise", CastSingle, "raise", Breaks, Breaks, "-2147483648"},
    {"ThrowBreaksRaise", ThrowSingle, "raise", Breaks, Breaks, Thrown.c_str()},
    {"SlipBreaksRaise", SlipSingle, "raise", Keeps, Breaks, NotMinimum.c_str()},
    {"SlipDoubleBreaksRaise", SlipDouble, "raise", Keeps, Breaks, NotMinimum.c_str()},
    {"ThrowDoubleBreaksRaise", ThrowDouble, "raise", Breaks, Breaks, Thrown.c_str()},
    // The SSE pair's own contract, and a loaded routine's that asks for the same by name.
    {"SsePairKeepsItsOwn", Trunc32SingleRVNSSE_2, nullptr, Keeps, Keeps, "", true},
    {"SseDoublePairKeepsItsOwn", Trunc32DoubleRVNSSE2_2, nullptr, Keeps, Keeps, "", true},
    {"SlipKeepsRaiseRefusingMin", SlipSingle, "raise+refuses-min", Keeps, Keeps, "", true},
    {"SlipDoubleKeepsRaiseRefusingMin", SlipDouble, "raise+refuses-min", Keeps, Keeps, "", true},
    {"FlagBreaksRaiseRefusingMin", ContractSingleFlagsMinimum, "raise+refuses-min", Keeps, Breaks, "refused (invalid operation)"},
    {"SsePairBreaksPlainRaise", Trunc32SingleRVNSSE_2, "raise", Keeps, Breaks, NotMinimum.c_str()},
    // indefinite, saturate, wrap: the value without a refusal.
    {"CastKeepsIndefinite", CastSingle, "indefinite", Keeps, Keeps},
    {"SaturateBreaksIndefinite", SaturateSingle, "indefinite", Breaks, Breaks, "2147483647"},
    {"MWTBreaksIndefinite", Trunc32SingleMWT, "indefinite", Breaks, Breaks, "raised"},
    {"CastDoubleKeepsIndefinite", CastDouble, "indefinite", Keeps, Keeps},
    {"SaturateKeepsSaturate", SaturateSingle, "saturate", Keeps, Keeps},
    {"CastBreaksSaturate", CastSingle, "saturate", Breaks, Breaks, "-2147483648"},
    {"WrapKeepsWrap", WrapSingle, "wrap", Keeps, Keeps},
    {"SaturateBreaksWrap", SaturateSingle, "wrap", Breaks, Breaks, "2147483647"},
    {"WrapDoubleKeepsWrap", WrapDouble, "wrap", Keeps, Keeps},
    {"SaturateDoubleBreaksWrap", SaturateDouble, "wrap", Breaks, Breaks, "2147483647"},
    // any: a value or a refusal, a raise included; a crash or a throw of its own is neither.
    {"MWTKeepsAny", Trunc32SingleMWT, "any", Keeps, Keeps},
    {"OverflowErrorKeepsAny", RaiseSingle, "any", Keeps, Keeps},
    {"CastKeepsAny", CastSingle, "any", Keeps, Keeps},
    {"CrashBreaksAny", CrashSingle, "any", Breaks, Breaks, "crashed"},
    {"ThrowBreaksAny", ThrowSingle, "any", Breaks, Breaks, Thrown.c_str()},
    // Three outcomes: values, wrap and any, raise and any.
    {"SaturateKeepsThreeValues", SaturateSingle, "2147483647/-2147483648/0", Keeps, Keeps},
    {"CastBreaksThreeValues", CastSingle, "2147483647/-2147483648/0", Breaks, Breaks, "-2147483648"},
    {"WrapKeepsWrapAnyAny", WrapSingle, "wrap/any/any", Keeps, Keeps},
    {"SaturateBreaksWrapAnyAny", SaturateSingle, "wrap/any/any", Breaks, Breaks, "2147483647"},
    {"MWTKeepsAnyRaiseAny", Trunc32SingleMWT, "any/raise/any", Keeps, Keeps},
    {"CastBreaksAnyRaiseAny", CastSingle, "any/raise/any", Breaks, Breaks, "-2147483648"},
    // The NaN's outcome, which the probes never meet.
    {"SaturateBreaksANaNOfMinusOne", SaturateSingle, "2147483647/-2147483648/-1", Keeps, Breaks, "0"},
};

WideOptions Options()
{
    WideOptions options;
    options.settings = {SettingNamed("Extended", "rmNearest"), SettingNamed("Single", "rmDown")};
    options.threads = 2;
    options.baseWord = Default8087CW;
    return options;
}

// Fractions near 1.5; either side of 2^31 and of -2^31; 3 * 2^30, where wrapping keeps bits; the
// largest finites, the infinities and the NaNs of both signs.
struct Slice {
    std::uint64_t first, last;
};
constexpr Slice Slices[] = {{0x3FBFFF80, 0x3FC0007F}, {0x4EFFFF00, 0x4F0000FF}, {0xCEFFFF00, 0xCF0001FF}, {0x4F3FFF80, 0x4F40007F},
    {0x7F7FFF80, 0x7F80007F}, {0xFF7FFF80, 0xFF80007F}};

// The same places for a double, with what the reference gives them.
std::vector<VectorCase> DoubleCases()
{
    const auto c = [](std::uint64_t line, double x, std::uint32_t result, bool invalid) {
        return VectorCase{line, InputType::Double, std::bit_cast<std::uint64_t>(x), 0, result, invalid};
    };
    return {c(1, 1.5, 1, false), c(2, -2.5, 0xFFFFFFFE, false), c(3, -0x1p31, 0x80000000, false), c(4, -0x1p31 - 0.5, 0x80000000, false),
        c(5, 0x1p31, 0x80000000, true), c(6, -0x1p31 - 1, 0x80000000, true), c(7, 0x1.8p31, 0x80000000, true),
        c(8, std::bit_cast<double>(0x7FF0000000000000u), 0x80000000, true), c(9, std::bit_cast<double>(0xFFF8000000000000u), 0x80000000, true)};
}

// What the wide mode found, over every setting and slice.
struct Found {
    std::uint64_t disagreements = 0;
    std::uint64_t byDesign = 0;
    std::optional<Diagnosis> first;

    void Add(const std::vector<ValidationResult>& results)
    {
        for (const ValidationResult& result : results) {
            EXPECT_EQ(result.error, "") << result.candidate;
            disagreements += result.disagreements;
            byDesign += result.refusalsByDesign;
            if (!first && !result.first.empty())
                first = result.first.front();
        }
    }
};

Found RunWide(const NamedRoutine& candidate)
{
    Found found;
    if (TypeOf(candidate.routine) == InputType::Single) {
        for (const Slice& slice : Slices)
            found.Add(ValidateSingles(std::span(&candidate, 1), slice.first, slice.last, Options()));
    } else {
        found.Add(ValidateVectors(DoubleCases(), std::span(&candidate, 1), Options()));
    }
    return found;
}

std::string BuiltinName(const AnyRoutine& routine)
{
    for (const Candidate& candidate : Candidates().Of(TypeOf(routine)))
        if (candidate.routine == routine)
            return candidate.name;
    return "";
}

class JudgementTable : public ValidationTest, public testing::WithParamInterface<Row> {
protected:
    // The two overflow probes on the candidate selected in the session, its contract as the entry's.
    bool ProbesPass(InputType type, SuiteRecord& record)
    {
        CheckContext context = session.Checks();
        context.record = &record;
        if (type == InputType::Single)
            return CheckOverflowHigh<float>(context) && CheckOverflowLow<float>(context);
        return CheckOverflowHigh<double>(context) && CheckOverflowLow<double>(context);
    }
};

TEST_P(JudgementTable, TheProbesAndTheWideModeJudgeARowAlike)
{
    const Row& row = GetParam();
    const InputType type = TypeOf(row.routine);
    std::optional<JoinedCandidate> joined;
    std::string name = row.name;
    if (row.contract)
        joined.emplace(name, row.routine, *ParseContract(row.contract));
    else
        name = BuiltinName(row.routine);
    SelectText(GroupOf(type), name);

    SuiteRecord record;
    const bool probes = ProbesPass(type, record);
    EXPECT_EQ(probes, row.probes) << (record.failure ? DiagnosisText(*record.failure) : std::string("passed"));
    const Found found = RunWide(NamedRoutine{name, row.routine, Candidates().Find(name)->contract});
    EXPECT_EQ(found.disagreements == 0, row.wide) << (found.first ? found.first->inputBits + ": expected " + found.first->expected
                                                                         + ", got " + found.first->got
                                                                   : std::string("no disagreement"));
    EXPECT_EQ(found.byDesign != 0, row.byDesign);

    const std::string got = !probes && record.failure ? record.failure->got : found.first ? found.first->got : "";
    EXPECT_NE(got.find(row.got), std::string::npos) << got;
}

INSTANTIATE_TEST_SUITE_P(Contracts, JudgementTable, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
