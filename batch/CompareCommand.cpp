#include "batch/CompareCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <ostream>

#include "batch/ArgumentText.h"
#include "batch/PaintingChild.h"
#include "batch/RunOutput.h"
#include "fpcontrol/Exception.h"
#include "report/ReportFile.h"
#include "results/ComparisonDocument.h"
#include "results/ProcessorComparisonDocument.h"
#include "results/ProcessorPlot.h"
#include "validation/wide/InputFile.h"

namespace trunc32 {

namespace {

// The *.json files of the folder, by name, as bytes; none when the word names no folder.
std::optional<std::vector<std::string>> FolderFiles(const std::string& word)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(word));
    if (word == "-" || !QFileInfo(path).isDir())
        return std::nullopt;
    const QByteArray folder = QByteArray::fromStdString(word.ends_with('/') ? word : word + '/');
    std::vector<std::string> files;
    for (const QString& leaf : QDir(path).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        files.push_back((folder + QFile::encodeName(leaf)).toStdString());
    return files;
}

// Each file of --compare read in both measures, its notes in the measure compared on err; a folder
// stands for its *.json files, those that are no results document, or have no usable run in that
// measure, each a note and left out. A folder with none is an error.
std::vector<ProcessorDocument> ReadDocuments(const BatchOptions& options, ComparedMeasure measure, std::ostream& err)
{
    std::vector<ProcessorDocument> documents;
    // The gate compares file against file in its measure: nothing by processor to read for it.
    const std::optional<ComparedMeasure> only = options.threshold && !options.plot ? std::optional(measure) : std::nullopt;
    // Whether the file was taken; a folder's that is no results document is passed over.
    const auto read = [&](const std::string& name, bool inFolder) {
        const std::string shown = name == "-" ? std::string("standard input") : ShownName(name);
        const auto waiting = [&] { err << Program << shown << ": waiting for a writer\n" << std::flush; };
        const std::string json = ReadWholeInput(name, CompareFileLimit, waiting);
        const QString text = ArgumentToText(name == "-" ? "standard input" : name);
        try {
            ProcessorDocument document = ReadProcessorDocument(text, QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())), only);
            const ComparedFile& compared = measure == ComparedMeasure::NsPerStep ? document.bySteps : document.byRatio;
            if (compared.runs.empty())
                throw Exception(NoUsableRunsText(text, measure));
            for (const QString& refused : compared.refused)
                err << Program << refused.toStdString() << '\n';
            documents.push_back(std::move(document));
            return true;
        } catch (const Exception& error) {
            if (!inFolder)
                throw;
            err << Program << ShownBytes(error.what()) << ": skipped\n";
            return false;
        }
    };
    for (const std::string& word : options.compare) {
        const std::optional<std::vector<std::string>> files = FolderFiles(word);
        if (!files) {
            read(word, false);
            continue;
        }
        bool any = false;
        for (const std::string& file : *files)
            any = read(file, true) || any;
        if (!any)
            throw Exception(ShownName(word) + ": a folder holding no results document (*.json)");
    }
    return documents;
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

// The bytes to the file of that name, or to out for none or "-"; false, said on err, when the
// write fails.
bool WriteTo(const std::optional<std::string>& name, const QByteArray& bytes, std::ostream& out, std::ostream& err)
{
    if (!ToFile(name)) {
        out.write(bytes.constData(), bytes.size());
        out.flush();
        return true;
    }
    SaveOptions saveOptions;
    saveOptions.waiting = [&err](const QString& note) { err << Program << note.toStdString() << std::endl; };
    saveOptions.leftover = saveOptions.waiting;
    try {
        WriteFileBytes(QByteArray::fromStdString(*name), bytes, saveOptions);
        return true;
    } catch (const std::exception& error) {
        err << Program << ShownBytes(error.what()) << '\n';
        return false;
    }
}

} // namespace

int RunCompareCommand(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    ComparisonResult result;
    result.measure = options.relative ? ComparedMeasure::RatioToReference : ComparedMeasure::NsPerStep;
    if (options.threshold)
        result.gate = ComparisonGate{*options.threshold, options.allowMissing};
    std::vector<ProcessorDocument> documents;
    try {
        for (const auto* target : {&options.output, &options.plot})
            if (ToFile(*target))
                CheckReportTarget(QByteArray::fromStdString(**target));
        documents = ReadDocuments(options, result.measure, err);
    } catch (const std::bad_alloc&) {
        err << Program << "out of memory reading the files to compare\n";
        return ExitError;
    } catch (const std::exception& error) {
        err << Program << ShownBytes(error.what()) << '\n';
        return ExitError;
    }
    // Their names and how they judged refusals, without their runs.
    std::vector<ComparedFile> judged;
    for (const ProcessorDocument& document : documents) {
        const ComparedFile& read = document.bySteps.name.isEmpty() ? document.byRatio : document.bySteps;
        judged.push_back({read.name, {}, {}, {}, read.refusals});
    }
    if (const std::optional<QString> mismatch = RefusalsMismatch(judged)) {
        err << Program << mismatch->toStdString() << '\n';
        return ExitError;
    }
    // The gate judges file against file, on one machine or across them; without it, files from
    // several processors, or a single one, make the table by processor.
    const bool byProcessor = !result.gate && (documents.size() == 1 || FromSeveralProcessors(documents));
    if (result.gate && documents.size() < 2) {
        err << Program << "the gate of --threshold needs two results documents or more; '" << ShownName(options.compare.front())
            << "' gave " << documents.size() << '\n';
        return ExitError;
    }
    const std::string_view format = options.markdown ? std::string_view("markdown") : options.reporter->name;
    const std::optional<ProcessorComparison> processors =
        byProcessor || options.plot ? std::optional(CompareByProcessor(documents)) : std::nullopt;
    std::optional<QByteArray> bytes;
    if (byProcessor) {
        // The ratios' own notes, when the times were the measure read.
        if (result.measure == ComparedMeasure::NsPerStep)
            for (const ProcessorDocument& document : documents) {
                const QSet<QString> said(document.bySteps.refused.begin(), document.bySteps.refused.end());
                for (const QString& refused : document.byRatio.refused)
                    if (!said.contains(refused))
                        err << Program << refused.toStdString() << '\n';
            }
        bytes = ProcessorComparisonDocument(format, *processors);
    } else {
        for (ProcessorDocument& document : documents)
            result.files.push_back(std::move(result.measure == ComparedMeasure::NsPerStep ? document.bySteps : document.byRatio));
        result.rows = Compare(result.files);
        bytes = ComparisonDocument(format, result);
    }
    if (!bytes) {
        err << Program << "--compare writes text, json, csv or markdown, not " << format << "\nTry 'trunc32bench-batch --help'.\n";
        return ExitUsage;
    }
    if (!WriteTo(options.output, *bytes, out, err))
        return ExitError;
    int status = result.gate ? JudgeGate(result, err) : ExitPassed;
    if (options.plot) {
        if (PlottedRows(*processors).empty()) {
            err << Program << "--plot has nothing to draw: no file compared timed a candidate beside its type's reference (--benchmark all)\n";
            status = ExitError;
        } else if (!WriteTo(options.plot, PaintInChild([&] { return ProcessorPlot(*processors, *PlotFormatFor(*options.plot)); }), out, err)) {
            status = ExitError;
        }
    }
    return status;
}

} // namespace trunc32
