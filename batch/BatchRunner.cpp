#include "BatchRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <ostream>

#include "ArgumentText.h"
#include "Catalogue.h"
#include "Comparison.h"
#include "CpuPinning.h"
#include "CsvReport.h"
#include "ErrorBox.h"
#include "Exception.h"
#include "ExhaustiveCommands.h"
#include "ControlWord.h"
#include "InputFile.h"
#include "InputTypes.h"
#include "JsonReport.h"
#include "MainUnit.h"
#include "Pause.h"
#include "PlotReport.h"
#include "Progress.h"
#include "RadioGroup.h"
#include "Selections.h"
#include "ValidationGrid.h"
#include "ReportFile.h"
#include "ReportView.h"
#include "RunResults.h"
#include "TextSummary.h"
#include "WindowTypes.h"

namespace {

using Kind = BatchStep::Kind;

int FailedLines(const TReportView& report)
{
    int failed = 0;
    for (const QString& line : report.Lines())
        if (line.split(u'\t').value(1) == QLatin1String("Failed"))
            ++failed;
    return failed;
}

// The window's control that a step clicks: a selection's radio group, or a command's button.
TRadioGroup* GroupFor(TMainForm& form, Kind kind)
{
    switch (kind) {
    case Kind::Precision: return form.Set8087PrecisionRadioGroup;
    case Kind::Round: return form.SetRoundModeRadioGroup;
    case Kind::Extended: return form.*WindowRowOf(InputType::Extended).catalogueGroup;
    case Kind::Double: return form.*WindowRowOf(InputType::Double).catalogueGroup;
    case Kind::Single: return form.*WindowRowOf(InputType::Single).catalogueGroup;
    default: return nullptr;
    }
}

// The command's target as the options name it: a type's word in lower case, or "all".
QPushButton* ButtonFor(TMainForm& form, Kind kind, const std::string& target)
{
    if (kind == Kind::Clear)
        return form.ClearButton;
    if (target == "all")
        return kind == Kind::Validate ? form.ValidateAllButton : form.BenchmarkAllButton;
    for (const WindowTypeRow& row : WindowTypes) {
        if (QString::fromLatin1(WordOf(row.type).data()).toLower().toStdString() != target)
            continue;
        switch (kind) {
        case Kind::Validate: return form.*row.validateButton;
        case Kind::Benchmark: return form.*row.benchmarkButton;
        case Kind::BenchRtl: return form.*row.referenceButton;
        default: return nullptr;
        }
    }
    return nullptr;
}

// A user's click on the item whose text is value (the options accept only the items' texts).
void Select(TRadioGroup& group, const std::string& value)
{
    if (QRadioButton* item = group.Button(group.IndexOf(QString::fromStdString(value))))
        item->click();
}

// Why a candidate failed, indented under its line.
void PrintDiagnosis(std::ostream& err, const ProgressEvent& event)
{
    for (const QString& line : event.diagnosis.split(u'\n', Qt::SkipEmptyParts))
        err << "  " << line.toStdString() << '\n';
}

// The setting the window's two selections name; a group without a selection names the field
// the word holds.
Setting CurrentSetting(TMainForm& form)
{
    const std::uint16_t word = Default8087CW;
    int precision = form.Set8087PrecisionRadioGroup->ItemIndex();
    for (int i = 0; precision < 0 && i < static_cast<int>(PrecisionItems.size()); ++i)
        if (PrecisionItems[static_cast<std::size_t>(i)].value == ((word >> 8) & 3))
            precision = i;
    const int rounding = form.SetRoundModeRadioGroup->ItemIndex();
    return {precision, rounding < 0 ? (word >> 10) & 3 : rounding};
}

// The run's progress lines on err: a candidate started, and ended with its outcome and seconds.
class ProgressPrinter {
public:
    explicit ProgressPrinter(std::ostream& err) : err_(err) {}

