/*
 * Groups results documents by the processor they name and reduces each run's rounds to one median
 * per processor. ReadProcessorDocument yields a document's processor and its runs;
 * CompareByProcessor goes over those twice, first settling the columns, then pooling each run's
 * rounds by row and column, and takes the medians only once every document is in. As rounds are
 * pooled, not medians, a document with more rounds weighs more.
 */
#include "results/ProcessorComparison.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace trunc32 {

// A missing key reads as an empty string or 0, so a context with none of them equals
// ProcessorName{}, which ProcessorText calls unknown.
ProcessorName ProcessorOf(const QJsonObject& context)
{
    return {context.value(QLatin1StringView("cpu_vendor")).toString(), context.value(QLatin1StringView("cpu_family")).toInt(),
        context.value(QLatin1StringView("cpu_model_number")).toInt(), context.value(QLatin1StringView("cpu_model")).toString()};
}

QString ProcessorText(const ProcessorName& processor)
{
    if (processor == ProcessorName{})
        return QStringLiteral("unknown processor");
    const QString name = processor.name.isEmpty() ? QStringLiteral("unnamed processor") : PrintableName(processor.name);
    return QStringLiteral("%1 (%2family %3, model %4)")
        .arg(name, processor.vendor.isEmpty() ? QString() : PrintableName(processor.vendor) + QStringLiteral(", "))
        .arg(processor.family)
        .arg(processor.model);
}

ProcessorDocument ReadProcessorDocument(const QString& name, const QByteArray& json, std::optional<ComparedMeasure> only)
{
    const QJsonObject root = ResultsDocumentRoot(name, json);
    ProcessorDocument document{ProcessorOf(root.value(QLatin1StringView("context")).toObject()), {}, {}};
    if (!only)
        std::tie(document.bySteps, document.byRatio) = ComparedRunsInBoth(name, root);
    else
        (*only == ComparedMeasure::NsPerStep ? document.bySteps : document.byRatio) = ComparedRuns(name, root, *only);
    return document;
}

bool FromSeveralProcessors(const std::vector<ProcessorDocument>& documents)
{
    // Comparing with the first is enough to find a difference; with no documents the predicate is
    // not called, so front() is not reached.
    return std::any_of(documents.begin(), documents.end(), [&](const ProcessorDocument& d) { return !(d.processor == documents.front().processor); });
}

ProcessorComparison CompareByProcessor(const std::vector<ProcessorDocument>& documents)
{
    ProcessorComparison result;
    std::vector<std::size_t> columnOf;   // per document
    for (const ProcessorDocument& document : documents) {
        auto column = std::find_if(result.processors.begin(), result.processors.end(),
            [&](const ProcessorColumn& c) { return c.processor == document.processor; });
        if (column == result.processors.end())
            column = result.processors.insert(result.processors.end(), ProcessorColumn{document.processor, {}});
        column->documents.push_back(document.bySteps.name);
        columnOf.push_back(static_cast<std::size_t>(column - result.processors.begin()));
    }
    // Every round of a run on a processor, in both measures, before the medians.
    struct Pooled {
        std::vector<double> steps;
        std::vector<double> ratios;
    };
    // The column count is final from here; the cells of each row and the stride of pooled depend
    // on it.
    const std::size_t count = result.processors.size();
    QHash<QString, std::size_t> rowOf;
    std::vector<Pooled> pooled;   // row by row, a processor's pool in each column
    // Gives the run's row index, adding the row on first sight together with its count pools, so
    // that result.rows and pooled grow in step. It returns a number, not a reference, because
    // later rows may move the vectors' contents.
    const auto rowNamed = [&](const QString& runName) {
        auto at = rowOf.constFind(runName);
        if (at == rowOf.constEnd()) {
            at = rowOf.insert(runName, result.rows.size());
            result.rows.push_back({runName, false, std::vector<ProcessorCell>(count)});
            pooled.resize(pooled.size() + count);
        }
        return *at;
    };
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const ProcessorDocument& document = documents[d];
        for (const auto& [runName, samples] : document.bySteps.runs) {
            // With 2 processors, row 3 and column 1 is pool 3 * 2 + 1 = 7. The reference is taken
            // after rowNamed has grown pooled and is dropped before the next run can grow it
            // again.
            std::vector<double>& pool = pooled[rowNamed(runName) * count + columnOf[d]].steps;
            pool.insert(pool.end(), samples.begin(), samples.end());
        }
        for (const auto& [runName, samples] : document.byRatio.runs) {
            std::vector<double>& pool = pooled[rowNamed(runName) * count + columnOf[d]].ratios;
            pool.insert(pool.end(), samples.begin(), samples.end());
        }
        // One document naming the run as a reference marks the whole row, for all processors; a
        // name with no row yet is passed over.
        for (const QString& runName : document.bySteps.references)
            if (const auto at = rowOf.constFind(runName); at != rowOf.constEnd())
                result.rows[*at].reference = true;
    }
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        ProcessorRow& row = result.rows[r];
        for (std::size_t c = 0; c < count; ++c) {
            const Pooled& pool = pooled[r * count + c];
            ProcessorCell& cell = row.cells[c];
            cell.rounds = pool.steps.size();
            // MedianOf is given only pools that hold rounds; an empty one leaves the cell's
            // optional unset.
            if (cell.rounds)
                cell.median = MedianOf(pool.steps);
            // The yardstick over itself is 1 in every round it ran.
            cell.ratioRounds = row.reference ? cell.rounds : pool.ratios.size();
            if (cell.ratioRounds)
                cell.ratio = row.reference ? 1.0 : MedianOf(pool.ratios);
        }
    }
    return result;
}

} // namespace trunc32
