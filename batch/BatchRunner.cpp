#include "BatchRunner.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <ostream>

#include "Catalogue.h"
#include "ControlWord.h"
#include "ErrorBox.h"
#include "ExhaustiveCommands.h"
#include "InputTypes.h"
#include "MainUnit.h"
#include "Pause.h"
#include "Progress.h"
#include "RadioGroup.h"
#include "ReportFile.h"
#include "ReportView.h"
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
            break;
        }
        }
        err_.flush();
    }

private:
    std::ostream& err_;
    std::map<std::string, QElapsedTimer> started_;
};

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

int RunBatch(TMainForm& form, const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    bool errorRaised = false;
    bool failedWritten = false;
    const auto presenter = ErrorPresenter().Replace([&err, &errorRaised](const QString& text) {
        err << text.toStdString() << '\n';
        errorRaised = true;
    });
    using Hook = Seam<void(const ProgressEvent&)>::Function;
    const auto progress = ProgressHook().Replace(options.quiet ? Hook() : Hook(ProgressPrinter(err)));
    // Pauses only with --pause: they exist so a person can watch; results don't depend on them.
    using Sleep = Seam<void(std::chrono::milliseconds)>::Function;
    const auto pauses = PauseSleep().Replace(options.pause ? PauseSleep().Current() : Sleep());

    // A file that cannot be written fails the run before its commands, not after them.
    if (options.output) {
        try {
            CheckReportTarget(QByteArray::fromStdString(*options.output));
        } catch (const std::exception& error) {
            err << error.what() << '\n';
            return ExitError;
        }
    }

    WideCommands wide(options.wide, out, err, options.quiet);
    for (int round = 0; round < options.repeat; ++round) {
        for (const BatchStep& step : options.steps) {
            const int failedBefore = FailedLines(*form.ReportRichEdit);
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

    const QStringList lines = form.ReportRichEdit->Lines();
    if (options.output) {
        try {
            WriteReportFile(QByteArray::fromStdString(*options.output), lines);
        } catch (const std::exception& error) {
            err << error.what() << '\n';
            errorRaised = true;
        }
    } else {
        for (const QString& line : lines)
            out << line.toStdString() << '\n';
    }
    out.flush();
    errorRaised = errorRaised || wide.errorRaised();
    failedWritten = failedWritten || wide.failed();
    if (errorRaised)
        return ExitError;
    return failedWritten ? ExitFailed : ExitPassed;
}
