/*
 * Calls the candidate on each special value with the invalid-operation exception masked and judges
 * the outcome against a masked reference call and the contract. A value that both refuse is called
 * again under the starting word, where it has to raise. The first failure is noted under the
 * value's name and ends the check. The control word and MXCSR are thread state shared by all these
 * calls, so the order in which they are loaded matters.
 */
#include "validation/suite/SpecialValuesCheck.h"

#include <QScopeGuard>

#include "candidates/IntegerOverflow.h"
#include "fpcontrol/FaultRecovery.h"
#include "validation/SpecialValues.h"

namespace trunc32 {

namespace {

// Bit 0 of the x87 control word; set, it masks the invalid-operation exception.
constexpr std::uint16_t InvalidMask = 0x0001;

// The masked call's verdict, with what came back as a diagnosis says it.
struct Judged {
    Verdict verdict;
    std::string got;
};

// The outcome is judged in one of three ways: a broken call frame disagrees whatever the result
// was, an exception goes to JudgeRaised, and a normal return goes to Judge. After a normal return
// the text stays empty unless the verdict is Disagrees.
template <class T> Judged JudgedCall(RoutineOf<T> routine, const T& x, const Expectation& expected, std::uint16_t maskedWord)
{
    CallOutcome got;
    try {
        const KeepCallFrameBreaks breaks;
        MaskedCall(&got, routine, x, RecordIntegerOverflows::Count());
        if (!breaks.Broken().empty())
            return {Verdict::Disagrees, breaks.Broken()};
    } catch (const Exception& error) {
        const bool crashed = Crashed(error);
        return {JudgeRaised(expected, crashed), RaisedText(error.Message(), crashed)};
    }
    const Verdict verdict = Judge(expected, got, maskedWord);
    return {verdict, verdict == Verdict::Disagrees ? GotText(got, maskedWord) : std::string()};
}

// A refusal under the masked word must be a raise under the word in force, as the window sees it.
template <class T> std::optional<std::string> RaiseMissing(RoutineOf<T> routine, const T& x)
{
    try {
        return std::to_string(Invoke(routine, x)) + ", raising nothing under the unmasked word";
    } catch (const CallFrameBroken& error) {
        // A broken call frame or a crash is not the raise that is wanted, so both are caught ahead
        // of the general handler and returned as failures. An empty optional means that the
        // routine raised as it should.
        return error.Message();
    } catch (const RoutineCrashed& error) {
        return error.Message();
    } catch (const Exception&) {
        return std::nullopt;
    }
}

template <class T> void NoteSpecialFailure(const CheckContext& context, const SpecialValue<T>& special, const Expectation& expected,
    std::string got)
{
    NoteFailure(context, special.value, ExpectedText(expected), std::move(got));
    if (context.record && context.record->failure)
        context.record->failure->input = std::string(special.name);
}

} // namespace

template <class T> bool SpecialValuesCheck(const CheckContext& context)
{
    const std::uint16_t word = Default8087CW;
    const std::uint32_t mxcsr = _mm_getcsr();
    const Contract contract = ContractIn(context, InputTypeRow<T>::Type);
    // Only the mask bit is added, the rest of the word stays: 0x1332 becomes 0x1333.
    LoadThreadControl(static_cast<std::uint16_t>(word | InvalidMask), mxcsr);
    const std::uint16_t maskedWord = Get8087CW();
    // Runs on the early returns and on an exception too, so the caller gets its starting word and
    // MXCSR back.
    const auto back = qScopeGuard([&] { LoadThreadControl(word, mxcsr); });
    const RecordIntegerOverflows noted;
    for (const SpecialValue<T>& special : SpecialValues<T>()) {
        const RoutineOf<T> routine = *context.cells.Of<T>();
        CallOutcome reference;
        MaskedReference(&reference, special.value);
        const Expectation expected = ExpectationOf(reference, special.value, &contract);
        if (context.record)
            ++context.record->valuesChecked;
        Judged judged;
        {
            // The recovery word covers the masked call alone; the block ends it before the
            // unmasked call below.
            const ThreadRecoveryWord recovery(maskedWord);
            judged = JudgedCall<T>(routine, special.value, expected, maskedWord);
        }
        if (judged.verdict == Verdict::BothRefused) {
            const RecordIntegerOverflows throwing(false);
            LoadThreadControl(word, mxcsr);
            const std::optional<std::string> missing = RaiseMissing<T>(routine, special.value);
            // The masked word must be back before the next value, or its reference and its judged
            // call would run unmasked.
            LoadThreadControl(maskedWord, mxcsr);
            if (missing) {
                NoteSpecialFailure(context, special, expected, *missing);
                return false;
            }
        }
        if (judged.verdict == Verdict::Disagrees) {
            NoteSpecialFailure(context, special, expected, judged.got);
            return false;
        }
    }
    return true;
}

// The template's body is in this source file, so the three types are instantiated here for callers
// elsewhere to link.
template bool SpecialValuesCheck<Extended>(const CheckContext&);
template bool SpecialValuesCheck<double>(const CheckContext&);
template bool SpecialValuesCheck<float>(const CheckContext&);

} // namespace trunc32
