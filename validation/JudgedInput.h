#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "candidates/Contract.h"
#include "candidates/InputTypes.h"
#include "validation/Judgement.h"

namespace trunc32 {

// One input through the reference and a routine on the calling thread, judged as the wide runs
// judge it: both called under word with the invalid exception masked, and a refusal where the
// contract says raise called again under word itself, where it must raise.
struct JudgedInput {
    Expectation expected;
    Verdict verdict = Verdict::Disagrees;
    std::string got;                     // what came back, as a diagnosis says it
    std::optional<std::uint16_t> flags;  // the exception flags the masked call raised; none: it raised an error
};

template <class T> JudgedInput JudgeInput(RoutineOf<T> routine, const T& x, const Contract& contract, std::uint16_t word);

// The flags as words ("invalid, inexact"), or "none".
std::string FlagsText(std::uint16_t status);

// "agrees", "both refused", "as contracted", "refused by design", "disagrees".
std::string VerdictText(Verdict verdict);

} // namespace trunc32
