// Placeholder bodies until the benchmark kernels and commands are built.

#include "MainUnit.h"

#include "Exception.h"

namespace {
[[noreturn]] void NotBuiltYet() { throw Exception("Not built yet"); }
} // namespace

double TMainForm::RunExtendedBenchmark() { NotBuiltYet(); }
double TMainForm::RunDoubleBenchmark() { NotBuiltYet(); }
double TMainForm::RunSingleBenchmark() { NotBuiltYet(); }
double TMainForm::RunExtendedRTLBenchmark() { NotBuiltYet(); }
double TMainForm::RunDoubleRTLBenchmark() { NotBuiltYet(); }
double TMainForm::RunSingleRTLBenchmark() { NotBuiltYet(); }

void TMainForm::BenchmarkExtendedButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::BenchmarkDoubleButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::BenchmarkSingleButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::BenchExtendedRTLButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::BenchDoubleRTLButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::BenchSingleRTLButtonClick(QObject*) { NotBuiltYet(); }
void TMainForm::BenchmarkAllButtonClick(QObject*) { NotBuiltYet(); }
