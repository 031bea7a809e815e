#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "results/RunRecord.h"

namespace trunc32 {

// The run as a test runner's cases, for the formats CI systems show: one per validation (a
// candidate under a setting, by a suite or a wide check) and one per kernel run.
struct TestCase {
    enum class Verdict { Passed, Failed, Error, Skipped };
    QString group;       // "suite", "exhaustive", "sample", "vectors" or "benchmark"
    QString className;   // the group and the type: "suite.Double"
    QString name;        // the candidate and the setting, with the round when there are several
    double seconds = 0;
    Verdict verdict = Verdict::Passed;
    QString message;     // why it failed, erred or was skipped
    std::vector<std::pair<QString, QString>> details;   // the diagnosis's fields, by the JSON's names
    QString output;      // a benchmark's score and times
};

// The record's cases: the suites, the wide checks, the kernel runs, the failed kernel runs. A
// failure by design is skipped with its reason, or failed when strict.
std::vector<TestCase> TestCasesOf(const RunRecord& record);

} // namespace trunc32