    void operator()(const ProgressEvent& event)
    {
        const std::string name = event.candidate.toStdString();
        switch (event.kind) {
        case ProgressEvent::Kind::CandidateStarted:
            started_[name].start();
            err_ << name << ": started\n";
            break;
        case ProgressEvent::Kind::CheckReached:
            break;
        case ProgressEvent::Kind::CandidateEnded: {
            const double seconds = started_[name].isValid() ? started_[name].elapsed() / 1000.0 : 0.0;
            err_ << name << ": " << event.detail.toStdString() << " (" << QString::number(seconds, 'f', 1).toStdString() << " s)\n";
            PrintDiagnosis(err_, event);
            break;
        }
        }
        err_.flush();
    }

private:
    std::ostream& err_;
    std::map<std::string, QElapsedTimer> started_;
};

// Reads the files, prints the table; with a threshold, a regression beyond it is status 1.
int RunComparison(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    std::vector<ComparedFile> files;
    try {
        for (const std::string& name : options.compare) {
            const std::string shown = name == "-" ? std::string("standard input") : ShownBytes(name);
            const auto waiting = [&] { err << "trunc32bench-batch: " << shown << ": waiting for a writer\n" << std::flush; };
            const std::string json = ReadWholeInput(name, CompareFileLimit, waiting);
            files.push_back(ReadComparedFile(ArgumentToText(name == "-" ? "standard input" : name),
                QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size()))));
            for (const QString& refused : files.back().refused)
                err << "trunc32bench-batch: " << refused.toStdString() << '\n';
        }
    } catch (const std::bad_alloc&) {
        err << "trunc32bench-batch: out of memory reading the files to compare\n";
        return ExitError;
    } catch (const std::exception& error) {
        err << "trunc32bench-batch: " << ShownBytes(error.what()) << '\n';
        return ExitError;
    }
    const std::vector<ComparedRow> rows = Compare(files);
    out << ComparisonTable(files, rows).toStdString();
    out.flush();
    return options.threshold && AnyRegression(rows, *options.threshold) ? ExitFailed : ExitPassed;
}

bool Timing(Kind kind) { return kind == Kind::Benchmark || kind == Kind::BenchRtl; }

} // namespace

void PrintCatalogue(std::ostream& out)
{
    auto print = [&out](const char* type, const auto& catalogue) {
        out << type << '\n';
        for (const auto& entry : catalogue)
            out << "  " << entry.name << '\n';
    };
    print("Extended", ExtendedCatalogue);
    print("Double", DoubleCatalogue);
    print("Single", SingleCatalogue);
}

namespace {

// The settings a run goes through: one pass that selects nothing, or with --precision all and
// --round all each precision, each rounding, or each of the twelve, in the twelve's order.
std::vector<Setting> SettingsToRun(const BatchOptions& options, TMainForm& form)
{
    std::vector<Setting> settings;
    const Setting selected = CurrentSetting(form);
    for (const Setting& setting : TwelveSettings)
        if ((options.everyPrecision || setting.precision == 0) && (options.everyRounding || setting.rounding == 0))
            settings.push_back({options.everyPrecision ? setting.precision : selected.precision,
                options.everyRounding ? setting.rounding : selected.rounding});
    return settings;
}

} // namespace

