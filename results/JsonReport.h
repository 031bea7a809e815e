#pragma once

#include <QByteArray>
#include <QJsonObject>

#include "results/RunRecord.h"

namespace trunc32 {

// The run in Google Benchmark's JSON layout, so that its compare.py reads it: a "context" object,
// a "benchmarks" array of iterations (one per round, times per step in ns) followed, for more
// than one round, by each candidate's aggregates (_mean, _median, _stddev, _cv), our own fields
// beside theirs; and apart, which compare.py never reads, a "validations" array (each suite, and
// each wide check with its first disagreements, with their round) and a "develop" array.
QByteArray JsonReport(const RunRecord& record);

// The run's context as the document's "context" object; the CSV's context rows are its keys.
QJsonObject ContextObject(const RunContext& context);

} // namespace trunc32
