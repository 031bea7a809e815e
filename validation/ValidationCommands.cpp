// The validation commands. A type's suite is its checks in order; it fails at the first check
// that answers false, and an exception anywhere around one candidate fails that candidate.

#include "ValidationCommands.h"

#include "Progress.h"
#include "ReportLines.h"
#include "RunResults.h"
#include "ValidationChecks.h"

namespace {

QString Outcome(bool passed) { return passed ? QStringLiteral("Passed") : QStringLiteral("Failed"); }

// The candidate's outcome, to the progress hook and to the result sink.
void Ended(InputType type, const QString& candidate, bool passed)
{
    ReportValidationResult({candidate, type, SettingInForce(), Outcome(passed)});
    ReportProgress(ProgressEvent::Kind::CandidateEnded, candidate, Outcome(passed));
}

bool RunSuite(const ValidationFrontEnd& frontEnd, InputType type, const QString& candidate)
{
    for (const ValidationCheck& check : SuiteOf(type)) {
        ReportProgress(ProgressEvent::Kind::CheckReached, candidate,
            QString::fromLatin1(check.name.data(), static_cast<qsizetype>(check.name.size())));
        if (!check.run(frontEnd.checks))
            return false;
    }
    return true;
}

// Selects each entry of the type's catalogue in turn and validates it; the last stays selected.
void ValidateCatalogue(const ValidationFrontEnd& frontEnd, InputType type)
{
    const CatalogueSelection& catalogue = frontEnd.catalogue;
    const int count = WithValueType(type, []<class T>() { return static_cast<int>(InputTypeRow<T>::Catalogue.size()); });
    for (int i = 0; i < count; ++i) {
        bool passed = false;
        try {
            catalogue.select(type, i);
            ReportProgress(ProgressEvent::Kind::CandidateStarted, catalogue.selectedName(type));
            passed = RunSuite(frontEnd, type, catalogue.selectedName(type));
            frontEnd.report.append(ValidationLine(catalogue.selectedName(type), passed));
            frontEnd.report.repaint();
        } catch (...) {
            passed = false;
            frontEnd.report.append(ValidationLine(catalogue.selectedName(type), false));
        }
        Ended(type, catalogue.selectedName(type), passed);
    }
}

} // namespace

void ValidateActiveCandidate(const ValidationFrontEnd& frontEnd, InputType type)
{
    const CatalogueSelection& catalogue = frontEnd.catalogue;
    bool passed = false;
    try {
        ReportProgress(ProgressEvent::Kind::CandidateStarted, catalogue.selectedName(type));
        passed = RunSuite(frontEnd, type, catalogue.selectedName(type));
        frontEnd.report.append(ValidationLine(catalogue.selectedName(type), passed));
        frontEnd.showOutcome(passed);
    } catch (...) {
        passed = false;
        frontEnd.showOutcome(false);
        frontEnd.report.append(ValidationLine(catalogue.selectedName(type), false));
    }
    Ended(type, catalogue.selectedName(type), passed);
}

void ValidateAll(const ValidationFrontEnd& frontEnd)
{
    for (InputType type : InputTypes)
        ValidateCatalogue(frontEnd, type);
}
