/*
 * Pairs deliberately wrong truncation routines with the outcome that validating them must produce.
 * Each row holds a starting state (the routine to plant, its type and the selected setting) and
 * the expected end state: checks reached, setting left selected, result text and failure note. The
 * checks reached are cut from the front of an ordered list for the type, so the last name kept is
 * the check that rejects. Plants write to shared function variables, so their effect lasts until
 * something assigns those variables again.
 */
#pragma once

#include <QStringList>

#include <functional>
#include <ostream>

#include "candidates/ActiveCandidates.h"
#include "candidates/InputTypes.h"
#include "tests/validation/PlantedRoutines.h"
#include "tests/validation/SelectedSetting.h"

namespace trunc32 {

// A faulty routine of the tests' own, and the one check of its suite that must reject it. The
// window's tests run the same table through its handlers.
struct PlantedCase {
    const char* name;
    // Assigns the function variable belonging to the row's type and does not put back the routine
    // it replaces.
    std::function<void()> plant;
    InputType type;              // whose Validate command runs
    const char* candidateName;   // the entry the window shows selected
    SelectedSetting setting;     // selected before the command
    QStringList checksReached;   // up to and including the one that rejects it
    // Differs from setting when the rejecting check changes modes itself: RoundsByControlWord
    // starts under Extended/rmTruncate, where rounding by the control word still truncates, and
    // fails under Single/rmNearest, where about 0.50003 becomes 1.
    SelectedSetting settingAfter;
    const char* resultText;      // what IEdit holds afterwards
    // FloorsNegatives counts 1 value passed because 1e-64 floors correctly to 0 before -1e-64
    // gives -1.
    const char* diagnosis;       // the failed line's note
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the object's
// bytes.
inline void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

// Order matters, since rows take the first n names.
inline const QStringList ExtendedChecks = {"CheckExtendedGeometric", "CheckExtendedSteps", "CheckExtendedOverflowHigh",
    "CheckExtendedOverflowLow", "CheckExtendedKeepsControlWord", "CheckExtendedAllModes", "CheckExtendedSpecialValues"};
inline const QStringList DoubleChecks = {"CheckDoubleGeometric", "CheckDoubleSteps", "CheckDoubleOverflowHigh",
    "CheckDoubleOverflowLow", "CheckDoubleKeepsControlWord", "CheckDoubleAllModes", "CheckDoubleSpecialValues"};
// The extra third check shifts the later ones: mid(0, 3) ends at CheckSingleWideSteps here, but at
// the OverflowHigh check in the other two lists.
inline const QStringList SingleChecks = {"CheckSingleGeometric", "CheckSingleSteps", "CheckSingleWideSteps",
    "CheckSingleOverflowHigh", "CheckSingleOverflowLow", "CheckSingleKeepsControlWord", "CheckSingleAllModes",
    "CheckSingleSpecialValues"};

// Must stay below the three lists, because its initializer calls mid() on them at start-up.
inline const PlantedCase plantedCases[] = {
    {"RoundsByControlWord", [] { Trunc32ExtendedFunction = PlantedExtendedRoundsByControlWord; },
        InputType::Extended, "Trunc32ExtendedRVN1", {"Extended", "rmTruncate"},
        ExtendedChecks.mid(0, 6), {"Single", "rmNearest"}, "",
        "CheckExtendedAllModes under Single/rmNearest: input 5.00032424926757812500e-01 (0x3FFE8002200000000000), "
        "expected 0, got 1; 2933594 values passed before it"},
    {"Accepts2To31", [] { Trunc32ExtendedFunction = PlantedExtendedAccepts2To31; },
        InputType::Extended, "Trunc32ExtendedRVN1", StartUpSetting,
        ExtendedChecks.mid(0, 3), StartUpSetting, "-2147483648",
        "CheckExtendedOverflowHigh under Extended/rmNearest: input 2.14748364800000000000e+09 (0x401E8000000000000000), "
        "expected a refusal (the value is out of range), got -2147483648"},
    {"MasksZeroDivide", [] { Trunc32DoubleFunction = PlantedDoubleMasksZeroDivide; },
        InputType::Double, "Trunc32DoubleRVN1", StartUpSetting,
        DoubleChecks.mid(0, 1), StartUpSetting, "",
        "CheckDoubleGeometric under Extended/rmNearest: input 9.9999999999999997e-65 (0x32A50FFD44F4A73D), expected 0, "
        "got control word changed from 0x1372 to 0x1376; 0 values passed before it"},
    {"UnmasksInexact", [] { Trunc32DoubleFunction = PlantedDoubleUnmasksInexact; },
        InputType::Double, "Trunc32DoubleRVN1", StartUpSetting,
        DoubleChecks.mid(0, 1), StartUpSetting, "",
        "CheckDoubleGeometric under Extended/rmNearest: input 9.9999999999999997e-65 (0x32A50FFD44F4A73D), expected 0, "
        "got Floating point inexact result; x87 stack depth 0 after the recovery; 0 values passed before it"},
    {"FloorsNegatives", [] { Trunc32DoubleFunction = PlantedDoubleFloors; },
        InputType::Double, "Trunc32DoubleRVN1", {"Double", "rmUp"},
        DoubleChecks.mid(0, 1), {"Double", "rmUp"}, "",
        "CheckDoubleGeometric under Double/rmUp: input -9.9999999999999997e-65 (0xB2A50FFD44F4A73D), expected 0, got -1; "
        "1 values passed before it"},
    {"RaisesInsideASweep", [] { Trunc32SingleFunction = PlantedSingleStoresSixteenBits; },
        InputType::Single, "Trunc32SingleRVN1", StartUpSetting,
        SingleChecks.mid(0, 1), StartUpSetting, "",
        "CheckSingleGeometric under Extended/rmNearest: input 3.27680547e+04 (0x4700000E), expected 32768, got Invalid "
        "floating point operation; x87 stack depth 0 after the recovery; 20477994 values passed before it"},
};

} // namespace trunc32
