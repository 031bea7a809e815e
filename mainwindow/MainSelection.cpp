// The selection handlers: each applies its group's selection, held by the session (precision and
// rounding into the control word, a candidate into its slot).

#include "mainwindow/MainUnit.h"

namespace trunc32 {

void TMainForm::Set8087PrecisionRadioGroupClick(QObject* /*Sender*/) { session_.Apply(SelectionGroup::Precision); }
void TMainForm::SetRoundModeRadioGroupClick(QObject* /*Sender*/) { session_.Apply(SelectionGroup::Rounding); }
void TMainForm::FunctionExtendedSelectionRadioGroupClick(QObject* /*Sender*/) { session_.Apply(SelectionGroup::Extended); }
void TMainForm::FunctionDoubleSelectionRadioGroupClick(QObject* /*Sender*/) { session_.Apply(SelectionGroup::Double); }
void TMainForm::FunctionSingleSelectionRadioGroupClick(QObject* /*Sender*/) { session_.Apply(SelectionGroup::Single); }

} // namespace trunc32
