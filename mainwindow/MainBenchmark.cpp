// The benchmark handlers, each a call into the session: IEdit shows a kernel's results, BenchEdit
// the score, the report view the lines.

#include "mainwindow/MainUnit.h"

#include <QPushButton>

namespace trunc32 {

void TMainForm::BenchmarkExtendedButtonClick(QObject* /*Sender*/) { session_.Benchmark(InputType::Extended); }
void TMainForm::BenchmarkDoubleButtonClick(QObject* /*Sender*/) { session_.Benchmark(InputType::Double); }
void TMainForm::BenchmarkSingleButtonClick(QObject* /*Sender*/) { session_.Benchmark(InputType::Single); }

void TMainForm::BenchExtendedRTLButtonClick(QObject* /*Sender*/) { session_.BenchmarkReference(InputType::Extended); }
void TMainForm::BenchDoubleRTLButtonClick(QObject* /*Sender*/) { session_.BenchmarkReference(InputType::Double); }
void TMainForm::BenchSingleRTLButtonClick(QObject* /*Sender*/) { session_.BenchmarkReference(InputType::Single); }

void TMainForm::BenchmarkAllButtonClick(QObject* /*Sender*/)
{
    RunStoppable([this] {
        BenchmarkAllButton->setText(QStringLiteral("Running"));
        session_.BenchmarkAll();
        BenchmarkAllButton->setText(QStringLiteral("Benchmark All"));
    });
}

} // namespace trunc32
