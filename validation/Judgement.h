#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "candidates/Contract.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/Extended.h"
#include "validation/Diagnosis.h"
#include "validation/MaskedCalls.h"

namespace trunc32 {

// What an input should give, and whether a masked call gave it. The verdict comes first and costs
// no text; the texts are made only for a disagreement.

// Which of a contract's three outcomes an input the reference refuses asks for: a NaN or an
// encoding the x87 refuses by its bits, anything else by its sign.
Refusal RefusalOf(const Extended& x);
inline Refusal RefusalOf(double x) { return RefusalOf(ExtendedFromDouble(x)); }
inline Refusal RefusalOf(float x) { return RefusalOf(ExtendedFromSingle(x)); }

// The truncation modulo 2^32, from the bits alone; 0 for NaNs, infinities and refused encodings.
std::int32_t WrappedTruncation(const Extended& x);
inline std::int32_t WrappedTruncation(double x) { return WrappedTruncation(ExtendedFromDouble(x)); }
inline std::int32_t WrappedTruncation(float x) { return WrappedTruncation(ExtendedFromSingle(x)); }

// Why the reference refused.
enum class RefusedBy : std::uint8_t { InvalidFlag, Beyond32Bits, VectorFile, OutOfRange };

struct Expectation {
    std::optional<std::int32_t> value;            // none: the reference refuses the input
    RefusedBy refusedBy = RefusedBy::InvalidFlag;
    std::int64_t reference = 0;                   // its 64 bits, when beyond 32
    PromiseRule rule = PromiseRule::Raise;        // what the contract asks where it refuses
    std::int32_t promised = 0;                    // the value it asks for (Value, Wrap)
    const Contract* contract = nullptr;           // named by the texts; none: raise
};

// An input in range: its truncation.
inline Expectation InRange(std::int32_t value, const Contract* contract) { return {value, {}, 0, {}, 0, contract}; }

// From the reference's masked outcome on x: its invalid flag, or a value beyond 32 bits, is a
// refusal, where the contract says what x should give.
template <class T> Expectation ExpectationOf(const CallOutcome& reference, const T& x, const Contract* contract);

// From a vector file's result and invalid flag for x.
template <class T> Expectation ExpectationOf(std::uint32_t result, bool invalid, const T& x, const Contract* contract);

// For an x out of range by its making (the suite's overflow probes).
template <class T> Expectation OutOfRangeExpectation(const T& x, const Contract* contract);

// What a call raised instead of returning. A refusal is the tool's integer-overflow error or a
// processor fault; anything else a routine throws is no refusal under any contract.
enum class Raised : std::uint8_t { Nothing, IntegerOverflow, Fault, Crash, BrokenFrame, Foreign };

// What one call of a candidate did, raw: its masked outcome (the result, the status and control
// words, the thrower's refusals noted), or what it raised, with the text.
struct Observation {
    CallOutcome outcome{};
    Raised raised = Raised::Nothing;
    std::string message{};
};

// A returned call, as the suite's unmasked calls see it: the result alone, under word.
inline Observation Returned(std::int32_t result, std::uint16_t word) { return {{result, 0, word, 0}}; }

// An exception out of a call. Memory running out is no verdict on the candidate and goes on; a
// foreign exception's call is marked over, as a fault's recovery does.
Observation Raising(const std::exception_ptr& error);

// Agrees: the exact truncation in range. BothRefused: refused where the contract says raise.
// AsContracted: the contract's value (or anything, for any) where the reference refuses.
// RefusalByDesign: -2^31 refused through the integer-overflow error, by a contract that allows it.
enum class Verdict { Agrees, BothRefused, AsContracted, RefusalByDesign, Disagrees };

// The one judgement of every mode: a call against what its input promises, word being the one it
// was called under. A call that raised the x87 invalid flag, or whose refusal the thrower noted,
// or that raised a refusal, refused, whatever it returned (MXCSR's masked flags do not count). A
// crash, a broken frame, a changed word or stack, or a foreign exception never keeps a promise.
inline Verdict Judge(const Expectation& expected, const Observation& got, std::uint16_t word);

// The judgement of a call that may have found the invalid flag up from a call before it: its
// status word cannot tell whether it raised the flag, so the call is judged by the rest, its value
// first, and keeps its promise if it keeps it with the flag raised or without.
inline Verdict JudgeByValue(const Expectation& expected, const Observation& got, std::uint16_t word);

// The expectation as a diagnosis says it: the integer, the refusal, or the contract's value
// ("0x80000000 (contract indefinite)").
std::string ExpectedText(const Expectation& expected);

// What a call gave, as a diagnosis says it: the value, the refusal (and why a refusal of the
// in-range -2^31 is none of the contract's), the change of word or stack, or what it raised (a
// crash, a hang or a broken frame as its own message, "crashed: SIGSEGV at FILE+0x1a2").
std::string GotText(const Expectation& expected, const Observation& got, std::uint16_t word);

// The value a contract asks for, named with it.
std::string ContractValueText(std::int32_t value, const Contract& contract);

// ---- The judgement's rule, inline: the walk hands it every call on the refused kind.

namespace judgement {

constexpr std::uint16_t InvalidFlag = 0x0001;
constexpr std::int32_t Minimum32 = static_cast<std::int32_t>(0x80000000u);

// Depth from the TOP field: empty after a balanced call, TOP counts down as registers fill.
constexpr int StackDepth(std::uint16_t status) { return (8 - ((status >> 11) & 7)) & 7; }

// A refusal by the integer-overflow error: noted by the thrower under the masked word, or raised.
inline bool ByOverflowError(const Observation& got)
{
    return got.raised == Raised::IntegerOverflow || (got.raised == Raised::Nothing && got.outcome.noted != 0);
}

inline bool Refused(const Observation& got)
{
    return got.raised == Raised::Fault || ByOverflowError(got) || (got.raised == Raised::Nothing && (got.outcome.status & InvalidFlag) != 0);
}

// -2^31 refused where the contract lets the integer-overflow error refuse it.
inline bool MinimumRefusedByDesign(const Expectation& expected, const Observation& got)
{
    return *expected.value == Minimum32 && ByOverflowError(got) && expected.contract && expected.contract->refusesMinimum;
}

} // namespace judgement

inline Verdict Judge(const Expectation& expected, const Observation& got, std::uint16_t word)
{
    switch (got.raised) {
    case Raised::Nothing:
        if (got.outcome.controlWord != word || judgement::StackDepth(got.outcome.status) != 0)
            return Verdict::Disagrees;
        break;
    case Raised::IntegerOverflow:
    case Raised::Fault: break;
    case Raised::Crash:
    case Raised::BrokenFrame:
    case Raised::Foreign: return Verdict::Disagrees;
    }
    const bool refused = judgement::Refused(got);
    if (!expected.value) {
        switch (expected.rule) {
        case PromiseRule::Raise: return refused ? Verdict::BothRefused : Verdict::Disagrees;
        case PromiseRule::Any: return Verdict::AsContracted;
        case PromiseRule::Value:
        case PromiseRule::Wrap: break;
        }
        return !refused && static_cast<std::int32_t>(got.outcome.value) == expected.promised ? Verdict::AsContracted : Verdict::Disagrees;
    }
    if (refused)
        return judgement::MinimumRefusedByDesign(expected, got) ? Verdict::RefusalByDesign : Verdict::Disagrees;
    return static_cast<std::int32_t>(got.outcome.value) == *expected.value ? Verdict::Agrees : Verdict::Disagrees;
}

inline Verdict JudgeByValue(const Expectation& expected, const Observation& got, std::uint16_t word)
{
    if (got.raised != Raised::Nothing)
        return Judge(expected, got, word);
    Observation either{got.outcome};
    either.outcome.status &= static_cast<std::uint16_t>(~judgement::InvalidFlag);
    if (const Verdict clear = Judge(expected, either, word); clear != Verdict::Disagrees)
        return clear;
    either.outcome.status |= judgement::InvalidFlag;
    return Judge(expected, either, word);
}

} // namespace trunc32
