// Placeholder bodies until the report commands are built.

#include "MainUnit.h"

#include "Exception.h"
#include "ReportView.h"

namespace {
[[noreturn]] void NotBuiltYet() { throw Exception("Not built yet"); }
} // namespace

void TMainForm::SortReportByType() { NotBuiltYet(); }
void TMainForm::SortReportByScore() { NotBuiltYet(); }
void TMainForm::ClearButtonClick(QObject*) { ReportRichEdit->Clear(); }
void TMainForm::SaveReportSpeedButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::PrintSpeedButtonClick(QObject*) { NotBuiltYet(); }
