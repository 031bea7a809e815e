#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

#include "results/Comparison.h"

namespace trunc32 {

// Results from several processors side by side: per candidate and setting, on each processor its
// time over its type's reference's in the same run, and its median ns per step. A timing from one
// processor says nothing of another; a ratio to a yardstick timed beside it does.

// A processor as a document's context names it: cpu_vendor, cpu_family, cpu_model_number and
// cpu_model (the brand string); a document without them names the unknown processor.
struct ProcessorName {
    QString vendor;
    int family = 0;
    int model = 0;
    QString name;
    bool operator==(const ProcessorName&) const = default;
};

ProcessorName ProcessorOf(const QJsonObject& context);

// "AMD EPYC 7B13 (AuthenticAMD, family 25, model 1)", or "unknown processor" for one unnamed.
QString ProcessorText(const ProcessorName& processor);

// One document, read in both measures.
struct ProcessorDocument {
    ProcessorName processor;
    ComparedFile bySteps;   // ns per step, the references too
    ComparedFile byRatio;   // each round over its reference's
};

// A document as ReadComparedFile reads it, in both measures (or only the one given, the other
// left empty) and with its processor. Raises Exception naming the file when it is not a results
// document.
ProcessorDocument ReadProcessorDocument(const QString& name, const QByteArray& json, std::optional<ComparedMeasure> only = std::nullopt);

struct ProcessorColumn {
    ProcessorName processor;
    std::vector<QString> documents;   // its documents' names, in the order given
};

// A run on one processor: every round of its documents pooled, each median over all of them.
struct ProcessorCell {
    std::size_t rounds = 0;            // 0: no document of the processor has the run
    std::optional<double> median;      // ns per step
    std::size_t ratioRounds = 0;       // the rounds with the reference timed beside them
    std::optional<double> ratio;       // the median of those rounds' ratios; a reference's is 1
};

struct ProcessorRow {
    QString runName;
    bool reference = false;
    std::vector<ProcessorCell> cells;   // one per processor
};

struct ProcessorComparison {
    std::vector<ProcessorColumn> processors;   // in the order first met
    std::vector<ProcessorRow> rows;            // in the order first met
};

// The documents grouped by processor, their rounds pooled.
ProcessorComparison CompareByProcessor(const std::vector<ProcessorDocument>& documents);

// Whether the documents come from more than one processor.
bool FromSeveralProcessors(const std::vector<ProcessorDocument>& documents);

} // namespace trunc32
