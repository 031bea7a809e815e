// The seven benchmark commands. A candidate's run is guarded: any error gives the candidate its
// failed line and goes no further. A reference run is not: its error reaches the error box.

#include "MainUnit.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "Progress.h"
#include "RadioGroup.h"
#include "ReportLines.h"
#include "ReportView.h"

namespace {

// An input type as the commands time it.
struct BenchmarkedType {
    const char* typeWord;
    TRadioGroup* TMainForm::*catalogueGroup;
    double (TMainForm::*candidateKernel)();
    const char* referenceName;
    double (TMainForm::*referenceKernel)();
};

const BenchmarkedType ExtendedType{"Extended", &TMainForm::FunctionExtendedSelectionRadioGroup,
    &TMainForm::RunExtendedBenchmark, "TruncExtendedRTL", &TMainForm::RunExtendedRTLBenchmark};
const BenchmarkedType DoubleType{"Double", &TMainForm::FunctionDoubleSelectionRadioGroup,
    &TMainForm::RunDoubleBenchmark, "TruncDoubleRTL", &TMainForm::RunDoubleRTLBenchmark};
const BenchmarkedType SingleType{"Single", &TMainForm::FunctionSingleSelectionRadioGroup,
    &TMainForm::RunSingleBenchmark, "TruncSingleRTL", &TMainForm::RunSingleRTLBenchmark};

// Benchmark All's order.
const BenchmarkedType* const AllTypes[] = {&ExtendedType, &DoubleType, &SingleType};

const QString FailedOutcome = QStringLiteral("Failed");

QString TypeWord(const BenchmarkedType& type) { return QString::fromLatin1(type.typeWord); }

// Runs the type's candidate kernel, shows the score and appends the line; returns the score text.
QString TimeCandidate(TMainForm& form, const BenchmarkedType& type, const QString& name)
{
    ReportProgress(ProgressEvent::Kind::CandidateStarted, name);
    const double score = (form.*type.candidateKernel)();
    form.BenchEdit->setText(ScoreText(score));
    form.ReportRichEdit->Append(CandidateBenchmarkLine(name, TypeWord(type), ScoreText(score)));
    return ScoreText(score);
}

// Times the routine in the type's slot, named by the item selected before the run.
void BenchmarkActiveCandidate(TMainForm& form, const BenchmarkedType& type)
{
    QString name;
    QString outcome = FailedOutcome;
    try {
        name = (form.*type.catalogueGroup)->SelectedText();
        outcome = TimeCandidate(form, type, name);
    } catch (...) {
        form.ReportRichEdit->Append(FailedBenchmarkLine(name));
    }
    ReportProgress(ProgressEvent::Kind::CandidateEnded, name, outcome);
}

void BenchmarkReference(TMainForm& form, const BenchmarkedType& type)
{
    const QString name = QString::fromLatin1(type.referenceName);
    ReportProgress(ProgressEvent::Kind::CandidateStarted, name);
    const double score = (form.*type.referenceKernel)();
    form.BenchEdit->setText(ScoreText(score));
    form.ReportRichEdit->Append(ReferenceBenchmarkLine(name, TypeWord(type), ScoreText(score)));
    ReportProgress(ProgressEvent::Kind::CandidateEnded, name, ScoreText(score));
}

// Selects each entry of the type's catalogue in turn and times it, ordering the report after
// each line; the last entry stays selected and active.
void BenchmarkCatalogue(TMainForm& form, const BenchmarkedType& type, const std::function<void()>& orderReport)
{
    TRadioGroup& group = *(form.*type.catalogueGroup);
    const int count = group.ItemCount();
    for (int i = 0; i < count; ++i) {
        // The entry's own text names the failed line should its selection fail.
        QString name = group.ItemText(i);
        QString outcome = FailedOutcome;
        try {
            group.SetItemIndex(i);
            name = group.SelectedText();
            const QString scoreText = TimeCandidate(form, type, name);
            orderReport();
            form.RepaintNow();
            outcome = scoreText;
        } catch (...) {
            form.ReportRichEdit->Append(FailedBenchmarkLine(name));
            form.RepaintNow();
        }
        ReportProgress(ProgressEvent::Kind::CandidateEnded, name, outcome);
    }
}

} // namespace

void TMainForm::BenchmarkExtendedButtonClick(QObject* /*Sender*/) { BenchmarkActiveCandidate(*this, ExtendedType); }
void TMainForm::BenchmarkDoubleButtonClick(QObject* /*Sender*/) { BenchmarkActiveCandidate(*this, DoubleType); }
void TMainForm::BenchmarkSingleButtonClick(QObject* /*Sender*/) { BenchmarkActiveCandidate(*this, SingleType); }

void TMainForm::BenchExtendedRTLButtonClick(QObject* /*Sender*/) { BenchmarkReference(*this, ExtendedType); }
void TMainForm::BenchDoubleRTLButtonClick(QObject* /*Sender*/) { BenchmarkReference(*this, DoubleType); }
void TMainForm::BenchSingleRTLButtonClick(QObject* /*Sender*/) { BenchmarkReference(*this, SingleType); }

void TMainForm::BenchmarkAllButtonClick(QObject* /*Sender*/)
{
    BenchmarkAllButton->setText(QStringLiteral("Running"));
    BenchExtendedRTLButtonClick(nullptr);
    RepaintNow();
    BenchDoubleRTLButtonClick(nullptr);
    RepaintNow();
    BenchSingleRTLButtonClick(nullptr);
    RepaintNow();
    const auto orderReport = [this] {
        SortReportByType();
        SortReportByScore();
    };
    for (const BenchmarkedType* type : AllTypes)
        BenchmarkCatalogue(*this, *type, orderReport);
    BenchmarkAllButton->setText(QStringLiteral("Benchmark All"));
}
