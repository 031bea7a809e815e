#include "Judgement.h"

#include <bit>
#include <cstdio>

#include "MaskedConversions.h"
#include "Trunc32Types.h"

namespace {

constexpr std::uint16_t InvalidFlag = 0x0001;
constexpr std::int32_t Minimum32 = static_cast<std::int32_t>(0x80000000u);

std::string Hex(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char text[48];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

bool Refused(const CallOutcome& outcome) { return (outcome.status & InvalidFlag) != 0 || outcome.noted != 0; }

// Depth from the TOP field: empty after a balanced call, TOP counts down as registers fill.
int StackDepth(std::uint16_t status) { return (8 - ((status >> 11) & 7)) & 7; }

std::string GotText(const CallOutcome& got, std::uint16_t word)
{
    if (got.controlWord != word)
        return Hex("control word changed from 0x%04llX to 0x%04llX", word, got.controlWord);
    if (StackDepth(got.status) != 0)
        return "x87 stack depth " + std::to_string(StackDepth(got.status));
    if (got.noted != 0)
        return std::string("refused (") + IntegerOverflowMessage + ")";
    if ((got.status & InvalidFlag) != 0)
        return "refused (invalid operation), returning " + std::to_string(static_cast<std::int32_t>(got.value));
    return std::to_string(static_cast<std::int32_t>(got.value));
}

// The decimal of a finite value with this many significant digits; NaNs and infinities by name.
std::string Decimal(const Extended& x, int digits)
{
    const bool negative = (x.signExponent & 0x8000) != 0;
    if ((x.signExponent & 0x7FFF) == 0x7FFF) {
        if ((x.significand << 1) == 0)
            return negative ? "-Inf" : "+Inf";
        return "NaN";
    }
    if ((x.signExponent & 0x7FFF) != 0 && (x.significand >> 63) == 0)
        return "unnormal";   // an encoding the x87 refuses to load
    return MaskedScientific(x, digits - 1);
}

} // namespace

Expectation ExpectationOf(const CallOutcome& reference)
{
    if ((reference.status & InvalidFlag) != 0)
        return {std::nullopt, "refused (invalid operation)"};
    if (reference.value != static_cast<std::int32_t>(reference.value))
        return {std::nullopt, "refused (beyond 32 bits: " + std::to_string(reference.value) + ")"};
    return {static_cast<std::int32_t>(reference.value), {}};
}

Expectation ExpectationOf(std::uint32_t result, bool invalid)
{
    if (invalid)
        return {std::nullopt, "refused (invalid)"};
    return {static_cast<std::int32_t>(result), {}};
}

std::string ExpectedText(const Expectation& expected)
{
    return expected.value ? std::to_string(*expected.value) : expected.refusal;
}

Judged Judge(const Expectation& expected, const CallOutcome& got, std::uint16_t word)
{
    const auto verdict = [&]() {
        if (got.controlWord != word || StackDepth(got.status) != 0)
            return Verdict::Disagrees;
        if (!expected.value)
            return Refused(got) ? Verdict::BothRefused : Verdict::Disagrees;
        if (Refused(got))
            return *expected.value == Minimum32 && got.noted != 0 ? Verdict::RefusalByDesign : Verdict::Disagrees;
        return static_cast<std::int32_t>(got.value) == *expected.value ? Verdict::Agrees : Verdict::Disagrees;
    }();
    return {verdict, ExpectedText(expected), GotText(got, word)};
}

Judged JudgeRaised(const Expectation& expected, const std::string& message)
{
    const Verdict verdict = expected.value ? Verdict::Disagrees : Verdict::BothRefused;
    return {verdict, ExpectedText(expected), "raised \"" + message + "\""};
}

std::string BitsText(float x) { return Hex("0x%08llX", std::bit_cast<std::uint32_t>(x)); }
std::string BitsText(double x) { return Hex("0x%016llX", std::bit_cast<std::uint64_t>(x)); }
std::string BitsText(const Extended& x) { return Hex("0x%04llX%016llX", x.signExponent, x.significand); }
std::string DecimalText(float x) { return Decimal(ExtendedFromSingle(x), 9); }
std::string DecimalText(double x) { return Decimal(ExtendedFromDouble(x), 17); }
std::string DecimalText(const Extended& x) { return Decimal(x, 21); }
