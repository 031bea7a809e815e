#pragma once

#include <QByteArray>

#include "results/RunRecord.h"

namespace trunc32 {

// The run as JUnit XML: a testsuite per kind of case (suite, exhaustive, sample, vectors,
// benchmark) inside one testsuites, a testcase per validation with its time; a failure with its
// diagnosis, a failure by design skipped with its reason (a failure when strict), a kernel run
// passed with its score in system-out, a failed one an error.
QByteArray JunitReport(const RunRecord& record);

} // namespace trunc32
