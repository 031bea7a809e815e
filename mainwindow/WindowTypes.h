/*
 * Ties each input type to its radio group and three buttons through pointers to TMainForm members,
 * so one constant table serves whichever form instance a caller applies it to. The type's numeric
 * value picks the row, so row order matters.
 */
#pragma once

#include <array>

#include "candidates/InputTypes.h"
#include "mainwindow/MainUnit.h"

namespace trunc32 {

// What the window shows of an input type: its catalogue group and its three command buttons.
struct WindowTypeRow {
    InputType type;
    TRadioGroup* TMainForm::*catalogueGroup;
    QPushButton* TMainForm::*validateButton;
    QPushButton* TMainForm::*benchmarkButton;
    QPushButton* TMainForm::*referenceButton;
};

inline constexpr std::array<WindowTypeRow, 3> WindowTypes{{
    {InputType::Extended, &TMainForm::FunctionExtendedSelectionRadioGroup, &TMainForm::ValidateExtendedButton,
        &TMainForm::BenchmarkExtendedButton, &TMainForm::BenchExtendedRTLButton},
    {InputType::Double, &TMainForm::FunctionDoubleSelectionRadioGroup, &TMainForm::ValidateDoubleButton,
        &TMainForm::BenchmarkDoubleButton, &TMainForm::BenchDoubleRTLButton},
    {InputType::Single, &TMainForm::FunctionSingleSelectionRadioGroup, &TMainForm::ValidateSingleButton,
        &TMainForm::BenchmarkSingleButton, &TMainForm::BenchSingleRTLButton},
}};

inline const WindowTypeRow& WindowRowOf(InputType type)
{
    // Precondition: type's numeric value is 0 to 2, as operator[] does not check the index.
    return WindowTypes[static_cast<std::size_t>(type)];
}

// Reordering the rows without InputTypes stops the build here; the cast above also relies on the
// enumerators being numbered in that order.
static_assert(WindowTypes[0].type == InputTypes[0] && WindowTypes[1].type == InputTypes[1] && WindowTypes[2].type == InputTypes[2]);

} // namespace trunc32
