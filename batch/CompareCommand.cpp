#include "batch/CompareCommand.h"

#include <ostream>

#include "batch/ArgumentText.h"
#include "batch/RunOutput.h"
#include "report/ReportFile.h"
#include "results/ComparisonDocument.h"
#include "validation/wide/InputFile.h"

namespace trunc32 {

namespace {

// The files as --compare names them, each note on what was left out on err.
std::vector<ComparedFile> ReadFiles(const BatchOptions& options, ComparedMeasure measure, std::ostream& err)
{
    std::vector<ComparedFile> files;
    for (const std::string& name : options.compare) {
        const std::string shown = name == "-" ? std::string("standard input") : ShownName(name);
        const auto waiting = [&] { err << Program << shown << ": waiting for a writer\n" << std::flush; };
        const std::string json = ReadWholeInput(name, CompareFileLimit, waiting);
        files.push_back(ReadComparedFile(ArgumentToText(name == "-" ? "standard input" : name),
            QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())), measure));
        for (const QString& refused : files.back().refused)
            err << Program << refused.toStdString() << '\n';
    }
    return files;
}

// The gate's verdicts on err, one line each; the status they give.
int JudgeGate(const ComparisonResult& result, std::ostream& err)
{
    bool tooFew = false;     // a run the test cannot judge
    bool unjudged = false;   // a later file with no run of the first, missing ones allowed
    bool tripped = false;
    for (std::size_t f = 1; f < result.files.size(); ++f) {
        bool judged = false;   // some run of the first file is in this one
        for (const ComparedRow& row : result.rows) {
            judged = judged || (row.cells.front().median && row.cells[f].median);
            const GateTrip trip = TripOf(row, f, *result.gate);
            if (trip == GateTrip::None)
                continue;
            err << Program << TripText(result.files, row, f, trip, result.measure).toStdString() << '\n';
            tooFew = tooFew || trip == GateTrip::TooFew;
            tripped = true;
        }
        // Each run missing trips the gate already, but not when they may be.
        if (!judged && result.gate->allowMissing) {
            err << Program << "no run of '" << PrintableName(result.files.front().name).toStdString() << "' is in '"
                << PrintableName(result.files[f].name).toStdString() << "': nothing to judge\n";
            unjudged = true;
        }
    }
    if (tooFew)
        err << Program << "the gate judges runs of " << FewestComparedRounds << " rounds or more in each file: time both with --repeat N, N at least "
            << FewestComparedRounds << '\n';
    return tooFew || unjudged ? ExitError : tripped ? ExitFailed : ExitPassed;
}

} // namespace

int RunCompareCommand(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    ComparisonResult result;
    result.measure = options.relative ? ComparedMeasure::RatioToReference : ComparedMeasure::NsPerStep;
    if (options.threshold)
        result.gate = ComparisonGate{*options.threshold, options.allowMissing};
    const bool toFile = options.output && *options.output != "-";
    try {
        if (toFile)
            CheckReportTarget(QByteArray::fromStdString(*options.output));
        result.files = ReadFiles(options, result.measure, err);
    } catch (const std::bad_alloc&) {
        err << Program << "out of memory reading the files to compare\n";
        return ExitError;
    } catch (const std::exception& error) {
        err << Program << ShownBytes(error.what()) << '\n';
        return ExitError;
    }
    if (const std::optional<QString> mismatch = RefusalsMismatch(result.files)) {
        err << Program << mismatch->toStdString() << '\n';
        return ExitError;
    }
    result.rows = Compare(result.files);
    const std::optional<QByteArray> bytes = ComparisonDocument(options.reporter->name, result);
    if (!bytes) {
        err << Program << "--compare writes text, json or csv, not " << options.reporter->name << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    if (toFile) {
        SaveOptions saveOptions;
        saveOptions.waiting = [&err](const QString& note) { err << Program << note.toStdString() << std::endl; };
        saveOptions.leftover = saveOptions.waiting;
        try {
            WriteFileBytes(QByteArray::fromStdString(*options.output), *bytes, saveOptions);
        } catch (const std::exception& error) {
            err << Program << ShownBytes(error.what()) << '\n';
            return ExitError;
        }
    } else {
        out.write(bytes->constData(), bytes->size());
        out.flush();
    }
    return result.gate ? JudgeGate(result, err) : ExitPassed;
}

} // namespace trunc32
