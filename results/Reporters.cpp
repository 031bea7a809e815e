/*
 * Keeps the table of output formats and looks a format up by its name. Both public lookups go
 * through the seam on each call, so rows a test puts in take effect at once, and go again with
 * them. A new format needs only a row here.
 */
#include "results/Reporters.h"

#include <algorithm>
#include <array>

#include "results/CsvReport.h"
#include "results/JsonReport.h"
#include "results/JunitReport.h"
#include "results/TapReport.h"
#include "results/TextSummary.h"

namespace trunc32 {

namespace {

QByteArray TextSummaryBytes(const RunRecord& record) { return TextSummary(record).toUtf8(); }

const std::array<Reporter, 5> Table{{
    {"text", "the report, then the run's context and statistics", TextSummaryBytes, true},
    {"json", "Google Benchmark's layout, with a validations array", JsonReport, false},
    {"csv", "one row per run", CsvReport, false},
    {"junit", "JUnit XML, a test case per validation and run", JunitReport, false},
    {"tap", "TAP version 13, a test point per validation and run", TapReport, false},
}};

} // namespace

std::span<const Reporter> ShippedReporters() { return Table; }

Seam<std::span<const Reporter>()>& ReporterTableChoice() { return TableChoiceOf<Reporter, ShippedReporters>(); }

std::span<const Reporter> Reporters() { return ReporterTableChoice().Current()(); }

const Reporter* ReporterNamed(std::string_view name)
{
    const std::span<const Reporter> table = Reporters();
    const auto row = std::find_if(table.begin(), table.end(), [&](const Reporter& r) { return r.name == name; });
    // The pointer is into the table in force, so it holds only as long as those rows do. Names
    // must match exactly, case included.
    return row == table.end() ? nullptr : &*row;
}

} // namespace trunc32
