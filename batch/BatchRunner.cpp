#include "BatchRunner.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <ostream>

#include "Catalogue.h"
#include "ErrorBox.h"
#include "MainUnit.h"
#include "Pause.h"
#include "Progress.h"
#include "RadioGroup.h"
#include "ReportFile.h"
#include "ReportView.h"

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

TRadioGroup* GroupFor(TMainForm& form, Kind kind)
{
    switch (kind) {
    case Kind::Precision: return form.Set8087PrecisionRadioGroup;
    case Kind::Round: return form.SetRoundModeRadioGroup;
    case Kind::Extended: return form.FunctionExtendedSelectionRadioGroup;
    case Kind::Double: return form.FunctionDoubleSelectionRadioGroup;
    case Kind::Single: return form.FunctionSingleSelectionRadioGroup;
    default: return nullptr;
    }
}

QPushButton* ButtonFor(TMainForm& form, Kind kind, const std::string& target)
{
    const std::map<std::string, QPushButton*> validate = {{"extended", form.ValidateExtendedButton},
        {"double", form.ValidateDoubleButton}, {"single", form.ValidateSingleButton}, {"all", form.ValidateAllButton}};
    const std::map<std::string, QPushButton*> benchmark = {{"extended", form.BenchmarkExtendedButton},
        {"double", form.BenchmarkDoubleButton}, {"single", form.BenchmarkSingleButton}, {"all", form.BenchmarkAllButton}};
    const std::map<std::string, QPushButton*> reference = {{"extended", form.BenchExtendedRTLButton},
        {"double", form.BenchDoubleRTLButton}, {"single", form.BenchSingleRTLButton}};
    switch (kind) {
    case Kind::Validate: return validate.at(target);
    case Kind::Benchmark: return benchmark.at(target);
    case Kind::BenchRtl: return reference.at(target);
    case Kind::Clear: return form.ClearButton;
    default: return nullptr;
    }
}

// A user's click on the item whose text is value (the options accept only the items' texts).
void Select(TRadioGroup& group, const std::string& value)
{
    if (QRadioButton* item = group.Button(group.IndexOf(QString::fromStdString(value))))
        item->click();
}

// Puts the error box and the progress hook back when the run ends.
class ConsoleSeams {
public:
    ConsoleSeams(std::ostream& err, bool quiet, bool& errorRaised)
    {
        previousPresenter_ = SetErrorPresenter([&err, &errorRaised](const QString& text) {
            err << text.toStdString() << '\n';
            errorRaised = true;
        });
        previousHook_ = SetProgressHook(quiet ? ProgressHook() : ProgressHook([this, &err](const ProgressEvent& event) {
            Print(err, event);
        }));
    }
    ~ConsoleSeams()
    {
        SetErrorPresenter(std::move(previousPresenter_));
        SetProgressHook(std::move(previousHook_));
    }
    ConsoleSeams(const ConsoleSeams&) = delete;
    ConsoleSeams& operator=(const ConsoleSeams&) = delete;

private:
    void Print(std::ostream& err, const ProgressEvent& event)
    {
        const std::string name = event.candidate.toStdString();
        switch (event.kind) {
        case ProgressEvent::Kind::CandidateStarted:
            started_[name].start();
            err << name << ": started\n";
            break;
        case ProgressEvent::Kind::CheckReached:
            break;
        case ProgressEvent::Kind::CandidateEnded: {
            const double seconds = started_[name].isValid() ? started_[name].elapsed() / 1000.0 : 0.0;
            err << name << ": " << event.detail.toStdString() << " (" << QString::number(seconds, 'f', 1).toStdString() << " s)\n";
            break;
        }
        }
        err.flush();
    }

    ErrorPresenter previousPresenter_;
    ProgressHook previousHook_;
    std::map<std::string, QElapsedTimer> started_;
};

// --no-pause: the pauses between settings exist so a person can watch; results don't depend on them.
class PausesSkipped {
public:
    explicit PausesSkipped(bool skip) : skip_(skip)
    {
        if (skip_)
            previous_ = SetPauseSleep(PauseSleep());
    }
    ~PausesSkipped()
    {
        if (skip_)
            SetPauseSleep(std::move(previous_));
    }
    PausesSkipped(const PausesSkipped&) = delete;
    PausesSkipped& operator=(const PausesSkipped&) = delete;

private:
    bool skip_;
    PauseSleep previous_;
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
    ConsoleSeams seams(err, options.quiet, errorRaised);
    const PausesSkipped pauses(options.noPause);

    for (int round = 0; round < options.repeat; ++round) {
        for (const BatchStep& step : options.steps) {
            const int failedBefore = FailedLines(*form.ReportRichEdit);
            if (TRadioGroup* group = GroupFor(form, step.kind)) {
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
    return failedWritten || errorRaised ? 1 : 0;
}
