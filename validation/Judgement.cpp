#include "validation/Judgement.h"

#include <bit>
#include <cstdio>

#include "candidates/Trunc32Types.h"
#include "fpcontrol/MaskedConversions.h"

namespace trunc32 {

namespace {

constexpr std::uint16_t InvalidFlag = 0x0001;
constexpr std::int32_t Minimum32 = static_cast<std::int32_t>(0x80000000u);

bool Refused(const CallOutcome& outcome) { return (outcome.status & InvalidFlag) != 0 || outcome.noted != 0; }

// Depth from the TOP field: empty after a balanced call, TOP counts down as registers fill.
int StackDepth(std::uint16_t status) { return (8 - ((status >> 11) & 7)) & 7; }

std::string GotText(const CallOutcome& got, std::uint16_t word)
{
    if (got.controlWord != word)
        return ControlWordChange(word, got.controlWord);
    if (StackDepth(got.status) != 0)
        return "x87 stack depth " + std::to_string(StackDepth(got.status));
    if (got.noted != 0)
        return std::string("refused (") + IntegerOverflowMessage + ")";
    if ((got.status & InvalidFlag) != 0)
        return "refused (invalid operation), returning " + std::to_string(static_cast<std::int32_t>(got.value));
    return std::to_string(static_cast<std::int32_t>(got.value));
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

Judged JudgeBroken(const Expectation& expected, const std::string& message)
{
    return {Verdict::Disagrees, ExpectedText(expected), message};
}

Judged JudgeRaised(const Expectation& expected, const std::string& message)
{
    const Verdict verdict = expected.value ? Verdict::Disagrees : Verdict::BothRefused;
    return {verdict, ExpectedText(expected), "raised \"" + message + "\""};
}

} // namespace trunc32

