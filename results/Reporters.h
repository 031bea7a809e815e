#pragma once

#include <QByteArray>

#include <span>
#include <string_view>

#include "fpcontrol/Seam.h"
#include "results/RunRecord.h"

namespace trunc32 {

// An output format of the runner: the word --format takes, what the output then holds, and the
// run's record as that format's bytes. A new format is its file pair and one row of the table.
struct Reporter {
    std::string_view name;
    std::string_view holds;        // for the usage text: "csv (one row per run)"
    QByteArray (*format)(const RunRecord& record);
    bool followsTheReport;         // the report's lines come first and these bytes after them, on
                                   // standard output; else these bytes are the whole output
};

// The shipped formats: text, json, csv.
std::span<const Reporter> ShippedReporters();

// The table in force: the shipped formats, unless a test puts other rows in their place for a while.
Seam<std::span<const Reporter>()>& ReporterTableChoice();

// The formats of the table in force, the default first.
std::span<const Reporter> Reporters();

// The format of that name, or none.
const Reporter* ReporterNamed(std::string_view name);

} // namespace trunc32
