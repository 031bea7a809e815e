// The four validation commands. A type's suite is its checks in order; it fails at the first
// check that answers false, and an exception anywhere around one candidate fails that candidate.

#include "MainUnit.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

#include <span>

#include "Progress.h"
#include "RadioGroup.h"
#include "ReportLines.h"
#include "ReportView.h"

namespace {

struct SuiteCheck {
    const char* name;
    bool (TMainForm::*run)();
};

#define CHECK(member) SuiteCheck{#member, &TMainForm::member}

constexpr SuiteCheck ExtendedChecks[] = {
    CHECK(CheckExtendedGeometric),
    CHECK(CheckExtendedSteps),
    CHECK(CheckExtendedOverflowHigh),
    CHECK(CheckExtendedOverflowLow),
    CHECK(CheckExtendedKeepsControlWord),
    CHECK(CheckExtendedAllModes),
};

constexpr SuiteCheck DoubleChecks[] = {
    CHECK(CheckDoubleGeometric),
    CHECK(CheckDoubleSteps),
    CHECK(CheckDoubleOverflowHigh),
    CHECK(CheckDoubleOverflowLow),
    CHECK(CheckDoubleKeepsControlWord),
    CHECK(CheckDoubleAllModes),
};

constexpr SuiteCheck SingleChecks[] = {
    CHECK(CheckSingleGeometric),
    CHECK(CheckSingleSteps),
    CHECK(CheckSingleWideSteps),
    CHECK(CheckSingleOverflowHigh),
    CHECK(CheckSingleOverflowLow),
    CHECK(CheckSingleKeepsControlWord),
    CHECK(CheckSingleAllModes),
};

#undef CHECK

// A type's suite and the catalogue group that names its candidate.
struct Suite {
    TRadioGroup* TMainForm::*catalogueGroup;
    std::span<const SuiteCheck> checks;
};

const Suite ExtendedSuite{&TMainForm::FunctionExtendedSelectionRadioGroup, ExtendedChecks};
const Suite DoubleSuite{&TMainForm::FunctionDoubleSelectionRadioGroup, DoubleChecks};
const Suite SingleSuite{&TMainForm::FunctionSingleSelectionRadioGroup, SingleChecks};

// Validate All's order.
const Suite* const AllSuites[] = {&ExtendedSuite, &DoubleSuite, &SingleSuite};

const QColor PassedColour(0, 128, 0);
const QColor FailedColour(255, 0, 0);

QString Outcome(bool passed) { return passed ? QStringLiteral("Passed") : QStringLiteral("Failed"); }

// The candidate as the report names it: the item selected in its catalogue group right now.
QString CandidateName(TMainForm& form, const Suite& suite) { return (form.*suite.catalogueGroup)->SelectedText(); }

bool RunSuite(TMainForm& form, const Suite& suite, const QString& candidate)
{
    for (const SuiteCheck& check : suite.checks) {
        ReportProgress(ProgressEvent::Kind::CheckReached, candidate, QString::fromLatin1(check.name));
        if (!(form.*check.run)())
            return false;
    }
    return true;
}

// The background only; the field's text stays, and the colour shows at the next paint.
void ColourErrorField(QLineEdit& field, bool passed)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, passed ? PassedColour : FailedColour);
    field.setPalette(palette);
}

// Validates the routine in the type's slot, under the selection in force.
void ValidateActiveCandidate(TMainForm& form, const Suite& suite)
{
    bool passed = false;
    try {
        ReportProgress(ProgressEvent::Kind::CandidateStarted, CandidateName(form, suite));
        passed = RunSuite(form, suite, CandidateName(form, suite));
        form.ReportRichEdit->Append(ValidationLine(CandidateName(form, suite), passed));
        ColourErrorField(*form.ErrorEdit, passed);
    } catch (...) {
        passed = false;
        ColourErrorField(*form.ErrorEdit, false);
        form.ReportRichEdit->Append(ValidationLine(CandidateName(form, suite), false));
    }
    ReportProgress(ProgressEvent::Kind::CandidateEnded, CandidateName(form, suite), Outcome(passed));
}

// Selects each entry of the type's catalogue in turn and validates it; the last stays selected.
void ValidateCatalogue(TMainForm& form, const Suite& suite)
{
    TRadioGroup& group = *(form.*suite.catalogueGroup);
    const int count = group.ItemCount();
    for (int i = 0; i < count; ++i) {
        bool passed = false;
        try {
            group.SetItemIndex(i);
            ReportProgress(ProgressEvent::Kind::CandidateStarted, CandidateName(form, suite));
            passed = RunSuite(form, suite, CandidateName(form, suite));
            form.ReportRichEdit->Append(ValidationLine(CandidateName(form, suite), passed));
            form.RepaintNow();
        } catch (...) {
            passed = false;
            form.ReportRichEdit->Append(ValidationLine(CandidateName(form, suite), false));
        }
        ReportProgress(ProgressEvent::Kind::CandidateEnded, CandidateName(form, suite), Outcome(passed));
    }
}

} // namespace

void TMainForm::ValidateExtendedButtonClick(QObject* /*Sender*/) { ValidateActiveCandidate(*this, ExtendedSuite); }
void TMainForm::ValidateDoubleButtonClick(QObject* /*Sender*/) { ValidateActiveCandidate(*this, DoubleSuite); }
void TMainForm::ValidateSingleButtonClick(QObject* /*Sender*/) { ValidateActiveCandidate(*this, SingleSuite); }

void TMainForm::ValidateAllButtonClick(QObject* /*Sender*/)
{
    for (const Suite* suite : AllSuites)
        ValidateCatalogue(*this, *suite);
}
