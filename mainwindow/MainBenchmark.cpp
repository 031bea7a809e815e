// The benchmark handlers and the six kernels, each a call into the session: IEdit shows a
// kernel's results, BenchEdit the score, the report view the lines.

#include "mainwindow/MainUnit.h"

#include <QPushButton>

#include "benchmark/BenchmarkKernels.h"

namespace trunc32 {

namespace {

ResultDisplay ShowResultOf(Session& session)
{
    return session.Benchmarks().showResult;
}

} // namespace

double TMainForm::RunExtendedBenchmark() { return RunCandidateKernel<Extended>(session_.Cells().extended, ShowResultOf(session_)); }
double TMainForm::RunDoubleBenchmark() { return RunCandidateKernel<double>(session_.Cells().double_, ShowResultOf(session_)); }
double TMainForm::RunSingleBenchmark() { return RunCandidateKernel<float>(session_.Cells().single, ShowResultOf(session_)); }
double TMainForm::RunExtendedRTLBenchmark() { return RunReferenceKernel<Extended>(ShowResultOf(session_)); }
double TMainForm::RunDoubleRTLBenchmark() { return RunReferenceKernel<double>(ShowResultOf(session_)); }
double TMainForm::RunSingleRTLBenchmark() { return RunReferenceKernel<float>(ShowResultOf(session_)); }

void TMainForm::BenchmarkExtendedButtonClick(QObject* /*Sender*/) { session_.Benchmark(InputType::Extended); }
void TMainForm::BenchmarkDoubleButtonClick(QObject* /*Sender*/) { session_.Benchmark(InputType::Double); }
void TMainForm::BenchmarkSingleButtonClick(QObject* /*Sender*/) { session_.Benchmark(InputType::Single); }

void TMainForm::BenchExtendedRTLButtonClick(QObject* /*Sender*/) { session_.BenchmarkReference(InputType::Extended); }
void TMainForm::BenchDoubleRTLButtonClick(QObject* /*Sender*/) { session_.BenchmarkReference(InputType::Double); }
void TMainForm::BenchSingleRTLButtonClick(QObject* /*Sender*/) { session_.BenchmarkReference(InputType::Single); }

void TMainForm::BenchmarkAllButtonClick(QObject* /*Sender*/)
{
    BenchmarkAllButton->setText(QStringLiteral("Running"));
    session_.BenchmarkAll();
    BenchmarkAllButton->setText(QStringLiteral("Benchmark All"));
}

} // namespace trunc32
