#pragma once

#include <QScopeGuard>

#include <bit>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include "candidates/CallFrame.h"
#include "candidates/Contract.h"
#include "candidates/InputTypes.h"
#include "candidates/Invokers.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/RtlTrunc.h"
#include "fpcontrol/Selections.h"
#include "fpcontrol/StackDepth.h"
#include "fpcontrol/X87Arithmetic.h"
#include "validation/Diagnosis.h"
#include "validation/Judgement.h"
#include "validation/suite/Pause.h"
#include "validation/suite/ValidationConstants.h"
#include "validation/suite/ValidationSweeps.h"

namespace trunc32 {

// The five kinds of check, written once for the three input types. Compiled code here only moves
// bits and calls: the sweeps run in their assembly leaves, a probe's value is made by an x87
// helper, and every other conversion is the candidate's through its invoker.

// How a candidate's result is held against the reference's 64-bit one.
enum class Agreement { Whole64Bits, Low32Bits };

// What one candidate's suite went through: the values it handed the candidate, the checks that
// ended early because their value no longer advanced, and the failure if there was one.
struct SuiteRecord {
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();   // made as the suite starts
    std::uint64_t valuesChecked = 0;
    std::vector<std::string> notes;
    std::optional<Diagnosis> failure;
};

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
    // Where the checks note what they went through and why they failed; none keeps nothing.
    SuiteRecord* record = nullptr;
    // The cells that hold the routines under test, read afresh at every call and every step.
    RoutineCells cells = {};
    // What the routine in a type's cell gives where the reference refuses, asked at each check
    // that meets such an input; none: raise.
    std::function<Contract(InputType)> contract = {};
};

// The contract of the routine under test of the type.
inline Contract ContractIn(const CheckContext& context, InputType type)
{
    return context.contract ? context.contract(type) : RaiseContract();
}

// Whether a result agrees with the reference's 64 bits, as the agreement compares them.
template <Agreement agreement> bool Agrees(std::int32_t result, std::int64_t reference)
{
    if constexpr (agreement == Agreement::Whole64Bits)
        return result == reference;
    else
        return static_cast<std::uint32_t>(result) == static_cast<std::uint32_t>(reference);
}

// What the reference gives the value, as the agreement compares it.
template <Agreement agreement> std::string ReferenceText(std::int64_t reference)
{
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(reference));
    if (agreement == Agreement::Whole64Bits || low == reference)
        return std::to_string(reference);
    return std::to_string(low) + " (the low 32 bits of " + std::to_string(reference) + ")";
}

// A failure at value, noted in the context's record.
template <class T> void NoteFailure(const CheckContext& context, const T& value, std::string expected, std::string got,
    std::optional<std::uint64_t> passedBefore = std::nullopt, std::optional<std::string> byDesign = std::nullopt)
{
    if (!context.record)
        return;
    context.record->failure = Diagnosis{{}, context.selected(), InputTypeRow<T>::Type, BitsText(value), DecimalText(value),
        std::move(expected), std::move(got), passedBefore, std::move(byDesign), ContractIn(context, InputTypeRow<T>::Type).name};
}

// What a call again on the value says of the first call's outcome: nothing when it shows again.
template <Agreement agreement, class T> std::string Reproduced(const CheckContext& context, const T& value, bool raised)
{
    try {
        const std::int32_t again = Invoke(*context.cells.Of<T>(), value);
        if (!raised && !Agrees<agreement>(again, RtlTrunc(value)))
            return {};
    } catch (...) {
        if (raised)
            return {};
    }
    return ", not reproduced when called again";
}

// One value of a sweep, the reference first, then the candidate through its cell, read afresh:
// agrees, or its failure is noted with what this call gave (an error the candidate raises goes
// on to the command, noted first).
template <Agreement agreement, class T> bool SweepValueAgrees(const CheckContext& context, const T& value, std::uint64_t& passed)
{
    const std::int64_t reference = RtlTrunc(value);
    std::int32_t result;
    try {
        result = Invoke(*context.cells.Of<T>(), value);
    } catch (...) {
        NoteFailure(context, value, ReferenceText<agreement>(reference), ErrorText(std::current_exception()), passed);
        throw;
    }
    const bool agrees = Agrees<agreement>(result, reference);
    if (agrees)
        ++passed;
    else
        NoteFailure(context, value, ReferenceText<agreement>(reference), std::to_string(result), passed);
    return agrees;
}

// x below the bound, compared exactly (a Single sweep's bound is held at 80 bits).
template <class T> bool Below(const T& x, const T& bound) { return X87<T>::Less(&x, &bound); }
inline bool Below(const float& x, const Extended& bound)
{
    const Extended wide = ExtendedFromSingle(x);
    return X87<Extended>::Less(&wide, &bound);
}