int RunBatch(TMainForm& form, const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    if (!options.compare.empty())
        return RunComparison(options, out, err);
    bool errorRaised = false;
    bool failedWritten = false;
    const auto presenter = ErrorPresenter().Replace([&err, &errorRaised](const QString& text) {
        err << text.toStdString() << '\n';
        errorRaised = true;
    });

    // A file that cannot be written fails the run before its commands, not after them.
    for (const auto* target : {&options.output, &options.plot}) {
        if (!*target)
            continue;
        try {
            CheckReportTarget(QByteArray::fromStdString(**target));
        } catch (const std::exception& error) {
            err << error.what() << '\n';
            return ExitError;
        }
    }
    if (options.cpu && !CpuAllowed(*options.cpu)) {
        err << "trunc32bench-batch: processor " << *options.cpu << " is not one this run may use\n";
        return ExitUsage;
    }

    // Progress is printed unless --quiet, but the reasons for a failure always are.
    ProgressPrinter printer(err);
    const auto progress = ProgressHook().Replace([&](const ProgressEvent& event) {
        if (!options.quiet) {
            printer(event);
        } else if (!event.diagnosis.isEmpty()) {
            err << event.candidate.toStdString() << ": " << event.detail.toStdString() << '\n';
            PrintDiagnosis(err, event);
        }
    });
    // Pauses only with --pause: they exist so a person can watch; results don't depend on them.
    using Sleep = Seam<void(std::chrono::milliseconds)>::Function;
    const auto pauses = PauseSleep().Replace(options.pause ? PauseSleep().Current() : Sleep());

    // The results as data, beside the report's lines; a validation over several settings also
    // goes into the grid, under the pass's setting (a failing check may leave another selected).
    const bool overSettings = options.everyPrecision || options.everyRounding;
    RunRecord record;
    ValidationGrid grid;
    Setting passSetting{};
    int round = 0;
    const auto benchmarks = BenchmarkResultSink().Replace([&](const BenchmarkResult& r) { record.runs.push_back({round, r}); });
    const auto validations = ValidationResultSink().Replace([&](const ValidationResult& r) {
        record.validations.push_back(r);
        if (overSettings)
            grid.Record(r.candidate, passSetting, r.outcome == QLatin1String("Passed"), r.failure && r.failure->byDesign);
    });

    WideCommands wide(options.wide, out, err, options.quiet);
    for (const Setting& setting : SettingsToRun(options, form)) {
        passSetting = setting;
        if (overSettings) {
            form.Set8087PrecisionRadioGroup->Button(setting.precision)->click();
            form.SetRoundModeRadioGroup->Button(setting.rounding)->click();
        }
        for (round = 0; round < options.repeat; ++round) {
            for (const BatchStep& step : options.steps) {
                const int failedBefore = FailedLines(*form.ReportRichEdit);
                const CpuPin pin(options.cpu && Timing(step.kind) ? *options.cpu : -1);
                if (wide.Takes(step, CurrentSetting(form))) {
                    // run by the engine, its results printed
                } else if (TRadioGroup* group = GroupFor(form, step.kind)) {
                    Select(*group, step.value);
                } else if (step.kind == Kind::Develop) {
                    const bool errorBefore = errorRaised;
                    errorRaised = false;
                    form.XEdit->setText(QString::fromStdString(step.value));
                    form.DevelopButton->click();
                    if (!errorRaised)
                        out << form.IEdit->text().toStdString() << '\n';
                    errorRaised = errorRaised || errorBefore;
                } else {
                    ButtonFor(form, step.kind, step.value)->click();
                }
                failedWritten = failedWritten || FailedLines(*form.ReportRichEdit) > failedBefore;
            }
        }
    }

    record.context = GatherContext(QCoreApplication::applicationFilePath(), options.cpu, options.pause);
    const auto write = [&](const std::optional<std::string>& name, const auto& writer) {
        try {
            writer(QByteArray::fromStdString(*name));
        } catch (const std::exception& error) {
            err << error.what() << '\n';
            errorRaised = true;
        }
    };
    const QStringList lines = form.ReportRichEdit->Lines();
    if (options.format != BatchOptions::Format::Text) {
        const QByteArray bytes = options.format == BatchOptions::Format::Json ? JsonReport(record) : CsvReport(record);
        if (options.output)
            write(options.output, [&](const QByteArray& name) { WriteFileBytes(name, bytes); });
        else
            out << bytes.toStdString();
    } else {
        if (options.output)
            write(options.output, [&](const QByteArray& name) { WriteReportFile(name, lines); });
        else
            for (const QString& line : lines)
                out << line.toStdString() << '\n';
        // The statistics beside the report, whose lines stay the window's.
        if (!record.runs.empty())
            out << '\n' << TextSummary(record).toStdString();
    }
    if (overSettings && !grid.IsEmpty() && options.format == BatchOptions::Format::Text) {
        out << '\n';
        grid.Print(out);
    }
    if (options.plot)
        write(options.plot, [&](const QByteArray& name) { WriteFileBytes(name, PlotReport(record)); });
    out.flush();
    errorRaised = errorRaised || wide.errorRaised();
    failedWritten = failedWritten || wide.failed();
    if (errorRaised)
        return ExitError;
    return failedWritten ? ExitFailed : ExitPassed;
}
