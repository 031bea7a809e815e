#include "batch/RunOutput.h"

#include <ostream>

#include "batch/PaintingChild.h"
#include "batch/ResultsFolder.h"
#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"
#include "report/ReportFile.h"
#include "results/JsonReport.h"
#include "results/PlotReport.h"
#include "results/Reporters.h"
#include "validation/wide/VectorFiles.h"

namespace trunc32 {

namespace {

// Every failing input of the run as a vector file: each candidate and setting under a comment line
// that names them, then its inputs, one case a line.
QByteArray FailuresFile(const RunRecord& record)
{
    std::string text = "# the failing inputs of trunc32bench-batch, for --vectors\n";
    for (const RoundValidation& validation : record.validations) {
        const ValidationResult& result = validation.result;
        std::vector<const Diagnosis*> failing;
        for (const Diagnosis& d : result.every.empty() ? result.first : result.every)
            failing.push_back(&d);
        if (result.failure)
            failing.push_back(&*result.failure);
        std::string lines;
        for (const Diagnosis* d : failing)
            if (const auto line = VectorLineOf(*d))
                lines += *line + '\n';
        if (!lines.empty())
            text += "# " + result.candidate + " under " + result.settingNames.precision.toStdString() + '/'
                + result.settingNames.rounding.toStdString() + '\n' + lines;
    }
    return QByteArray::fromStdString(text);
}

// The plot, drawn apart from the run: the font machinery it loads may fail where the run did not.
QByteArray Picture(const RunRecord& record, PlotFormat format)
{
    try {
        return PaintInChild([&] { return PlotReport(record, format); });
    } catch (const Exception& error) {
        throw Exception(std::string("--plot: ") + error.what());
    }
}

} // namespace

std::ostream& HumanStream(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    return !options.reporter->followsTheReport || options.plot == "-" ? err : out;
}

void WriteRunOutputs(const QStringList& reportLines, RunRecord& record, const ValidationGrid& grid, const BatchOptions& options,
    std::ostream& out, std::ostream& err)
{
    const bool document = !options.reporter->followsTheReport;
    // An error of the run, so in the document too.
    const bool nothingToDraw = options.plot && record.runs.empty() && record.timings.empty();
    if (nothingToDraw) {
        const std::string error = "--plot has nothing to draw: the run timed nothing (--benchmark, --bench-rtl, --timing)";
        err << Program << error << '\n';
        record.errors.push_back(error);
    }
    std::ostream& human = HumanStream(options, out, err);
    // A pipeline may start the reader of a FIFO late: the runner waits for it, and says so.
    SaveOptions saveOptions;
    saveOptions.waiting = [&err](const QString& note) {
        err << Program << note.toStdString() << std::endl;
    };
    saveOptions.leftover = saveOptions.waiting;
    const auto write = [&](const std::optional<std::string>& name, const auto& writer) {
        try {
            writer(QByteArray::fromStdString(*name));
        } catch (const std::exception& error) {
            err << Program << ShownBytes(error.what()) << '\n';
            record.errors.push_back(ShownBytes(error.what()));
        }
    };
    if (document) {
        const QByteArray bytes = options.reporter->format(record);
        if (ToFile(options.output))
            write(options.output, [&](const QByteArray& name) { WriteFileBytes(name, bytes, saveOptions); });
        else
            out.write(bytes.constData(), bytes.size());
    } else {
        if (ToFile(options.output))
            write(options.output, [&](const QByteArray& name) { WriteReportFile(name, reportLines, saveOptions); });
        else
            for (const QString& line : reportLines)
                out << line.toStdString() << '\n';
        // The statistics beside the report, whose lines stay the window's.
        if (!record.runs.empty() || !record.timings.empty())
            human << '\n' << options.reporter->format(record).toStdString();
    }
    if (options.failures)
        write(options.failures, [&](const QByteArray& name) { WriteFileBytes(name, FailuresFile(record), saveOptions); });
    if (!grid.IsEmpty()) {
        human << '\n';
        grid.Print(human);
    }
    if (options.plot && !nothingToDraw)
        write(options.plot, [&](const QByteArray& name) {
            const QByteArray picture = Picture(record, *PlotFormatFor(*options.plot));   // the options took only these names
            if (ToFile(options.plot))
                WriteFileBytes(name, picture, saveOptions);
            else
                out.write(picture.constData(), picture.size());
        });
    // Last, so that the kept document holds every error of the run's other writes.
    if (options.results)
        write(options.results, [&](const QByteArray& folder) {
            const QByteArray path = WriteResultsDocument(folder, record.context, JsonReport(record), QDateTime::currentDateTimeUtc());
            if (!options.quiet)
                err << Program << "the run's document is " << ShownName(path.toStdString()) << '\n';
        });
    out.flush();
}

} // namespace trunc32
