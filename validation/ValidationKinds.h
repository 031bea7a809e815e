#pragma once

#include <cstdint>
#include <functional>

#include "ControlWord.h"
#include "InputTypes.h"
#include "Invokers.h"
#include "Pause.h"
#include "Selections.h"
#include "ValidationConstants.h"
#include "ValidationSweeps.h"

// The five kinds of check, written once for the three input types. Compiled code here only moves
// bits and calls: the sweeps run in their assembly leaves, a probe's value is made by an x87
// helper, and every other conversion is the candidate's through its invoker.

// How a candidate's result is held against the reference's 64-bit one.
enum class Agreement { Whole64Bits, Low32Bits };

// From start, while x lies below the bound: compare at x, then at -x (the reference first, then
// the candidate through its slot, read afresh), then move x on by factor (next := x * factor by
// the x87). A move that leaves x where it was ends the sweep as the bound would: under some
// settings the product or sum rounds back to x, and the sweep could never end.
template <Agreement agreement, class T, class Bound>
bool GrowthSweep(const T& start, const T& factor, const Bound& bound)
{
    T x = start;
    if constexpr (agreement == Agreement::Whole64Bits)
        return SweepLeaves<T>::Growth(&x, &factor, &bound, InputTypeRow<T>::Slot);
    else
        return SweepLeaves<T>::GrowthLow32(&x, &factor, &bound, InputTypeRow<T>::Slot);
}

// The same from 0, moved on by a single step (next := x + step), compared in all 64 bits.
template <class T, class Bound> bool StepSweep(const float& step, const Bound& bound)
{
    T x{};
    return SweepLeaves<T>::Steps(&x, &step, &bound, InputTypeRow<T>::Slot);
}

// What the checks need of the front end that runs them.
struct CheckContext {
    // The precision and rounding items selected now.
    std::function<Setting()> selected;
    // Selects the precision item, then the rounding item, as a user's clicks would.
    std::function<void(const Setting&)> select;
    // Paints the front end at once.
    std::function<void()> repaint;
    // Shows the value a probe's candidate returned (the window's result field).
    std::function<void(std::int32_t)> showProbeResult;
};

// Passes when the candidate refuses the probe's value by raising, whatever it raises; a value it
// returns is shown as the probe's result and fails the probe.
template <class T> bool OverflowProbe(const CheckContext& context, const ProbeOperands<T>& operands)
{
    T value;
    operands.combine(&value, &operands.base, &operands.operand);
    try {
        const std::int32_t result = Invoke(ActiveCandidate<T>(), value);
        context.showProbeResult(result);
        return false;
    } catch (...) {
        return true;
    }
}

// Whether the candidate leaves every bit of the control word as it found it, called with 1.0.
template <class T> bool KeepsControlWord()
{
    const std::uint16_t before = Get8087CW();
    Invoke(ActiveCandidate<T>(), CheckedType<T>::One);
    return Get8087CW() == before;
}

// What a check that steps through the settings does with the user's selection when its test fails.
enum class OnFailure { SelectSavedItems, StayAtFailingSetting };

// Runs test under each of the twelve settings, selected as a user's clicks would, each after the
// pause and a repaint. The saved items are selected again when every test passed, and on a failure
// if asked; an exception leaves the selection where it found it.
template <class Test> bool UnderEverySetting(const CheckContext& context, OnFailure onFailure, Test test)
{
    const Setting saved = context.selected();
    for (const Setting& setting : TwelveSettings) {
        context.select(setting);
        PauseBeforeSetting();
        context.repaint();
        if (!test()) {
            if (onFailure == OnFailure::SelectSavedItems)
                context.select(saved);
            return false;
        }
    }
    context.select(saved);
    return true;
}

template <class T> bool ControlWordCheck(const CheckContext& context)
{
    return UnderEverySetting(context, OnFailure::SelectSavedItems, [] { return KeepsControlWord<T>(); });
}

template <class T> bool AllSettingsSweep(const CheckContext& context)
{
    using Type = CheckedType<T>;
    return UnderEverySetting(context, OnFailure::StayAtFailingSetting,
        [] { return GrowthSweep<Agreement::Low32Bits>(Type::GrowthStart, Type::AllModesFactor, Type::Top); });
}
