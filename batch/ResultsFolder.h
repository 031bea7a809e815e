#pragma once

#include <QByteArray>
#include <QDateTime>

#include "benchmark/RunContext.h"

namespace trunc32 {

// --results: each run's JSON document kept in one folder, under a name of its own, for a CI job's
// artifacts or a cluster's array of jobs to gather and --compare to read.

// The name a run's document takes: the host, the processor's family-model, the time in UTC to
// the second, and from the second try on a counter: "node7_25-97_20270105T045026Z.json", then
// "node7_25-97_20270105T045026Z-2.json". Characters a file name should not carry become '-'.
QByteArray ResultsFileName(const RunContext& context, const QDateTime& utc, int attempt);

// Makes the folder if missing; raises Exception naming it when it cannot be made or written to.
void PrepareResultsFolder(const QByteArray& folder);

// Writes the document into the folder (made if missing) under the first of those names no file
// has, each created exclusively (O_EXCL), so that two runs in the same second, or two nodes sharing
// the folder, never overwrite one another; the path written. Raises Exception naming the file
// that could not be written, which is then removed.
QByteArray WriteResultsDocument(const QByteArray& folder, const RunContext& context, const QByteArray& document, const QDateTime& utc);

} // namespace trunc32
