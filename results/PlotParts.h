#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "results/PlotReport.h"

class QColor;
class QPainter;

namespace trunc32 {

// What the plots draw alike: a value axis from 0, its grid, and the picture itself.

// The pictures' width, the labels' column at its left, the room at the right of the bars, and the
// height of the axis under them (the line, its tick labels and its unit).
inline constexpr int PlotWidth = 900;
inline constexpr int PlotLabelWidth = 300;
inline constexpr int PlotRightMargin = 90;
inline constexpr int PlotAxisHeight = 36;

// A value axis from 0 to a round number past the largest value: ticks 1, 2 or 5 times a power of
// ten apart, about five of them, so that bars drawn on one axis compare.
struct Axis {
    double step = 1;
    double end = 1;
};

Axis AxisUpTo(double largest);

// A tick's value with the decimals its step needs.
QString TickText(double value, double step);

// The axis drawn from left, scale units a value (width for the whole axis), over the rows from
// top to bottom: the grid
// under the bars (DrawGrid, before them), then the line, a tick and its value at each step, and
// the unit at its end (DrawValueAxis, below bottom).
void DrawGrid(QPainter& painter, const Axis& axis, double left, double scale, int top, int bottom);
void DrawValueAxis(QPainter& painter, const Axis& axis, double left, int width, int bottom, const QString& unit);

// A legend's entry at x in the header: a square of the colour, the text beside it.
void DrawLegendEntry(QPainter& painter, int x, const QColor& colour, const QString& text, int y = 38);

// A picture of that width and height drawn by draw with a 12-pixel DejaVu Sans on a QSvgGenerator;
// as PNG, that drawing rendered onto a white image a pixel per unit. Needs a QGuiApplication.
QByteArray DrawnPicture(int width, int height, const QString& title, const QString& description, PlotFormat format,
    const std::function<void(QPainter& painter)>& draw);

} // namespace trunc32
