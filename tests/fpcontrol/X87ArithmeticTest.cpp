/*
 * Checks the x87 add, subtract, multiply, negate and compare routines on extended, double and
 * single operands, mostly under the settings from ForEachSetting. Expected values come from powers
 * of two through OnePlus, OneMinus and One, at a precision p that is the smaller of the setting's
 * precision and the type's width. The last test checks that an exception still pending when a
 * routine returns reaches the caller.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "candidates/Invokers.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/X87Arithmetic.h"
#include "tests/support/Settings.h"
#include "tests/support/X87State.h"

using namespace trunc32;

namespace {

constexpr int PrecisionBits[] = {24, 53, 64};   // by precision item
// The order follows the x87 rounding-control codes 0 to 3, because the values are compared
// directly with setting.rounding.
enum Rounding { Nearest, Down, Up, Truncate };

// Values 1 + k * 2^-n and 1 - 2^-n in each of the three types, built from their bits.
template <class T> T OnePlus(int n);
template <class T> T OneMinus(int n);
// Bit 63 is the explicit leading 1, so 2^-n is bit 63 - n: n = 12 sets bit 51. n must be from 1 to
// 63.
template <> Extended OnePlus<Extended>(int n) { return MakeExtended(0x3FFF, 0x8000000000000000u | (std::uint64_t{1} << (63 - n))); }
// Exponent 0x3FFE gives the leading bit the weight 1/2, so n ones from the top add up to 1 - 2^-n.
// n = 24 gives 0xFFFFFF0000000000; n = 0 would shift by 64, which is undefined.
template <> Extended OneMinus<Extended>(int n) { return MakeExtended(0x3FFE, ~std::uint64_t{0} << (64 - n)); }
template <> double OnePlus<double>(int n) { return std::ldexp(1.0, -n) + 1.0; }
template <> double OneMinus<double>(int n) { return 1.0 - std::ldexp(1.0, -n); }
template <> float OnePlus<float>(int n) { return std::ldexp(1.0f, -n) + 1.0f; }
template <> float OneMinus<float>(int n) { return 1.0f - std::ldexp(1.0f, -n); }

template <class T> T One();
template <> Extended One<Extended>() { return MakeExtended(0x3FFF, 0x8000000000000000u); }
template <> double One<double>() { return 1.0; }
template <> float One<float>() { return 1.0f; }

// Significand bits, with the leading 1 counted.
template <class T> constexpr int WidthBits = 0;
template <> constexpr int WidthBits<Extended> = 64;
template <> constexpr int WidthBits<double> = 53;
template <> constexpr int WidthBits<float> = 24;

// Compares an Extended on the 10 bytes that carry its value, so padding cannot decide the result.
// Unlike ==, a comparison of bits also tells -0 from +0.
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, std::is_same_v<T, Extended> ? 10 : sizeof(T)) == 0; }

template <class T> class X87ArithmeticTest : public testing::Test {};
using InputTypes = testing::Types<Extended, double, float>;
TYPED_TEST_SUITE(X87ArithmeticTest, InputTypes);

// 1 +/- 2^-70 lies between two representable values at every precision: it rounds to 1, or one
// unit away from it, by the rounding mode and the narrower of the precision and the width.
TYPED_TEST(X87ArithmeticTest, SumsRoundByRoundingModeAndTheNarrowerOfPrecisionAndWidth)
{
    using T = TypeParam;
    const float tiny = std::ldexp(1.0f, -70);
    const T one = One<T>();
    ForEachSetting([&](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        const int p = std::min(PrecisionBits[setting.precision], WidthBits<T>);
        const int rc = setting.rounding;
        T sum, difference;
        X87<T>::AddSingle(&sum, &one, &tiny);
        X87<T>::SubSingle(&difference, &one, &tiny);
        // The unit is 2^-(p-1) just above 1 but 2^-p just below it. At p = 24, rounding up gives 1
        // + 2^-23 for the sum, and rounding down gives 1 - 2^-24 for the difference.
        EXPECT_TRUE(SameBits(sum, rc == Up ? OnePlus<T>(p - 1) : one));
        EXPECT_TRUE(SameBits(difference, rc == Down || rc == Truncate ? OneMinus<T>(p) : one));
    });
}

// (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: exact from 53 bits on, a tie at 24 bits (to even: down).
TYPED_TEST(X87ArithmeticTest, ProductsRoundOnlyWhereTheSignificandIsTooShort)
{
    using T = TypeParam;
    const T factor = OnePlus<T>(12);
    ForEachSetting([&](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        const int p = std::min(PrecisionBits[setting.precision], WidthBits<T>);
        T product;
        X87<T>::Mul(&product, &factor, &factor);
        T expected;
        // In the extended significand bit 52 is 2^-11, bit 39 is 2^-24, and bit 40 is the last
        // place at 24 bits. The tie therefore drops bit 39, except when rounding up, which sets
        // bit 40.
        if constexpr (std::is_same_v<T, Extended>)
            expected = p > 24 ? MakeExtended(0x3FFF, 0x8000000000000000u | (std::uint64_t{1} << 52) | (std::uint64_t{1} << 39))
                              : MakeExtended(0x3FFF, 0x8000000000000000u | (std::uint64_t{1} << 52) | (setting.rounding == Up ? std::uint64_t{1} << 40 : 0));
        else
            expected = static_cast<T>(p > 24 ? std::ldexp(1.0, -11) + std::ldexp(1.0, -24) + 1.0
                                             : std::ldexp(1.0, -11) + (setting.rounding == Up ? std::ldexp(1.0, -23) : 0.0) + 1.0);
        EXPECT_TRUE(SameBits(product, expected));
    });
}

TYPED_TEST(X87ArithmeticTest, NegationIsAnExactSignChangeAndComparisonIsExact)
{
    using T = TypeParam;
    const T zero{};
    // With all 64 bits set in the extended case, a negation that rounded to the setting's
    // precision would change the value.
    const T below = OneMinus<T>(WidthBits<T>);   // the largest value below 1
    const T one = One<T>();
    ForEachSetting([&](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        T negated;
        // Zero tells a sign change from a subtraction: 0 - 0 gives +0 in every rounding mode but
        // down.
        X87<T>::Negate(&negated, &zero);
        if constexpr (std::is_same_v<T, Extended>)
            EXPECT_EQ(negated.signExponent, 0x8000);
        else
            EXPECT_TRUE(std::signbit(negated));
        X87<T>::Negate(&negated, &below);
        T back;
        X87<T>::Negate(&back, &negated);
        EXPECT_TRUE(SameBits(back, below));
        EXPECT_TRUE(X87<T>::Less(&below, &one));
        EXPECT_FALSE(X87<T>::Less(&one, &one));
        EXPECT_FALSE(X87<T>::Less(&one, &below));
        EXPECT_TRUE(X87<T>::Less(&negated, &zero));
    });
}

TEST(X87Arithmetic, ComparisonWithANaNAnswersFalse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double one = 1.0;
    // An unordered x87 comparison also sets C0, the flag for less, so a test of that flag alone
    // would answer true.
    EXPECT_FALSE(X87LessDouble(&nan, &one));
    EXPECT_FALSE(X87LessDouble(&one, &nan));
}

TEST(X87Arithmetic, DifferenceOfDoublesRoundsByTheSetting)
{
    const double one = 1.0;
    const double tiny = std::ldexp(1.0, -60);
    ForEachSetting([&](const Setting& setting) {
        SCOPED_TRACE(SettingName(setting));
        // At 64-bit precision 1 - 2^-60 is exact in the register and is rounded only by the store
        // to double, hence the cap at 53.
        const int p = std::min(PrecisionBits[setting.precision], 53);
        const int rc = setting.rounding;
        double difference;
        X87SubDouble(&difference, &one, &tiny);
        EXPECT_EQ(difference, rc == Down || rc == Truncate ? OneMinus<double>(p) : 1.0);
    });
}

TEST(X87Arithmetic, ScaledProductOfHalfADayIsThirtyTimesItsSeconds)
{
    const double scale = 30.0;
    const double halfDay = 0.5;
    // Half a day is 0.5 * 24 * 60 * 60 = 43200 seconds, and 30 times that is 1296000, exact in a
    // double.
    const float factors[] = {24.0f, 60.0f, 60.0f};
    double score;
    X87ScaledProduct(&score, &scale, &halfDay, factors);
    EXPECT_EQ(score, 1296000.0);
}

TEST(X87Arithmetic, TheInvokerRaisesAnExceptionThatTheRoutineLeftPendingAndTheProgramGoesOn)
{
    const std::uint16_t selected = Get8087CW();
    // Repeated, so that state left over from one fault would show in the next round.
    for (int round = 0; round < 3; ++round) {
        const double x = 1.0;
        try {
            // The x87 unit reports an unmasked exception at the next waiting instruction, so a
            // routine can return with one pending. The invoker has to make it surface before this
            // call ends, inside the try block.
            InvokeDouble(LeavesInvalidPending, &x);
            ADD_FAILURE() << "no error";
        } catch (const EProcessorFault& fault) {
            EXPECT_EQ(fault.Message(), "Invalid floating point operation");
        }
        EXPECT_EQ(X87StackDepth(), 0);
        EXPECT_EQ(Get8087CW(), selected);
    }
}

} // namespace
