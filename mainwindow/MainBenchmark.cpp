// The benchmark handlers and the six kernels, each handed to the benchmark engine with the
// window as its front end: IEdit for a kernel's results, BenchEdit for the score, the report view
// for the lines and the two ordering passes.

#include "MainUnit.h"

#include <QLineEdit>
#include <QPushButton>

#include "BenchmarkCommands.h"

BenchmarkFrontEnd TMainForm::BenchmarkFrontEndOf()
{
    return {
        [this](const QString& text) { IEdit->setText(text); },
        [this](const QString& score) { BenchEdit->setText(score); },
        ReportSinkOf(),
        CatalogueOf(),
        [this] {
            SortReportByType();
            SortReportByScore();
        },
    };
}

double TMainForm::RunExtendedBenchmark() { return RunCandidateKernel<Extended>(BenchmarkFrontEndOf().showResult); }
double TMainForm::RunDoubleBenchmark() { return RunCandidateKernel<double>(BenchmarkFrontEndOf().showResult); }
double TMainForm::RunSingleBenchmark() { return RunCandidateKernel<float>(BenchmarkFrontEndOf().showResult); }
double TMainForm::RunExtendedRTLBenchmark() { return RunReferenceKernel<Extended>(BenchmarkFrontEndOf().showResult); }
double TMainForm::RunDoubleRTLBenchmark() { return RunReferenceKernel<double>(BenchmarkFrontEndOf().showResult); }
double TMainForm::RunSingleRTLBenchmark() { return RunReferenceKernel<float>(BenchmarkFrontEndOf().showResult); }

void TMainForm::BenchmarkExtendedButtonClick(QObject* /*Sender*/) { BenchmarkActiveCandidate(BenchmarkFrontEndOf(), InputType::Extended); }
void TMainForm::BenchmarkDoubleButtonClick(QObject* /*Sender*/) { BenchmarkActiveCandidate(BenchmarkFrontEndOf(), InputType::Double); }
void TMainForm::BenchmarkSingleButtonClick(QObject* /*Sender*/) { BenchmarkActiveCandidate(BenchmarkFrontEndOf(), InputType::Single); }

void TMainForm::BenchExtendedRTLButtonClick(QObject* /*Sender*/) { BenchmarkReference(BenchmarkFrontEndOf(), InputType::Extended); }
void TMainForm::BenchDoubleRTLButtonClick(QObject* /*Sender*/) { BenchmarkReference(BenchmarkFrontEndOf(), InputType::Double); }
void TMainForm::BenchSingleRTLButtonClick(QObject* /*Sender*/) { BenchmarkReference(BenchmarkFrontEndOf(), InputType::Single); }

void TMainForm::BenchmarkAllButtonClick(QObject* /*Sender*/)
{
    BenchmarkAllButton->setText(QStringLiteral("Running"));
    BenchmarkAll(BenchmarkFrontEndOf());
    BenchmarkAllButton->setText(QStringLiteral("Benchmark All"));
}
