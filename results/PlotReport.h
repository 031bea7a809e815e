#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

#include "results/RunRecord.h"

namespace trunc32 {

enum class PlotFormat { Svg, Png };

// The picture's format that a file's name says: .svg or .png, in either case, and "-" (standard
// output) SVG; none for any other name.
std::optional<PlotFormat> PlotFormatFor(std::string_view name);

// The medians of the ns per step, one panel per type and setting: a horizontal bar per candidate
// with a whisker from its fastest to its slowest round; the reference's bar drawn in its own
// colour and labelled "(reference)". Drawn with QPainter on a QSvgGenerator; the PNG is that
// drawing rendered onto an image of the same size. Needs a QGuiApplication.
QByteArray PlotReport(const RunRecord& record, PlotFormat format = PlotFormat::Svg);

// The two bar colours, for readers of the picture.
inline constexpr const char* CandidateBarColour = "#4c72b0";
inline constexpr const char* ReferenceBarColour = "#dd8452";
// --timing's panels (one per candidate, after the kernels'): a pair of bars per class of input.
inline constexpr const char* LatencyBarColour = "#55a868";
inline constexpr const char* ThroughputBarColour = "#8172b3";

} // namespace trunc32
