#pragma once

#include <QStringList>

#include <iosfwd>
#include <optional>
#include <string>

#include "batch/BatchOptions.h"
#include "batch/ValidationGrid.h"
#include "results/RunRecord.h"

namespace trunc32 {

// What begins every line of the runner's own on standard error.
inline constexpr const char* Program = "trunc32bench-batch: ";

// Whether an output option names a file (not absent, not "-" for standard output).
inline bool ToFile(const std::optional<std::string>& name) { return name && *name != "-"; }

// Where a person's lines go: standard error when a document or the picture takes standard output.
std::ostream& HumanStream(const BatchOptions& options, std::ostream& out, std::ostream& err);

// Writes what the run produced: the report's lines or the document, the statistics beside the
// report, the grid of a run over several settings, and the plot. A file that cannot be written is
// said on err and kept in the record's errors.
void WriteRunOutputs(const QStringList& reportLines, RunRecord& record, const ValidationGrid& grid, const BatchOptions& options,
    std::ostream& out, std::ostream& err);

} // namespace trunc32