inline bool SameBits(const Extended& a, const Extended& b) { return a == b; }
inline bool SameBits(const double& a, const double& b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
inline bool SameBits(const float& a, const float& b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The sweep again in compiled code, value by value, to find the call that left MXCSR or the x87
// registers changed, which the leaf reads only at its end: from start, while x lies below the bound, compare at x,
// then at -x, then move x on by advance (next := f(x) by the x87 helpers, as the leaf does).
template <Agreement agreement, class T, class Bound, class Advance>
bool DiagnosingSweep(const CheckContext& context, const T& start, const Bound& bound, Advance advance)
{
    T x = start;
    std::uint64_t passed = 0;
    const auto counted = qScopeGuard([&] {
        if (context.record)
            context.record->valuesChecked += passed;
    });
    while (Below(x, bound)) {
        if (!SweepValueAgrees<agreement>(context, x, passed))
            return false;
        T minusX;
        X87<T>::Negate(&minusX, &x);
        if (!SweepValueAgrees<agreement>(context, minusX, passed))
            return false;
        T next;
        advance(&next, &x);
        if (SameBits(next, x))
            break;
        x = next;
    }
    return true;
}

// Whether MXCSR's control bits are as they were and the x87 stack is empty; if not, both are
// put back (MXCSR as mxcsr was, a fresh unit under the word in force).
inline bool SweepLeftStateKept(std::uint32_t mxcsr)
{
    const bool kept = RunStateKept(mxcsr);
    if (!kept) {
        _mm_setcsr(mxcsr);
        Reinit8087();
    }
    return kept;
}

// The batch's entry a sweep ended on, noted as the failure: the value, the reference's result and
// what the candidate gave on that first call (or the error it raised), and whether a call again
// shows it.
template <Agreement agreement, class T>
void NoteBatchFailure(const CheckContext& context, const SweepBatch& batch, std::uint64_t agreed, const std::exception_ptr& raised)
{
    const SweepEntry& entry = batch.entries[agreed % SweepBatchEntries];
    T value;
    std::memcpy(static_cast<void*>(&value), entry.value, sizeof(T) == sizeof(Extended) ? 10 : sizeof(T));
    const std::string got = raised ? ErrorText(raised) : std::to_string(entry.got);
    NoteFailure(context, value, ReferenceText<agreement>(entry.reference), got + Reproduced<agreement>(context, value, raised != nullptr), agreed);
    context.record->valuesChecked += agreed;
}

// Runs a sweep leaf. A sweep that disagreed or raised is diagnosed from its batch, by what that
// call gave; one that left MXCSR or the x87 registers changed runs again value by value into the
// record to find the call that changed them. A sweep that ended because x stopped moving says so
// in the record's notes.
template <Agreement agreement, class T, class Leaf, class Diagnose>
bool RunSweep(const CheckContext& context, T x, Leaf leaf, Diagnose diagnose)
{
    std::uint64_t agreed = 0;
    SweepEnd end;
    const std::uint32_t mxcsr = _mm_getcsr();
    const auto batch = std::make_unique<SweepBatch>();
    try {
        end = leaf(&x, &agreed, batch.get());
    } catch (...) {
        if (context.record)
            NoteBatchFailure<agreement, T>(context, *batch, agreed, std::current_exception());
        throw;
    }
    if (end != SweepDisagreed && !SweepLeftStateKept(mxcsr)) {
        // A call left MXCSR's control bits or an x87 register changed: found again call by call.
        if (context.record) {
            diagnose();
            if (!context.record->failure)
                NoteFailure(context, x, "MXCSR and the x87 registers as the sweep found them",
                    "changed during the sweep, not reproduced when called again");
        }
        return false;
    }
    if (end == SweepDisagreed) {
        if (context.record)
            NoteBatchFailure<agreement, T>(context, *batch, agreed, nullptr);
        return false;
    }
    if (context.record) {
        context.record->valuesChecked += agreed;
        if (end == SweepStalled)
            context.record->notes.push_back("stopped under " + SettingName(context.selected()) + " after "
                + std::to_string(agreed) + " values: the next value rounds back to " + DecimalText(x));
    }
    return true;
}

// From start, while x lies below the bound: compare at x, then at -x (the reference first, then
// the candidate through its cell, read afresh), then move x on by factor (next := x * factor by
// the x87). A move that leaves x where it was ends the sweep as the bound would: under some
// settings the product or sum rounds back to x, and the sweep could never end.
template <Agreement agreement, class T, class Bound>
bool GrowthSweep(const CheckContext& context, const T& start, const T& factor, const Bound& bound)
{
    const auto advance = [&factor](T* next, const T* x) { X87<T>::Mul(next, x, &factor); };
    const auto diagnose = [&] { DiagnosingSweep<agreement>(context, start, bound, advance); };
    if constexpr (agreement == Agreement::Whole64Bits)
        return RunSweep<agreement>(context, start, [&](T* x, std::uint64_t* agreed, SweepBatch* batch) {
            return SweepLeaves<T>::Growth(x, &factor, &bound, context.cells.Of<T>(), agreed, batch);
        }, diagnose);
    else
        return RunSweep<agreement>(context, start, [&](T* x, std::uint64_t* agreed, SweepBatch* batch) {
            return SweepLeaves<T>::GrowthLow32(x, &factor, &bound, context.cells.Of<T>(), agreed, batch);
        }, diagnose);
}

// The same from 0, moved on by a single step (next := x + step), compared in all 64 bits.
template <class T, class Bound> bool StepSweep(const CheckContext& context, const float& step, const Bound& bound)
{
    const T zero{};
    const auto advance = [&step](T* next, const T* x) { X87<T>::AddSingle(next, x, &step); };
    return RunSweep<Agreement::Whole64Bits>(context, zero, [&](T* x, std::uint64_t* agreed, SweepBatch* batch) {
        return SweepLeaves<T>::Steps(x, &step, &bound, context.cells.Of<T>(), agreed, batch);
    }, [&] { DiagnosingSweep<Agreement::Whole64Bits>(context, zero, bound, advance); });
}

// Passes when the candidate gives what its contract says of the probe's value, as the one
// judgement of every mode says: under raise, a refusal (the integer-overflow error or a processor
// fault; a value it returns fails the probe); under a value or wrap, that value without raising;
// under any, whatever it returns or refuses. A crash, a broken frame or any other exception fails
// it. Where the value itself lies in range under the setting in force, every correct routine
// returns its truncation: only that answer fails by design.
template <class T> bool OverflowProbe(const CheckContext& context, const ProbeOperands<T>& operands)
{
    T value;
    operands.combine(&value, &operands.base, &operands.operand);
    if (context.record)
        ++context.record->valuesChecked;
    const Contract contract = ContractIn(context, InputTypeRow<T>::Type);
    const Expectation expected = OutOfRangeExpectation(value, &contract);
    const std::uint16_t word = Get8087CW();
    Observation got;
    try {
        got = Returned(Invoke(*context.cells.Of<T>(), value), word);
        context.showProbeResult(static_cast<std::int32_t>(got.outcome.value));
    } catch (...) {
        got = Raising(std::current_exception());
        if (got.raised == Raised::Fault || got.raised == Raised::IntegerOverflow)
            got.message = ErrorText(std::current_exception());
    }
    if (Judge(expected, got, word) != Verdict::Disagrees)
        return true;
    const std::int64_t reference = RtlTrunc(value);
    const bool inRange = reference >= INT32_MIN && reference <= INT32_MAX;
    const bool truncated = got.raised == Raised::Nothing && inRange && got.outcome.value == reference;
    NoteFailure(context, value, ExpectedText(expected), GotText(expected, got, word), std::nullopt,
        truncated ? std::optional<std::string>("the probe value is in range under this setting (it truncates to "
                      + std::to_string(reference) + "); every correct routine fails here")
                  : std::nullopt);
    return false;
}

// Whether the candidate leaves every bit of the control word as it found it, called with 1.0.
template <class T> bool KeepsControlWord(const CheckContext& context)
{
    const std::uint16_t before = Get8087CW();
    if (context.record)
        ++context.record->valuesChecked;
    try {
        Invoke(*context.cells.Of<T>(), CheckedType<T>::One);
    } catch (const CallFrameBroken& error) {
        NoteFailure(context, CheckedType<T>::One, "the control word left as it was", error.Message());
        return false;
    } catch (...) {
        NoteFailure(context, CheckedType<T>::One, "1, the control word left as it was", ErrorText(std::current_exception()));
        throw;
    }
    const std::uint16_t after = Get8087CW();
    if (after != before)
        NoteFailure(context, CheckedType<T>::One, "the control word left as it was", ControlWordChange(before, after));
    return after == before;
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
    return UnderEverySetting(context, OnFailure::SelectSavedItems, [&context] { return KeepsControlWord<T>(context); });
}

template <class T> bool AllSettingsSweep(const CheckContext& context)
{
    using Type = CheckedType<T>;
    return UnderEverySetting(context, OnFailure::StayAtFailingSetting,
        [&context] { return GrowthSweep<Agreement::Low32Bits>(context, Type::GrowthStart, Type::AllModesFactor, Type::Top); });
}

} // namespace trunc32
