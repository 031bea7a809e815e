#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fpcontrol/Extended.h"
#include "validation/Diagnosis.h"
#include "validation/MaskedCalls.h"

namespace trunc32 {

// What an input should give, and whether a masked call gave it.

struct Expectation {
    std::optional<std::int32_t> value;   // none: the input must be refused
    std::string refusal;                 // why, when it must
};

// From the reference's masked outcome: its invalid flag, or a value beyond 32 bits, is a refusal.
Expectation ExpectationOf(const CallOutcome& reference);

// From a vector file's result and invalid flag.
Expectation ExpectationOf(std::uint32_t result, bool invalid);

enum class Verdict { Agrees, BothRefused, RefusalByDesign, Disagrees };

struct Judged {
    Verdict verdict;
    std::string expected;
    std::string got;
};

// A candidate's masked outcome against the expectation, word being the one it was called under.
// A call that raised the invalid flag, or whose refusal the SSE thrower noted, refused, whatever
// it returned. The thrower's refusal of -2^31 is the SSE pair's design.
Judged Judge(const Expectation& expected, const CallOutcome& got, std::uint16_t word);

// A candidate that raised an error under the masked word: a refusal, if one was due.
Judged JudgeRaised(const Expectation& expected, const std::string& message);

// A candidate that broke the calling convention (the message says how): a disagreement always.
Judged JudgeBroken(const Expectation& expected, const std::string& message);

// The expectation as a diagnosis says it.
std::string ExpectedText(const Expectation& expected);

} // namespace trunc32
