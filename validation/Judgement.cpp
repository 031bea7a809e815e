/*
 * Works out what an input should give and puts expectations and outcomes into words. The
 * ExpectationOf overloads and OutOfRangeExpectation sort an input into in range or refused; a
 * refusal goes through Refusing, which asks the contract, if there is one, what it promises for
 * that kind of input. Raising turns an exception into an Observation that the inline Judge in the
 * header can weigh. ExpectedText and GotText then describe the two sides, and GotText tests things
 * in the order Judge does, so that the text names what decided the verdict.
 */
#include "validation/Judgement.h"

#include <bit>
#include <cstdio>

#include <new>

#include "candidates/CallFrame.h"
#include "candidates/Trunc32Types.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/MaskedConversions.h"

namespace trunc32 {

namespace {

using judgement::InvalidFlag;
using judgement::Minimum32;
// The explicit integer bit of an extended's significand, set in every normal number.
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

// NaNs, pseudo-infinities and pseudo-NaNs, and unnormals: every encoding the x87 will not load as a number.
bool NaNClass(const Extended& x)
{
    const unsigned exponent = x.signExponent & 0x7FFF;
    // With the top exponent, the integer bit alone is infinity, which is left to be classed by its
    // sign.
    if (exponent == 0x7FFF)
        return x.significand != IntegerBit;
    // A zero exponent is excluded, so zeros, subnormals and pseudo-denormals count as numbers;
    // 0x401E with significand 0x4000000000000000 is an unnormal and does not.
    return exponent != 0 && (x.significand & IntegerBit) == 0;
}

// Without a contract the rule keeps its default, Raise. With one, the promised value is worked out
// from x for Wrap and copied from the contract otherwise.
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

// Meant for an input already known to be refused: it does not check the range, and 1.0 would come
// back as PositiveOverflow. Infinities go by their sign.
Refusal RefusalOf(const Extended& x)
{
    if (NaNClass(x))
        return Refusal::NotANumber;
    return (x.signExponent & 0x8000) != 0 ? Refusal::NegativeOverflow : Refusal::PositiveOverflow;
}

std::int32_t WrappedTruncation(const Extended& x)
{
    // Needed for unnormals above all: 0x401E with significand 0x4000000000000000 would otherwise
    // give 2^30.
    if (NaNClass(x) || (x.signExponent & 0x7FFF) == 0x7FFF)
        return 0;
    // value = significand * 2^shift; bits at 2^32 and up do not reach the result.
    const int shift = (x.signExponent & 0x7FFF) - 16383 - 63;
    // Stays 0 when the shift is 32 or more, where every bit weighs at least 2^32, and at -64 or
    // less, where the value is below 1 and the shift itself would be undefined.
    std::uint32_t magnitude = 0;
    if (shift >= 0 && shift < 32)
        magnitude = static_cast<std::uint32_t>(x.significand << shift);
    else if (shift < 0 && shift > -64)
        magnitude = static_cast<std::uint32_t>(x.significand >> -shift);
    // The sign is applied after the shift, so the fraction is cut toward zero, and in unsigned
    // arithmetic, which wraps without overflow. For -(2^31 + 1) the shift is -32, the magnitude
    // 0x80000001 and the result 0x7FFFFFFF.
    return static_cast<std::int32_t>((x.signExponent & 0x8000) != 0 ? 0u - magnitude : magnitude);
}

template <class T> Expectation ExpectationOf(const CallOutcome& reference, const T& x, const Contract* contract)
{
    // Tested before the value, which is no truncation once the flag is up.
    if ((reference.status & InvalidFlag) != 0)
        return Refusing(x, contract, RefusedBy::InvalidFlag, reference.value);
    // The value must survive the cut to 32 bits: 2147483648 comes back as -2147483648 and is
    // refused, while -2147483648 is unchanged and in range.
    if (reference.value != static_cast<std::int32_t>(reference.value))
        return Refusing(x, contract, RefusedBy::Beyond32Bits, reference.value);
    return InRange(static_cast<std::int32_t>(reference.value), contract);
}

template <class T> Expectation ExpectationOf(std::uint32_t result, bool invalid, const T& x, const Contract* contract)
{
    // The result is ignored when the flag is set. Otherwise its bits are read as signed:
    // 0xFFFFFFFF is -1.
    if (invalid)
        return Refusing(x, contract, RefusedBy::VectorFile, 0);
    return InRange(static_cast<std::int32_t>(result), contract);
}

template <class T> Expectation OutOfRangeExpectation(const T& x, const Contract* contract)
{
    // No reference ran, so its value is given as 0; the text for OutOfRange does not print it.
    return Refusing(x, contract, RefusedBy::OutOfRange, 0);
}

// The bodies are visible in this file alone, so each input type needs all three instantiated here.
#define TRUNC32_INSTANTIATE_EXPECTATIONS(T)                                                     \
    template Expectation ExpectationOf<T>(const CallOutcome&, const T&, const Contract*);       \
    template Expectation ExpectationOf<T>(std::uint32_t, bool, const T&, const Contract*);      \
    template Expectation OutOfRangeExpectation<T>(const T&, const Contract*);
TRUNC32_INSTANTIATE_EXPECTATIONS(Extended)
TRUNC32_INSTANTIATE_EXPECTATIONS(double)
TRUNC32_INSTANTIATE_EXPECTATIONS(float)
#undef TRUNC32_INSTANTIATE_EXPECTATIONS

std::string ContractValueText(std::int32_t value, const Contract& contract)
{
    // Passed as a plain Value even for Wrap, so the text shows the number worked out for this
    // input.
    return PromiseText({PromiseRule::Value, value}) + " (contract " + contract.name + ")";
}

std::string ExpectedText(const Expectation& expected)
{
    if (expected.value)
        return std::to_string(*expected.value);
    // The contract can be dereferenced here and for Any below: Refusing sets a rule other than
    // Raise only when it has one.
    if (expected.rule == PromiseRule::Value || expected.rule == PromiseRule::Wrap)
        return ContractValueText(expected.promised, *expected.contract);
    if (expected.rule == PromiseRule::Any)
        return "a value or a refusal (contract " + expected.contract->name + ")";
    // What remains is Raise, where the text gives the reference's reason: 2^31 reads "refused
    // (beyond 32 bits: 2147483648)".
    switch (expected.refusedBy) {
    case RefusedBy::InvalidFlag: return "refused (invalid operation)";
    case RefusedBy::Beyond32Bits: return "refused (beyond 32 bits: " + std::to_string(expected.reference) + ")";
    case RefusedBy::OutOfRange: return "a refusal (the value is out of range)";
    case RefusedBy::VectorFile: break;
    }
    return "refused (invalid)";
}

Observation Raising(const std::exception_ptr& error)
{
    try {
        // The pointer must hold an exception. The first handler that matches wins, so the specific
        // types have to stand ahead of the general Exception.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CallFrameBroken& raised) {
        return {{}, Raised::BrokenFrame, raised.Message()};
    } catch (const RoutineCrashed& raised) {
        return {{}, Raised::Crash, raised.Message()};
    } catch (const EProcessorFault& raised) {
        return {{}, Raised::Fault, raised.Message()};
    } catch (const Exception& raised) {
        // Told apart by its text alone. An Exception with another message leaves the try block and
        // ends as Foreign, like anything caught by the last handler.
        if (raised.Message() == IntegerOverflowMessage)
            return {{}, Raised::IntegerOverflow, raised.Message()};
    } catch (...) {
    }
    // Thrown through the invoker by the routine itself, past the leaf that armed its checkpoint.
    EndRoutineCall();
    return {{}, Raised::Foreign, ErrorText(error)};
}

std::string GotText(const Expectation& expected, const Observation& got, std::uint16_t word)
{
    // Only a call that returned goes on to the outcome below; for the others the outcome is empty
    // and the message says it all.
    switch (got.raised) {
    case Raised::Nothing: break;
    case Raised::Crash:
    case Raised::BrokenFrame: return got.message;
    case Raised::Foreign: return "threw \"" + got.message + "\", an exception that is no refusal";
    case Raised::IntegerOverflow:
    case Raised::Fault: return "raised \"" + got.message + "\"";
    }
    const CallOutcome& outcome = got.outcome;
    if (outcome.controlWord != word)
        return ControlWordChange(word, outcome.controlWord);
    // A balanced call leaves TOP at 0, depth 0; TOP at 7 means one register was left filled.
    if (judgement::StackDepth(outcome.status) != 0)
        return "x87 stack depth " + std::to_string(judgement::StackDepth(outcome.status));
    // Comes before the invalid flag, so a refusal noted by the thrower is named as such even when
    // the flag is up too.
    if (outcome.noted != 0) {
        const std::string refused = std::string("refused (") + IntegerOverflowMessage + ")";
        // The added reason is for an in-range -2^31 whose contract does not allow the refusal;
        // having no contract counts as not allowing it.
        if (expected.value && *expected.value == Minimum32 && !(expected.contract && expected.contract->refusesMinimum))
            return refused + ", which -2147483648 is not: its contract does not say " + std::string(MinimumRefusalSuffix);
        return refused;
    }
    if ((outcome.status & InvalidFlag) != 0)
        return "refused (invalid operation), returning " + std::to_string(static_cast<std::int32_t>(outcome.value));
    // Cut to 32 bits, as Judge compares it.
    return std::to_string(static_cast<std::int32_t>(outcome.value));
}

} // namespace trunc32
