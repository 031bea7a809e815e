#pragma once

#include <QByteArray>

#include "results/RunRecord.h"

namespace trunc32 {

// The medians of the ns per step, one panel per type and setting: a horizontal bar per candidate
// with a whisker from its fastest to its slowest round; the reference's bar drawn in its own
// colour and labelled "(reference)". SVG, drawn with QPainter on a QSvgGenerator.
QByteArray PlotReport(const RunRecord& record);

// The two bar colours, for readers of the picture.
inline constexpr const char* CandidateBarColour = "#4c72b0";
inline constexpr const char* ReferenceBarColour = "#dd8452";

} // namespace trunc32
