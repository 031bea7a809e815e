#pragma once

#include <functional>
#include <optional>

#include "candidates/InputTypes.h"
#include "report/CommandSeams.h"
#include "report/Progress.h"
#include "validation/Diagnosis.h"
#include "validation/ValidationResult.h"
#include "validation/suite/ValidationKinds.h"

namespace trunc32 {

// What the validation commands need of their front end.
struct ValidationFrontEnd {
    CheckContext checks;
    ReportSink report;
    CatalogueSelection catalogue;
    // Shows a single-type command's outcome (the window colours its error field).
    std::function<void(bool passed)> showOutcome;
    // Attaches why a candidate failed to its report line, just appended; may be empty.
    std::function<void(const Diagnosis&)> showDiagnosis = {};
    // Where each candidate's outcome goes as data, and the progress; either may be empty.
    std::function<void(const ValidationResult&)> takeResult = {};
    ProgressSink progress = {};
    // Runs the checks of a candidate whose code is judged in another process (a loaded routine):
    // the suite's outcome, its record filled; none for a candidate whose checks run here.
    std::function<std::optional<bool>(InputType, const QString& candidate, SuiteRecord&)> judgedSuite = {};
};

// The type's checks in order on the routine in its cell, into record: false at the first that
// fails. The failing check's name goes into its diagnosis, also when the check raised (the
// error goes on to the caller). Each check is a stop point.
bool RunChecks(const ValidationFrontEnd& frontEnd, InputType type, const QString& candidate, SuiteRecord& record);

// Validates the routine in the type's slot under the setting in force: one report line, the
// outcome shown. Any error around the candidate fails it. The exception masks of the control word
// end as they were. Stopped at a stop point (CommandStopped), it reports nothing and puts back the
// selection and the word it started with.
void ValidateActiveCandidate(const ValidationFrontEnd& frontEnd, InputType type);

// Selects each entry of the three catalogues in turn and validates it, with a repaint after each
// passed or failed line; the last entry of each type stays selected. Each candidate starts from
// the selection and the whole control word the command started with, and the exception masks end
// as they were. Stopped at a stop point (between checks, at a repaint), the candidate under way
// reports nothing and the starting selection and word are put back.
void ValidateAll(const ValidationFrontEnd& frontEnd);

} // namespace trunc32
