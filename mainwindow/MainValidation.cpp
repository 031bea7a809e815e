// The validation handlers, each a call into the session: the groups show the settings, IEdit a
// probe's value, ErrorEdit the outcome, the report view the lines.

#include "mainwindow/MainUnit.h"

namespace trunc32 {

void TMainForm::ValidateExtendedButtonClick(QObject* /*Sender*/) { RunStoppable([this] { session_.Validate(InputType::Extended); }); }
void TMainForm::ValidateDoubleButtonClick(QObject* /*Sender*/) { RunStoppable([this] { session_.Validate(InputType::Double); }); }
void TMainForm::ValidateSingleButtonClick(QObject* /*Sender*/) { RunStoppable([this] { session_.Validate(InputType::Single); }); }
void TMainForm::ValidateAllButtonClick(QObject* /*Sender*/) { RunStoppable([this] { session_.ValidateAll(); }); }

} // namespace trunc32
