#pragma once

#include <cstdint>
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
enum class RefusedBy : std::uint8_t { InvalidFlag, Beyond32Bits, VectorFile };

struct Expectation {
    std::optional<std::int32_t> value;            // none: the reference refuses the input
    RefusedBy refusedBy = RefusedBy::InvalidFlag;
    std::int64_t reference = 0;                   // its 64 bits, when beyond 32
    PromiseRule rule = PromiseRule::Raise;        // what the contract asks where it refuses
    std::int32_t promised = 0;                    // the value it asks for (Value, Wrap)
    const Contract* contract = nullptr;           // named by the texts; none: raise
};

// From the reference's masked outcome on x: its invalid flag, or a value beyond 32 bits, is a
// refusal, where the contract says what x should give.
template <class T> Expectation ExpectationOf(const CallOutcome& reference, const T& x, const Contract* contract);

// From a vector file's result and invalid flag for x.
template <class T> Expectation ExpectationOf(std::uint32_t result, bool invalid, const T& x, const Contract* contract);

// Agrees: the exact truncation in range. BothRefused: refused where the contract says raise.
// AsContracted: the contract's value (or anything, for any) where the reference refuses.
enum class Verdict { Agrees, BothRefused, AsContracted, RefusalByDesign, Disagrees };

// A candidate's masked outcome against the expectation, word being the one it was called under.
// A call that raised the x87 invalid flag, or whose refusal the SSE thrower noted, refused,
// whatever it returned (MXCSR's masked flags do not count). The thrower's refusal of -2^31 is the
// SSE pair's design.
Verdict Judge(const Expectation& expected, const CallOutcome& got, std::uint16_t word);

// A candidate that raised an error under the masked word: a refusal where the contract says raise
// (or any); a routine that crashed or hung is a disagreement always.
Verdict JudgeRaised(const Expectation& expected, bool crashed);
inline bool Crashed(const Exception& error) { return dynamic_cast<const RoutineCrashed*>(&error) != nullptr; }

// The expectation as a diagnosis says it: the integer, the refusal, or the contract's value
// ("0x80000000 (contract indefinite)").
std::string ExpectedText(const Expectation& expected);

// A masked outcome as a diagnosis says it.
std::string GotText(const CallOutcome& got, std::uint16_t word);

// An error a call raised, as a diagnosis says it.
std::string RaisedText(const std::string& message);
// The same, a crash or a hang said as its own message ("crashed: SIGSEGV at FILE+0x1a2").
inline std::string RaisedText(const std::string& message, bool crashed) { return crashed ? message : RaisedText(message); }

// The value a contract asks for, named with it.
std::string ContractValueText(std::int32_t value, const Contract& contract);

} // namespace trunc32
