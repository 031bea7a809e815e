// The validation handlers and the nineteen checks, each handed to the validation engine with the
// window as its front end: the groups for the settings, IEdit for a probe's value, ErrorEdit
// for the outcome, the report view for the lines.

#include "MainUnit.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

#include "RadioGroup.h"
#include "ReportView.h"
#include "ValidationChecks.h"
#include "ValidationCommands.h"
#include "WindowTypes.h"

namespace {

const QColor PassedColour(0, 128, 0);
const QColor FailedColour(255, 0, 0);

// The background only; the field's text stays, and the colour shows at the next paint.
void ColourErrorField(QLineEdit& field, bool passed)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, passed ? PassedColour : FailedColour);
    field.setPalette(palette);
}

} // namespace

ReportSink TMainForm::ReportSinkOf()
{
    return {[this](const QString& line) { ReportRichEdit->Append(line); }, [this] { RepaintNow(); }};
}

CatalogueSelection TMainForm::CatalogueOf()
{
    const auto group = [this](InputType type) -> TRadioGroup& { return *(this->*WindowRowOf(type).catalogueGroup); };
    return {
        [group](InputType type) { return group(type).SelectedText(); },
        [group](InputType type, int i) { return group(type).ItemText(i); },
        [group](InputType type, int i) { group(type).SetItemIndex(i); },
    };
}

CheckContext TMainForm::CheckContextOf()
{
    return {
        [this] { return Setting{Set8087PrecisionRadioGroup->ItemIndex(), SetRoundModeRadioGroup->ItemIndex()}; },
        [this](const Setting& setting) {
            Set8087PrecisionRadioGroup->SetItemIndex(setting.precision);
            SetRoundModeRadioGroup->SetItemIndex(setting.rounding);
        },
        [this] { RepaintNow(); },
        [this](std::int32_t result) { IEdit->setText(QString::number(result)); },
    };
}

ValidationFrontEnd TMainForm::ValidationFrontEndOf()
{
    return {CheckContextOf(), ReportSinkOf(), CatalogueOf(), [this](bool passed) { ColourErrorField(*ErrorEdit, passed); },
        [this](const Diagnosis& diagnosis) {
            ReportRichEdit->SetLineNote(ReportRichEdit->Count() - 1, QString::fromStdString(DiagnosisText(diagnosis)));
        }};
}

void TMainForm::ValidateExtendedButtonClick(QObject* /*Sender*/) { ValidateActiveCandidate(ValidationFrontEndOf(), InputType::Extended); }
void TMainForm::ValidateDoubleButtonClick(QObject* /*Sender*/) { ValidateActiveCandidate(ValidationFrontEndOf(), InputType::Double); }
void TMainForm::ValidateSingleButtonClick(QObject* /*Sender*/) { ValidateActiveCandidate(ValidationFrontEndOf(), InputType::Single); }
void TMainForm::ValidateAllButtonClick(QObject* /*Sender*/) { ValidateAll(ValidationFrontEndOf()); }

bool TMainForm::CheckExtendedGeometric() { return CheckGeometric<Extended>(CheckContextOf()); }
bool TMainForm::CheckExtendedSteps() { return CheckSteps<Extended>(CheckContextOf()); }
bool TMainForm::CheckExtendedOverflowHigh() { return CheckOverflowHigh<Extended>(CheckContextOf()); }
bool TMainForm::CheckExtendedOverflowLow() { return CheckOverflowLow<Extended>(CheckContextOf()); }
bool TMainForm::CheckExtendedKeepsControlWord() { return CheckKeepsControlWord<Extended>(CheckContextOf()); }
bool TMainForm::CheckExtendedAllModes() { return CheckAllModes<Extended>(CheckContextOf()); }

bool TMainForm::CheckDoubleGeometric() { return CheckGeometric<double>(CheckContextOf()); }
bool TMainForm::CheckDoubleSteps() { return CheckSteps<double>(CheckContextOf()); }
bool TMainForm::CheckDoubleOverflowHigh() { return CheckOverflowHigh<double>(CheckContextOf()); }
bool TMainForm::CheckDoubleOverflowLow() { return CheckOverflowLow<double>(CheckContextOf()); }
bool TMainForm::CheckDoubleKeepsControlWord() { return CheckKeepsControlWord<double>(CheckContextOf()); }
bool TMainForm::CheckDoubleAllModes() { return CheckAllModes<double>(CheckContextOf()); }

bool TMainForm::CheckSingleGeometric() { return CheckGeometric<float>(CheckContextOf()); }
bool TMainForm::CheckSingleSteps() { return CheckSteps<float>(CheckContextOf()); }
bool TMainForm::CheckSingleWideSteps() { return ::CheckSingleWideSteps(CheckContextOf()); }
bool TMainForm::CheckSingleOverflowHigh() { return CheckOverflowHigh<float>(CheckContextOf()); }
bool TMainForm::CheckSingleOverflowLow() { return CheckOverflowLow<float>(CheckContextOf()); }
bool TMainForm::CheckSingleKeepsControlWord() { return CheckKeepsControlWord<float>(CheckContextOf()); }
bool TMainForm::CheckSingleAllModes() { return CheckAllModes<float>(CheckContextOf()); }
