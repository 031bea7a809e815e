/*
 * Judges the candidate in the type's cell on each special value in turn through JudgeInput and
 * stops at the first disagreement. The control word and the contract are read once, before the
 * loop, so all values are judged under the same ones.
 */
#include "validation/suite/InputClassCheck.h"

#include "validation/JudgedInput.h"
#include "validation/InputClasses.h"

namespace trunc32 {

template <class T> bool SpecialValuesCheck(const CheckContext& context)
{
    const std::uint16_t word = Default8087CW;
    const Contract contract = ContractIn(context, InputTypeRow<T>::Type);
    for (const SpecialValue<T>& special : SpecialValues<T>()) {
        if (context.record)
            ++context.record->valuesChecked;
        const JudgedInput judged = JudgeInput<T>(*context.cells.Of<T>(), special.value, contract, word);
        if (judged.verdict == Verdict::Disagrees) {
            NoteFailure(context, special.value, ExpectedText(judged.expected), judged.got);
            // Replaces the diagnosis's input by the name of the special value, so it must follow
            // NoteFailure.
            if (context.record && context.record->failure)
                context.record->failure->input = std::string(special.name);
            return false;
        }
    }
    return true;
}

template bool SpecialValuesCheck<Extended>(const CheckContext&);
template bool SpecialValuesCheck<double>(const CheckContext&);
template bool SpecialValuesCheck<float>(const CheckContext&);

} // namespace trunc32
