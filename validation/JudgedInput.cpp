/*
 * Judges one input on the calling thread in up to two calls of the routine. JudgeInput first runs
 * the reference and the routine with the invalid exception masked, so that a refusal shows as a
 * flag or a note, and MaskedJudgement turns the result into a verdict and text. If both refused,
 * RaiseMissing calls the routine again under the caller's own word to see that it raises. The x87
 * word and MXCSR are thread state, so they are loaded before each stage and put back on every way
 * out.
 */
#include "validation/JudgedInput.h"

#include <QScopeGuard>

#include <array>
#include <optional>
#include <xmmintrin.h>

#include "candidates/CallFrame.h"
#include "candidates/IntegerOverflow.h"
#include "candidates/Invokers.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"

namespace trunc32 {

namespace {

// Bit 0 of the x87 control word; set, it masks the invalid exception: 0x1332 becomes 0x1333.
constexpr std::uint16_t InvalidMask = 0x0001;

// The masked call, judged; the state the unit is left in is the caller's to put back.
template <class T> JudgedInput MaskedJudgement(RoutineOf<T> routine, const T& x, const Expectation& expected, std::uint16_t maskedWord)
{
    JudgedInput judged;
    judged.expected = expected;
    Observation got;
    {
        const KeepCallFrameBreaks breaks;
        try {
            MaskedCall(&got.outcome, routine, x, RecordIntegerOverflows::Count());
        } catch (...) {
            // Memory running out is rethrown from here and leaves JudgeInput too, whose guard
            // still restores the words.
            got = Raising(std::current_exception());
        }
        // A broken frame can be noted although the call returned. Its outcome is then dropped,
        // while an error already raised keeps its own message.
        if (got.raised == Raised::Nothing && !breaks.Broken().empty())
            got = {{}, Raised::BrokenFrame, breaks.Broken()};
    }
    judged.verdict = Judge(expected, got, maskedWord);
    judged.got = GotText(expected, got, maskedWord);
    // The low six status bits are the exception flags; the mask drops the stack fault bit and TOP
    // above them.
    if (got.raised == Raised::Nothing)
        judged.flags = static_cast<std::uint16_t>(got.outcome.status & 0x3F);
    return judged;
}

// What a refusal gave under the unmasked word instead of raising a refusal; none: it raised one.
template <class T> std::optional<std::string> RaiseMissing(RoutineOf<T> routine, const T& x, const Expectation& expected, std::uint16_t word)
{
    Observation got;
    try {
        return std::to_string(Invoke(routine, x)) + ", raising nothing under the unmasked word";
    } catch (...) {
        got = Raising(std::current_exception());
    }
    // These two are the refusals; a crash, a broken frame or a foreign exception is reported as
    // what came back instead.
    if (got.raised == Raised::IntegerOverflow || got.raised == Raised::Fault)
        return std::nullopt;
    return GotText(expected, got, word);
}

} // namespace

template <class T> JudgedInput JudgeInput(RoutineOf<T> routine, const T& x, const Contract& contract, std::uint16_t word)
{
    const std::uint32_t mxcsr = _mm_getcsr();
    // Runs on return and on an exception alike, undoing whatever the routine did to either word.
    const auto back = qScopeGuard([&] { LoadThreadControl(word, mxcsr); });
    LoadThreadControl(static_cast<std::uint16_t>(word | InvalidMask), mxcsr);
    // Read back from the unit, because the judgement compares this word with the one found after
    // the call.
    const std::uint16_t maskedWord = Get8087CW();
    CallOutcome reference;
    MaskedReference(&reference, x);
    JudgedInput judged;
    {
        // Both objects end with this block, so the noting of overflows does not reach the second
        // call, which has to raise.
        const ThreadRecoveryWord recovery(maskedWord);
        const RecordIntegerOverflows noted;
        judged = MaskedJudgement<T>(routine, x, ExpectationOf(reference, x, &contract), maskedWord);
    }
    if (judged.verdict == Verdict::BothRefused) {
        // The masked call ran under another word and may have changed it; without this reload an
        // invalid operation would stay masked and raise nothing.
        LoadThreadControl(word, mxcsr);
        if (const std::optional<std::string> missing = RaiseMissing<T>(routine, x, judged.expected, word)) {
            // The flags stay those of the masked call; the verdict and text now tell of the second
            // one.
            judged.verdict = Verdict::Disagrees;
            judged.got = *missing;
        }
    }
    return judged;
}

template JudgedInput JudgeInput<Extended>(TTrunc32ExtendedFunction, const Extended&, const Contract&, std::uint16_t);
template JudgedInput JudgeInput<double>(TTrunc32DoubleFunction, const double&, const Contract&, std::uint16_t);
template JudgedInput JudgeInput<float>(TTrunc32SingleFunction, const float&, const Contract&, std::uint16_t);

std::string FlagsText(std::uint16_t status)
{
    // Indexed by bit number, so the order must follow the status word: 0x21 has bits 0 and 5 and
    // gives "invalid, inexact".
    static constexpr std::array<const char*, 6> Names{"invalid", "denormal", "zero divide", "overflow", "underflow", "inexact"};
    std::string text;
    for (std::size_t bit = 0; bit < Names.size(); ++bit)
        if ((status >> bit) & 1)
            text += (text.empty() ? "" : ", ") + std::string(Names[bit]);
    return text.empty() ? "none" : text;
}

std::string VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Agrees: return "agrees";
    case Verdict::BothRefused: return "both refused";
    case Verdict::AsContracted: return "as contracted";
    case Verdict::RefusalByDesign: return "refused by design (the SSE routines' -2^31)";
    // Leaves the switch for the final return, which also covers a value outside the enumeration.
    case Verdict::Disagrees: break;
    }
    return "disagrees";
}

} // namespace trunc32
