/*
 * Carries out a parsed command line: loads the user's routines, lists the catalogue, or runs the
 * steps and turns their results into an exit status. LoadBatchRoutines fills the process-wide
 * registry that PrintCatalogue reads, so it has to come first for loaded routines to be listed.
 * RunBatch hands a comparison or a merge to its own command; otherwise Preflight has to pass
 * before the first step runs. The steps then fill one record, from which the outputs are written
 * and the status is taken. Messages go to err, so out carries only results.
 */
#include "batch/BatchRunner.h"

#include <QFile>

#include <functional>
#include <optional>
#include <ostream>

#include "batch/ArgumentText.h"
#include "batch/CompareCommand.h"
#include "batch/CpuPinning.h"
#include "batch/MergeCommand.h"
#include "batch/ProbeCommand.h"
#include "batch/ResultsFolder.h"
#include "batch/RunOutput.h"
#include "batch/RunStatus.h"
#include "batch/RunSteps.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/InputTypes.h"
#include "fpcontrol/Exception.h"
#include "report/LocaleNumbers.h"
#include "report/ReportFile.h"
#include "results/CatalogueDocument.h"
#include "session/CommandErrors.h"
#include "routines/RoutineOptions.h"
#include "session/Session.h"
#include "validation/wide/InputFile.h"

namespace trunc32 {

int LoadBatchRoutines(const BatchOptions& options, std::ostream& err)
{
    // CommandError hands back only the error's text, so the kind of failure is noted here before
    // the exception is thrown on to it. A RoutineOptionError becomes bad usage and anything else
    // an error; the usage hint below depends on that difference.
    int status = ExitPassed;
    const std::optional<QString> error = CommandError([&] {
        try {
            LoadAllRoutines(options.routines, Candidates());
        } catch (const RoutineOptionError&) {
            status = ExitUsage;
            throw;
        } catch (...) {
            status = ExitError;
            throw;
        }
    });
    if (error) {
        err << Program << ShownText(*error) << '\n';
        if (status == ExitUsage)
            err << "Try 'trunc32bench-batch --help'.\n";
        return status;
    }
    if (const std::optional<UsageError> bad = CheckCandidateNames(options)) {
        err << Program << bad->message << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    return ExitPassed;
}

void PrintCatalogue(std::ostream& out)
{
    // A type's word stands on its own line with its candidates indented by two spaces below it; a
    // built-in candidate shows its name alone.
    for (InputType type : InputTypes) {
        out << WordOf(type) << '\n';
        for (const Candidate& candidate : Candidates().Of(type)) {
            out << "  " << candidate.name;
            if (candidate.Loaded()) {
                out << "  file " << ShownName(candidate.file) << ", symbol " << ShownBytes(candidate.symbol) << ", contract "
                    << candidate.contract.name << ", code";
                // Addresses print in hexadecimal without padding: a range from 4096 to 4352 reads
                // 0x1000-0x1100.
                for (const CodeRange& range : candidate.code)
                    out << ' ' << QStringLiteral("0x%1-0x%2").arg(range.begin, 0, 16).arg(range.end, 0, 16).toStdString();
            }
            out << '\n';
        }
    }
}

int ListCatalogue(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    // The reporter is compared by address: the first one in the list is also BatchOptions'
    // default, so --list without --format takes this branch.
    if (options.reporter == &Reporters().front()) {
        PrintCatalogue(out);
        return ExitPassed;
    }
    const std::optional<QByteArray> document = CatalogueDocument(options.reporter->name);
    if (!document) {
        err << Program << "--list takes --format text, json or csv, not " << options.reporter->name << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    out << document->toStdString();
    return ExitPassed;
}

namespace {

// The checks before any command runs: a value --develop cannot convert, a file that cannot be
// written, a processor the run may not use. The status to end with, or none to go on.
std::optional<ExitStatus> Preflight(const BatchOptions& options, std::ostream& err)
{
    for (const BatchStep& step : options.steps) {
        if (step.kind == BatchStep::Kind::Probe) {
            if (const std::optional<std::string> bad = ProbeValueError(step.value)) {
                err << Program << *bad << "\nTry 'trunc32bench-batch --help'.\n";
                return ExitUsage;
            }
        }
        if (step.kind != BatchStep::Kind::Develop)
            continue;
        try {
            // The converted value is dropped; only whether the conversion throws matters here.
            TextToExtended(QString::fromStdString(step.value));
        } catch (const Exception& error) {
            err << Program << "bad value for --develop: " << error.Message() << "\nTry 'trunc32bench-batch --help'.\n";
            return ExitUsage;
        }
    }
    // A file that cannot be written fails the run before its commands, not after them.
    for (const auto* target : {&options.output, &options.plot}) {
        // No name and "-" both mean standard output, which has no target file to check.
        if (!ToFile(*target))
            continue;
        try {
            CheckReportTarget(QByteArray::fromStdString(**target));
        } catch (const std::exception& error) {
            err << Program << ShownBytes(error.what()) << '\n';
            return ExitError;
        }
    }
    if (options.results) {
        try {
            PrepareResultsFolder(QByteArray::fromStdString(*options.results));
        } catch (const std::exception& error) {
            err << Program << ShownBytes(error.what()) << '\n';
            return ExitError;
        }
    }
    if (options.cpu && !CpuAllowed(*options.cpu)) {
        err << Program << "processor " << *options.cpu << " is not one this run may use\n";
        return ExitUsage;
    }
    return std::nullopt;
}

} // namespace

int RunBatch(Session& session, const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    // Comparing and merging work on finished result files, so they return before Preflight and
    // never touch the session. When both lists are filled, the comparison wins.
    if (!options.compare.empty())
        return RunCompareCommand(options, out, err);
    if (!options.merge.empty())
        return RunMergeCommand(options, out, err);
    if (const std::optional<ExitStatus> refused = Preflight(options, err))
        return *refused;
    RunRecord record;
    ValidationGrid grid;
    RunSteps(session, options, HumanStream(options, out, err), err, record, grid);
    // The outputs come before the status, because a report that could not be written must still
    // turn the result into ExitError.
    WriteRunOutputs(session.Report().Lines(), record, grid, options, out, err);
    return ExitStatusOf(record, options.strict);
}

} // namespace trunc32
