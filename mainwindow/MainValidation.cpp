// The validation handlers and the nineteen checks, each a call into the session: the groups show
// the settings, IEdit a probe's value, ErrorEdit the outcome, the report view the lines.

#include "mainwindow/MainUnit.h"

#include "validation/suite/ValidationChecks.h"

namespace trunc32 {

void TMainForm::ValidateExtendedButtonClick(QObject* /*Sender*/) { session_.Validate(InputType::Extended); }
void TMainForm::ValidateDoubleButtonClick(QObject* /*Sender*/) { session_.Validate(InputType::Double); }
void TMainForm::ValidateSingleButtonClick(QObject* /*Sender*/) { session_.Validate(InputType::Single); }
void TMainForm::ValidateAllButtonClick(QObject* /*Sender*/) { session_.ValidateAll(); }

bool TMainForm::CheckExtendedGeometric() { return CheckGeometric<Extended>(session_.Checks()); }
bool TMainForm::CheckExtendedSteps() { return CheckSteps<Extended>(session_.Checks()); }
bool TMainForm::CheckExtendedOverflowHigh() { return CheckOverflowHigh<Extended>(session_.Checks()); }
bool TMainForm::CheckExtendedOverflowLow() { return CheckOverflowLow<Extended>(session_.Checks()); }
bool TMainForm::CheckExtendedKeepsControlWord() { return CheckKeepsControlWord<Extended>(session_.Checks()); }
bool TMainForm::CheckExtendedAllModes() { return CheckAllModes<Extended>(session_.Checks()); }

bool TMainForm::CheckDoubleGeometric() { return CheckGeometric<double>(session_.Checks()); }
bool TMainForm::CheckDoubleSteps() { return CheckSteps<double>(session_.Checks()); }
bool TMainForm::CheckDoubleOverflowHigh() { return CheckOverflowHigh<double>(session_.Checks()); }
bool TMainForm::CheckDoubleOverflowLow() { return CheckOverflowLow<double>(session_.Checks()); }
bool TMainForm::CheckDoubleKeepsControlWord() { return CheckKeepsControlWord<double>(session_.Checks()); }
bool TMainForm::CheckDoubleAllModes() { return CheckAllModes<double>(session_.Checks()); }

bool TMainForm::CheckSingleGeometric() { return CheckGeometric<float>(session_.Checks()); }
bool TMainForm::CheckSingleSteps() { return CheckSteps<float>(session_.Checks()); }
bool TMainForm::CheckSingleWideSteps() { return trunc32::CheckSingleWideSteps(session_.Checks()); }
bool TMainForm::CheckSingleOverflowHigh() { return CheckOverflowHigh<float>(session_.Checks()); }
bool TMainForm::CheckSingleOverflowLow() { return CheckOverflowLow<float>(session_.Checks()); }
bool TMainForm::CheckSingleKeepsControlWord() { return CheckKeepsControlWord<float>(session_.Checks()); }
bool TMainForm::CheckSingleAllModes() { return CheckAllModes<float>(session_.Checks()); }

} // namespace trunc32
