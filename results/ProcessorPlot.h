#pragma once

#include <QByteArray>

#include <vector>

#include "results/PlotReport.h"
#include "results/ProcessorComparison.h"

namespace trunc32 {

// The candidates that have a ratio on some processor: the bars a comparison by processor draws.
std::vector<const ProcessorRow*> PlottedRows(const ProcessorComparison& comparison);

// A comparison by processor drawn: a group of bars per candidate and setting, one bar per
// processor in its colour (see the legend), each its time over the reference's with the ratio at
// its end, and a dashed line at 1, where the reference is. Needs a QGuiApplication.
QByteArray ProcessorPlot(const ProcessorComparison& comparison, PlotFormat format = PlotFormat::Svg);

} // namespace trunc32
