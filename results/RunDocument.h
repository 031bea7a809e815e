#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

#include "results/RunRecord.h"

namespace trunc32 {

// A document of the runner (--format json) read back: its context as written, its wide checks as
// results, with their shard (WideRunInfo's shard fields) and the run they belong to, and the
// loaded routines' origins. What else it holds is only counted.
struct RunDocument {
    std::string name;                     // as bytes, as given
    QJsonObject context;
    std::vector<RoundValidation> wide;    // in the document's order
    QString run;                          // the shards' run; empty when no check is a shard's
    std::vector<RoutineOrigin> routines;
    std::size_t others = 0;               // the suites, timings, --develop and --probe entries
};

// Raises Exception "<name>: <reason>" when the bytes are no such document, or a wide check in it
// lacks a field the schema requires or names a mode the runner has not.
RunDocument ReadRunDocument(const std::string& name, const QByteArray& json);

// A context object's date, host and processor, as the reporters that write them read them.
RunContext ContextOf(const QJsonObject& context);

} // namespace trunc32
