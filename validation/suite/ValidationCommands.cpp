// The validation commands. A type's suite is its checks in order; it fails at the first check
// that answers false, and an exception anywhere around one candidate fails that candidate.

#include "validation/suite/ValidationCommands.h"

#include <QScopeGuard>

#include <new>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "report/Progress.h"
#include "report/ReportLines.h"
#include "validation/suite/ValidationChecks.h"
#include "validation/ValidationResult.h"

namespace trunc32 {

namespace {

// The exception-mask bits of the control word (IM, DM, ZM, OM, UM, PM).
constexpr std::uint16_t ExceptionMasks = 0x003F;

// What a command starts from. A faulty candidate can leave a flipped mask in Default8087CW (the
// fault recovery loads it back after every fault), and a failing all-settings sweep leaves its
// setting selected; neither may change how the candidates after it are judged, and no selection
// shows the masks, so the user could neither see nor undo them.
struct StartingState {
    std::uint16_t word;
    Setting selection;
    SettingNames names;   // the setting of the word, as the results name it
};

StartingState StateNow(const ValidationFrontEnd& frontEnd) { return {Default8087CW, frontEnd.checks.selected(), SettingInForce()}; }

// The selection as a user's clicks would make it, then the whole word, masks included.
void Restore(const ValidationFrontEnd& frontEnd, const StartingState& state)
{
    frontEnd.checks.select(state.selection);
    Set8087CW(state.word);
}

void RestoreMasks(const StartingState& state)
{
    Set8087CW(static_cast<std::uint16_t>((Default8087CW & ~ExceptionMasks) | (state.word & ExceptionMasks)));
}

// Memory running out is no verdict on the candidate: the command fails with it, and the
// candidate gets no outcome.
Exception OutOfMemory(const QString& candidate)
{
    return Exception("Out of memory validating " + candidate.toStdString());
}

} // namespace

bool RunChecks(const ValidationFrontEnd& frontEnd, InputType type, const QString& candidate, SuiteRecord& record)
{
    CheckContext context = frontEnd.checks;
    context.record = &record;
    for (const ValidationCheck& check : SuiteOf(type)) {
        StopPoint(frontEnd.report);
        ReportProgress(frontEnd.progress, ProgressEvent::Kind::CheckReached, candidate,
            QString::fromLatin1(check.name.data(), static_cast<qsizetype>(check.name.size())));
        const auto named = qScopeGuard([&] {
            if (record.failure && record.failure->check.empty())
                record.failure->check = check.name;
        });
        if (!check.run(context))
            return false;
    }
    return true;
}

namespace {

// The candidate's checks, here or where the front end judges it.
bool RunCandidate(const ValidationFrontEnd& frontEnd, InputType type, const QString& candidate, SuiteRecord& record)
{
    if (frontEnd.judgedSuite)
        if (const std::optional<bool> passed = frontEnd.judgedSuite(type, candidate, record))
            return *passed;
    return RunChecks(frontEnd, type, candidate, record);
}

// The candidate's outcome as the report and the progress give it, with its diagnosis.
void ReportOutcome(const ValidationFrontEnd& frontEnd, const QString& candidate, bool passed, const SuiteRecord& record)
{
    frontEnd.report.append(ValidationLine(candidate, passed));
    if (!passed && record.failure && frontEnd.showDiagnosis)
        frontEnd.showDiagnosis(*record.failure);
}

// The candidate's outcome under the setting it started from, to the front end's result and progress
// sinks, with its diagnosis.
void ReportEnded(const ValidationFrontEnd& frontEnd, InputType type, const QString& candidate, const StartingState& start, bool passed,
    const SuiteRecord& record)
{
    ValidationResult result;
    result.candidate = candidate.toStdString();
    result.type = type;
    result.setting = start.selection;
    result.settingNames = start.names;
    result.failure = passed ? std::nullopt : record.failure;
    result.outcome = SuiteOutcome(passed, result.failure);
    result.valuesChecked = record.valuesChecked;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - record.began).count();
    if (frontEnd.takeResult)
        frontEnd.takeResult(result);
    ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateEnded, candidate, OutcomeWord(passed),
        result.failure ? QString::fromStdString(DiagnosisText(*result.failure)) : QString());
}

// Selects each entry of the type's catalogue in turn and validates it from the starting state;
// the last stays selected.
void ValidateCatalogue(const ValidationFrontEnd& frontEnd, InputType type, const StartingState& start)
{
    const CatalogueSelection& catalogue = frontEnd.catalogue;
    const int count = catalogue.count(type);
    for (int i = 0; i < count; ++i) {
        bool passed = false;
        bool reported = false;
        SuiteRecord record;
        try {
            Restore(frontEnd, start);
            catalogue.select(type, i);
            ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateStarted, catalogue.selectedName(type));
            passed = RunCandidate(frontEnd, type, catalogue.selectedName(type), record);
            ReportOutcome(frontEnd, catalogue.selectedName(type), passed, record);
            reported = true;
            frontEnd.report.repaint();
        } catch (const CommandStopped&) {
            // Stopped at the repaint after its line: the candidate has ended.
            if (reported)
                ReportEnded(frontEnd, type, catalogue.selectedName(type), start, passed, record);
            throw;
        } catch (const std::bad_alloc&) {
            throw OutOfMemory(catalogue.selectedName(type));
        } catch (...) {
            passed = false;
            ReportOutcome(frontEnd, catalogue.selectedName(type), false, record);
        }
        ReportEnded(frontEnd, type, catalogue.selectedName(type), start, passed, record);
    }
}

} // namespace

void ValidateActiveCandidate(const ValidationFrontEnd& frontEnd, InputType type)
{
    const CatalogueSelection& catalogue = frontEnd.catalogue;
    const StartingState start = StateNow(frontEnd);
    const auto masksBack = qScopeGuard([&start] { RestoreMasks(start); });
    bool passed = false;
    SuiteRecord record;
    try {
        ReportProgress(frontEnd.progress, ProgressEvent::Kind::CandidateStarted, catalogue.selectedName(type));
        passed = RunCandidate(frontEnd, type, catalogue.selectedName(type), record);
        ReportOutcome(frontEnd, catalogue.selectedName(type), passed, record);
        frontEnd.showOutcome(passed);
    } catch (const CommandStopped&) {
        Restore(frontEnd, start);
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(catalogue.selectedName(type));
    } catch (...) {
        passed = false;
        frontEnd.showOutcome(false);
        ReportOutcome(frontEnd, catalogue.selectedName(type), false, record);
    }
    ReportEnded(frontEnd, type, catalogue.selectedName(type), start, passed, record);
}

void ValidateAll(const ValidationFrontEnd& frontEnd)
{
    const StartingState start = StateNow(frontEnd);
    const auto masksBack = qScopeGuard([&start] { RestoreMasks(start); });
    try {
        for (InputType type : InputTypes)
            ValidateCatalogue(frontEnd, type, start);
    } catch (const CommandStopped&) {
        Restore(frontEnd, start);
        throw;
    }
}

} // namespace trunc32
