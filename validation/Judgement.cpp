#include "validation/Judgement.h"

#include <bit>
#include <cstdio>

#include "candidates/Trunc32Types.h"
#include "fpcontrol/MaskedConversions.h"

namespace trunc32 {

namespace {

constexpr std::uint16_t InvalidFlag = 0x0001;
constexpr std::int32_t Minimum32 = static_cast<std::int32_t>(0x80000000u);
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

bool Refused(const CallOutcome& outcome) { return (outcome.status & InvalidFlag) != 0 || outcome.noted != 0; }

// Depth from the TOP field: empty after a balanced call, TOP counts down as registers fill.
int StackDepth(std::uint16_t status) { return (8 - ((status >> 11) & 7)) & 7; }

// NaNs, pseudo-infinities and pseudo-NaNs, and unnormals: every encoding the x87 will not load as a number.
bool NaNClass(const Extended& x)
{
    const unsigned exponent = x.signExponent & 0x7FFF;
    if (exponent == 0x7FFF)
        return x.significand != IntegerBit;
    return exponent != 0 && (x.significand & IntegerBit) == 0;
}

template <class T> Expectation Refusing(const T& x, const Contract* contract, RefusedBy by, std::int64_t reference)
{
    Expectation expected{std::nullopt, by, reference};
    expected.contract = contract;
    if (contract) {
        const Promise& outcome = contract->For(RefusalOf(x));
        expected.rule = outcome.rule;
        expected.promised = outcome.rule == PromiseRule::Wrap ? WrappedTruncation(x) : outcome.value;
    }
    return expected;
}

} // namespace

Refusal RefusalOf(const Extended& x)
{
    if (NaNClass(x))
        return Refusal::NotANumber;
    return (x.signExponent & 0x8000) != 0 ? Refusal::NegativeOverflow : Refusal::PositiveOverflow;
}

std::int32_t WrappedTruncation(const Extended& x)
{
    if (NaNClass(x) || (x.signExponent & 0x7FFF) == 0x7FFF)
        return 0;
    // value = significand * 2^shift; bits at 2^32 and up do not reach the result.
    const int shift = (x.signExponent & 0x7FFF) - 16383 - 63;
    std::uint32_t magnitude = 0;
    if (shift >= 0 && shift < 32)
        magnitude = static_cast<std::uint32_t>(x.significand << shift);
    else if (shift < 0 && shift > -64)
        magnitude = static_cast<std::uint32_t>(x.significand >> -shift);
    return static_cast<std::int32_t>((x.signExponent & 0x8000) != 0 ? 0u - magnitude : magnitude);
}

template <class T> Expectation ExpectationOf(const CallOutcome& reference, const T& x, const Contract* contract)
{
    if ((reference.status & InvalidFlag) != 0)
        return Refusing(x, contract, RefusedBy::InvalidFlag, reference.value);
    if (reference.value != static_cast<std::int32_t>(reference.value))
        return Refusing(x, contract, RefusedBy::Beyond32Bits, reference.value);
    return {static_cast<std::int32_t>(reference.value)};
}

template <class T> Expectation ExpectationOf(std::uint32_t result, bool invalid, const T& x, const Contract* contract)
{
    if (invalid)
        return Refusing(x, contract, RefusedBy::VectorFile, 0);
    return {static_cast<std::int32_t>(result)};
}

#define TRUNC32_INSTANTIATE_EXPECTATIONS(T)                                                     \
    template Expectation ExpectationOf<T>(const CallOutcome&, const T&, const Contract*);       \
    template Expectation ExpectationOf<T>(std::uint32_t, bool, const T&, const Contract*);
TRUNC32_INSTANTIATE_EXPECTATIONS(Extended)
TRUNC32_INSTANTIATE_EXPECTATIONS(double)
TRUNC32_INSTANTIATE_EXPECTATIONS(float)
#undef TRUNC32_INSTANTIATE_EXPECTATIONS

std::string ContractValueText(std::int32_t value, const Contract& contract)
{
    return PromiseText({PromiseRule::Value, value}) + " (contract " + contract.name + ")";
}

std::string ExpectedText(const Expectation& expected)
{
    if (expected.value)
        return std::to_string(*expected.value);
    if (expected.rule == PromiseRule::Value || expected.rule == PromiseRule::Wrap)
        return ContractValueText(expected.promised, *expected.contract);
    switch (expected.refusedBy) {
    case RefusedBy::InvalidFlag: return "refused (invalid operation)";
    case RefusedBy::Beyond32Bits: return "refused (beyond 32 bits: " + std::to_string(expected.reference) + ")";
    case RefusedBy::VectorFile: break;
    }
    return "refused (invalid)";
}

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

std::string RaisedText(const std::string& message) { return "raised \"" + message + "\""; }

Verdict Judge(const Expectation& expected, const CallOutcome& got, std::uint16_t word)
{
    if (got.controlWord != word || StackDepth(got.status) != 0)
        return Verdict::Disagrees;
    if (!expected.value) {
        switch (expected.rule) {
        case PromiseRule::Raise: return Refused(got) ? Verdict::BothRefused : Verdict::Disagrees;
        case PromiseRule::Any: return Verdict::AsContracted;
        case PromiseRule::Value:
        case PromiseRule::Wrap: break;
        }
        return !Refused(got) && static_cast<std::int32_t>(got.value) == expected.promised ? Verdict::AsContracted : Verdict::Disagrees;
    }
    if (Refused(got))
        return *expected.value == Minimum32 && got.noted != 0 ? Verdict::RefusalByDesign : Verdict::Disagrees;
    return static_cast<std::int32_t>(got.value) == *expected.value ? Verdict::Agrees : Verdict::Disagrees;
}

Verdict JudgeRaised(const Expectation& expected, bool crashed)
{
    if (expected.value || crashed)
        return Verdict::Disagrees;
    switch (expected.rule) {
    case PromiseRule::Raise: return Verdict::BothRefused;
    case PromiseRule::Any: return Verdict::AsContracted;
    case PromiseRule::Value:
    case PromiseRule::Wrap: break;
    }
    return Verdict::Disagrees;
}

} // namespace trunc32
