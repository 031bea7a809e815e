/*
 * Runs RtlTrunc on extended, double and single inputs under the settings that ForEachSetting
 * supplies, and compares each call with a table entry: an exact 64-bit result or an
 * EProcessorFault. ExpectReference also requires each call to keep the control word and leave the
 * x87 stack empty.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/RtlTrunc.h"
#include "tests/support/Settings.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One input, and what the reference makes of it: a 64-bit result or the invalid-operation fault.
struct ReferenceCase {
    const char* what;
    double value;
    std::optional<std::int64_t> expected;
    // False where narrowing to float would change the expected result: -2147483649 needs 32
    // significand bits and a float has 24.
    bool fitsSingle;
};

// The 64-bit range is asymmetric: -2^63 converts, while 2^63 is one past the maximum and faults.
const ReferenceCase referenceCases[] = {
    {"2^31", 2147483648.0, 2147483648, true},
    {"-2^31-1", -2147483649.0, -2147483649, false},
    {"0.9", 0.9, 0, true},
    {"-0.9", -0.9, 0, true},
    {"-2.5", -2.5, -2, true},
    {"2.5", 2.5, 2, true},
    {"-0", -0.0, 0, true},
    {"-2^63", -9223372036854775808.0, std::numeric_limits<std::int64_t>::min(), true},
    {"2^63", 9223372036854775808.0, std::nullopt, true},
    {"NaN", NaN, std::nullopt, true},
    {"+inf", Inf, std::nullopt, true},
    {"-inf", -Inf, std::nullopt, true},
};

template <class Call>
void ExpectReference(const ReferenceCase& c, Call call)
{
    const std::uint16_t before = Get8087CW();
    if (c.expected) {
        EXPECT_EQ(call(), *c.expected);
    } else {
        // Only EProcessorFault is caught here; an exception of another type leaves the helper and
        // fails the test.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EProcessorFault& fault) {
            EXPECT_EQ(fault.Message(), "Invalid floating point operation");
        }
    }
    EXPECT_EQ(Get8087CW(), before);
    EXPECT_EQ(X87StackDepth(), 0);
}

TEST(RtlTrunc, TruncatesExactlyOrFaultsUnderEverySettingThroughAllThreeEntryPoints)
{
    ForEachSetting([](const Setting& setting) {
        for (const auto& c : referenceCases) {
            SCOPED_TRACE(SettingName(setting) + " " + c.what);
            const Extended extended = ExtendedFromDouble(c.value);
            ExpectReference(c, [&] { return RtlTrunc(extended); });
            ExpectReference(c, [&] { return RtlTrunc(c.value); });
            if (c.fitsSingle)
                ExpectReference(c, [&] { return RtlTrunc(static_cast<float>(c.value)); });
        }
    });
}

TEST(RtlTrunc, KeepsEvery64BitBitOfTheExtendedSignificand)
{
    // 2^62 + 1 needs all 64 significand bits: a double would lose the 1.
    const Extended x = MakeExtended(0x403D, 0x8000000000000002);
    ForEachSetting([&](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        // The exponent 0x403D is 62 above the bias 0x3FFF, so significand bit 63 weighs 2^62 and
        // bit 1 weighs 1.
        EXPECT_EQ(RtlTrunc(x), (std::int64_t{1} << 62) + 1);
        EXPECT_EQ(RtlTrunc(Negated(x)), -((std::int64_t{1} << 62) + 1));
    });
}

TEST(RtlTrunc, AfterAFaultTheCallerFindsTheDefaultWordInForce)
{
    ForEachSetting([](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        const std::uint16_t selected = Get8087CW();
        EXPECT_THROW(RtlTrunc(NaN), EProcessorFault);
        EXPECT_EQ(Get8087CW(), selected);
        // Loading the default must change nothing: recovery to the default is then also recovery
        // to the word the caller had selected.
        Set8087CW(Default8087CW);
        EXPECT_EQ(Get8087CW(), selected);
        EXPECT_EQ(X87StackDepth(), 0);
    });
}

} // namespace
