/*
 * Runs each listed candidate over a table of edge cases under the settings that ForEachSetting
 * applies, then checks the registry that holds the built-ins. A table row says which types it
 * suits and carries separate x87 and SSE expectations; the test filters by type, picks one
 * expectation and hands it with the call to ExpectTrunc32. That helper judges the result or the
 * error, and afterwards the control word and the register stack. The control word outlasts a test,
 * so a test that selects its own setting has to select another before it ends.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "tests/support/AllCandidates.h"
#include "tests/support/Settings.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double SignallingNaN = std::numeric_limits<double>::signaling_NaN();

// One bit per type, so a row's types can be combined with | and tested with &; ForAll is 1 + 2 + 4
// = 7.
constexpr unsigned ForExtended = 1, ForDouble = 2, ForSingle = 4, ForAll = 7;

// One input, the types in which it is exactly representable, and what the x87 routines and the
// SSE pair make of it (nothing: they raise).
struct Trunc32Case {
    const char* what;
    double value;
    unsigned types;
    std::optional<std::int32_t> x87;
    std::optional<std::int32_t> sse;
};

// The rows crowd around the limits of a 32-bit integer. -2^31-0.5 truncates to -2^31, which fits,
// so the x87 routines return it, but the SSE pair refuses any result equal to -2^31. Singles lie
// 128 apart just below 2^31 and 256 apart just above it, which gives 2147483520 and -2147483904 as
// the nearest neighbours of the limits. The minimum is written -2147483647 - 1 because 2147483648
// does not fit an int literal.
const Trunc32Case trunc32Cases[] = {
    {"2.5", 2.5, ForAll, 2, 2},
    {"-2.5", -2.5, ForAll, -2, -2},
    {"0.75", 0.75, ForAll, 0, 0},
    {"-0.75", -0.75, ForAll, 0, 0},
    {"-0", -0.0, ForAll, 0, 0},
    {"1", 1.0, ForAll, 1, 1},
    {"2^31-1", 2147483647.0, ForExtended | ForDouble, 2147483647, 2147483647},
    {"2^31-0.25", 2147483647.75, ForExtended | ForDouble, 2147483647, 2147483647},
    {"largest single below 2^31", 2147483520.0, ForAll, 2147483520, 2147483520},
    {"2^31", 2147483648.0, ForAll, std::nullopt, std::nullopt},
    {"-2^31", -2147483648.0, ForAll, -2147483647 - 1, std::nullopt},
    {"-2^31-0.5", -2147483648.5, ForExtended | ForDouble, -2147483647 - 1, std::nullopt},
    {"-2^31-1", -2147483649.0, ForExtended | ForDouble, std::nullopt, std::nullopt},
    {"single below -2^31", -2147483904.0, ForAll, std::nullopt, std::nullopt},
    {"double denormal", 4.9406564584124654e-324, ForExtended | ForDouble, 0, 0},
    {"negative single denormal", -1.4012984643248171e-45, ForAll, 0, 0},
    {"quiet NaN", NaN, ForAll, std::nullopt, std::nullopt},
    {"signalling NaN", SignallingNaN, ForExtended | ForDouble, std::nullopt, std::nullopt},
    {"+inf", Inf, ForAll, std::nullopt, std::nullopt},
    {"-inf", -Inf, ForAll, std::nullopt, std::nullopt},
};

unsigned TypeBit(InputType type)
{
    switch (type) {
    case InputType::Extended: return ForExtended;
    case InputType::Double: return ForDouble;
    case InputType::Single: return ForSingle;
    }
    // A value outside the three types gets no bit, so no row of the table would apply to it.
    return 0;
}

// The call must return expected, or raise the family's error when expected is empty; either way
// the control word and the register stack are as before.
template <class Call>
void ExpectTrunc32(const CandidateUnderTest& candidate, std::optional<std::int32_t> expected, Call call)
{
    // Read before the call, because the check at the end compares with the word of the current
    // setting and not with a fixed one.
    const std::uint16_t before = Get8087CW();
    if (expected) {
        EXPECT_EQ(call(), *expected);
    } else {
        // A returned value is recorded as a failure without leaving the function, so the state
        // checks below still run. An exception of a type other than Exception is not caught here
        // and fails the test by itself.
        try {
            const std::int32_t result = call();
            ADD_FAILURE() << "returned " << result << " instead of raising";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), candidate.sse ? "Integer owerflow" : "Invalid floating point operation");
            // The kind of error must match as well as the text: an x87 candidate raises
            // EProcessorFault, while the SSE pair raises an Exception that is not one.
            EXPECT_EQ(dynamic_cast<const EProcessorFault*>(&error) != nullptr, !candidate.sse);
        }
    }
    EXPECT_EQ(Get8087CW(), before);
    EXPECT_EQ(X87StackDepth(), 0);
}

class Candidate : public testing::TestWithParam<CandidateUnderTest> {};

TEST_P(Candidate, TruncatesOrRefusesTheEdgeCasesAlikeUnderEverySetting)
{
    const CandidateUnderTest& candidate = GetParam();
    ForEachSetting([&](const Setting& setting) {
        for (const auto& c : trunc32Cases) {
            // Skips values the type cannot hold exactly. For a single candidate, 2^31-1 has types
            // 1 | 2 = 3, and 3 & 4 is 0; converted to single it would round to 2^31 and meet the
            // wrong expectation.
            if ((c.types & TypeBit(candidate.type)) == 0)
                continue;
            SCOPED_TRACE(SettingName(setting) + " " + c.what);
            ExpectTrunc32(candidate, candidate.sse ? c.sse : c.x87, [&] { return CallWith(candidate, c.value); });
        }
    });
}

// A suite apart from Candidate, because these encodings exist only in the extended format and the
// test fetches an extended routine with std::get, which throws for a routine of another type.
class ExtendedCandidate : public testing::TestWithParam<CandidateUnderTest> {};

TEST_P(ExtendedCandidate, RefusesAnUnsupportedEncoding)
{
    const CandidateUnderTest& candidate = GetParam();
    // Taken as plain arithmetic this is 0.3125 * 2^2 = 1.25, well in range, so a refusal can only
    // come from the encoding.
    const Extended unnormal = MakeExtended(0x4001, 0x2800000000000000);   // integer bit clear
    // The exponent of an infinity, but with the integer bit clear, where a true infinity has it
    // set.
    const Extended pseudoInfinity = MakeExtended(0x7FFF, 0x0000000000000000);
    ForEachSetting([&](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        const auto routine = std::get<TTrunc32ExtendedFunction>(candidate.routine);
        ExpectTrunc32(candidate, std::nullopt, [&] { return Invoke(routine, unnormal); });
        ExpectTrunc32(candidate, std::nullopt, [&] { return Invoke(routine, pseudoInfinity); });
    });
}

TEST_P(Candidate, AfterRefusingUnderDoubleAndRmUpTheSelectedWordIsInForce)
{
    const CandidateUnderTest& candidate = GetParam();
    // Item 1 is double precision and item 2 rounds up. Both differ from the items selected at the
    // end, so a recovery that loaded another word would show.
    ApplyPrecisionSelection(1);
    ApplyRoundingSelection(2);
    const std::uint16_t selected = Get8087CW();
    // 2^31 is exact in all three types and refused by x87 and SSE candidates alike, so one input
    // serves the whole suite.
    EXPECT_THROW(CallWith(candidate, 2147483648.0), Exception);
    EXPECT_EQ(Get8087CW(), selected);
    EXPECT_EQ(X87StackDepth(), 0);
    ApplyPrecisionSelection(2);
    ApplyRoundingSelection(0);
}

INSTANTIATE_TEST_SUITE_P(AllEleven, Candidate, testing::ValuesIn(AllCandidates()), CandidateName);

// Filters the full list and keeps its order, so a new extended candidate joins the suite without a
// change here.
std::vector<CandidateUnderTest> ExtendedCandidates()
{
    std::vector<CandidateUnderTest> extended;
    for (auto& candidate : AllCandidates())
        if (candidate.type == InputType::Extended)
            extended.push_back(candidate);
    return extended;
}

INSTANTIATE_TEST_SUITE_P(AllThree, ExtendedCandidate, testing::ValuesIn(ExtendedCandidates()), CandidateName);

} // namespace

// The registry is walked type by type, so the orders agree only while the tests' own list is
// grouped by type in the order of InputTypes.
TEST(CandidateRegistry, HoldsTheElevenBuiltInsInTheOrderOfTheTestsOwnList)
{
    std::vector<CandidateUnderTest> listed = AllCandidates();
    std::vector<std::string> registered;
    for (InputType type : InputTypes)
        for (const auto& candidate : Candidates().Of(type)) {
            registered.push_back(candidate.name);
            EXPECT_EQ(candidate.origin, BuiltinOrigin) << candidate.name;
            EXPECT_EQ(TypeOf(candidate.routine), type) << candidate.name;
        }
    // Fatal on purpose: the loop below indexes registered by positions of listed.
    ASSERT_EQ(registered.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(registered[i], listed[i].name);
        EXPECT_EQ(Candidates().Find(listed[i].name)->routine, listed[i].routine) << listed[i].name;
    }
}

TEST(CandidateRegistry, RefusesANameThatIsTakenAndForgetsARemovedOne)
{
    // A registry of the test's own, which starts out holding the built-ins.
    CandidateRegistry registry;
    // The taken name belongs to a single routine and the one offered is a double routine, so names
    // are unique across types and not just within one.
    EXPECT_THROW(registry.Add({"Trunc32SingleMWT", Trunc32DoubleMWT, "a file"}), Exception);
    registry.Add({"Mine", Trunc32DoubleMWT, "a file"});
    // Four built-in doubles and the added one make 5; the new entry goes to the end.
    ASSERT_EQ(registry.Of(InputType::Double).size(), 5u);
    EXPECT_EQ(registry.Of(InputType::Double).back().name, "Mine");
    registry.Remove("Mine");
    EXPECT_EQ(registry.Find("Mine"), nullptr);
    EXPECT_EQ(registry.Of(InputType::Double).size(), 4u);
}
