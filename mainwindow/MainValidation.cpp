// Placeholder bodies until the validation checks and commands are built.

#include "MainUnit.h"

#include "Exception.h"

namespace {
[[noreturn]] void NotBuiltYet() { throw Exception("Not built yet"); }
} // namespace

bool TMainForm::CheckExtendedGeometric() { NotBuiltYet(); }
bool TMainForm::CheckExtendedSteps() { NotBuiltYet(); }
bool TMainForm::CheckExtendedOverflowHigh() { NotBuiltYet(); }
bool TMainForm::CheckExtendedOverflowLow() { NotBuiltYet(); }
bool TMainForm::CheckExtendedKeepsControlWord() { NotBuiltYet(); }
bool TMainForm::CheckExtendedAllModes() { NotBuiltYet(); }
bool TMainForm::CheckDoubleGeometric() { NotBuiltYet(); }
bool TMainForm::CheckDoubleSteps() { NotBuiltYet(); }
bool TMainForm::CheckDoubleOverflowHigh() { NotBuiltYet(); }
bool TMainForm::CheckDoubleOverflowLow() { NotBuiltYet(); }
bool TMainForm::CheckDoubleKeepsControlWord() { NotBuiltYet(); }
bool TMainForm::CheckDoubleAllModes() { NotBuiltYet(); }
bool TMainForm::CheckSingleGeometric() { NotBuiltYet(); }
bool TMainForm::CheckSingleSteps() { NotBuiltYet(); }
bool TMainForm::CheckSingleWideSteps() { NotBuiltYet(); }
bool TMainForm::CheckSingleOverflowHigh() { NotBuiltYet(); }
bool TMainForm::CheckSingleOverflowLow() { NotBuiltYet(); }
bool TMainForm::CheckSingleKeepsControlWord() { NotBuiltYet(); }
bool TMainForm::CheckSingleAllModes() { NotBuiltYet(); }

void TMainForm::ValidateExtendedButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::ValidateDoubleButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::ValidateSingleButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::ValidateAllButtonClick(QObject*) { NotBuiltYet(); }
