/*
 * Draws a group of bars per run, one bar per processor, each as long as the run's time over the
 * reference's. PlottedRows picks the runs, ProcessorPlot works out the axis and the height from
 * them, and the callback then paints legend, grid, groups, the line at 1 and the axis, in that
 * order, so that the grid lies under the bars and the line over them.
 */
#include "results/ProcessorPlot.h"

#include <QPainter>

#include <algorithm>
#include <array>

#include "results/PlotParts.h"

namespace trunc32 {

namespace {

constexpr int BarHeight = 14;
constexpr int BarGap = 3;
constexpr int GroupGap = 14;
constexpr int LegendLine = 20;

// A colour per processor, taken in turn.
constexpr std::array<const char*, 8> ProcessorColours{CandidateBarColour, ReferenceBarColour, "#55a868", "#c44e52", "#8172b3",
    "#937860", "#da8bc3", "#8c8c8c"};

// With more than eight processors the colours repeat: index 8 takes that of index 0. The order of
// the bars within a group still follows the legend's numbers.
QColor ColourOf(std::size_t processor) { return QColor(QLatin1String(ProcessorColours[processor % ProcessorColours.size()])); }

} // namespace

// A reference's ratio is 1 wherever it ran and would add nothing, so its rows are left out, as are
// runs with no ratio on any processor. The pointers are into comparison, which must outlive the
// result.
std::vector<const ProcessorRow*> PlottedRows(const ProcessorComparison& comparison)
{
    std::vector<const ProcessorRow*> rows;
    for (const ProcessorRow& row : comparison.rows)
        if (!row.reference && std::any_of(row.cells.begin(), row.cells.end(), [](const ProcessorCell& cell) { return cell.ratio.has_value(); }))
            rows.push_back(&row);
    return rows;
}

QByteArray ProcessorPlot(const ProcessorComparison& comparison, PlotFormat format)
{
    const std::vector<const ProcessorRow*> rows = PlottedRows(comparison);
    const int processors = static_cast<int>(comparison.processors.size());
    double largest = 1;   // the reference's line stays on the axis
    for (const ProcessorRow* row : rows)
        for (const ProcessorCell& cell : row->cells)
            largest = std::max(largest, cell.ratio.value_or(0));
    const Axis axis = AxisUpTo(largest);
    const int groupHeight = processors * (BarHeight + BarGap) - BarGap;
    // The legend has a line of 20 per processor, so the plot's top moves down with their number:
    // three give a header of 98.
    const int header = 38 + LegendLine * processors;
    const int top = header + GroupGap;
    const int bottom = top + static_cast<int>(rows.size()) * (groupHeight + GroupGap);
    const int height = bottom + PlotAxisHeight;
    const int plotWidth = PlotWidth - PlotLabelWidth - PlotRightMargin;
    const double scale = plotWidth / axis.end;

    const QString title = QStringLiteral("trunc32bench: time over the reference's, by processor");
    const QString description = QStringLiteral("Median over every round of each processor's documents of each run's time over its type's reference's");
    return DrawnPicture(PlotWidth, height, title, description, format, [&](QPainter& painter) {
        painter.drawText(QRect(10, 8, PlotWidth - 20, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Time over the reference's in the same run (median over every round), by processor"));
        for (int p = 0; p < processors; ++p)
            DrawLegendEntry(painter, 10, ColourOf(static_cast<std::size_t>(p)),
                QStringLiteral("[%1] %2").arg(p + 1).arg(ProcessorText(comparison.processors[static_cast<std::size_t>(p)].processor)),
                38 + LegendLine * p);

        DrawGrid(painter, axis, PlotLabelWidth, scale, top, bottom);
        int y = top;
        for (const ProcessorRow* row : rows) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(10, y, PlotLabelWidth - 20, groupHeight), Qt::AlignRight | Qt::AlignVCenter, PrintableName(row->runName));
            // A processor without a ratio keeps its slot, with a dash at the axis's zero in place
            // of a bar, so a position means the same processor in each group.
            for (std::size_t p = 0; p < row->cells.size(); ++p) {
                const std::optional<double>& ratio = row->cells[p].ratio;
                const double barTop = y + static_cast<double>(p) * (BarHeight + BarGap);
                const double end = PlotLabelWidth + ratio.value_or(0) * scale;
                if (ratio)
                    painter.fillRect(QRectF(PlotLabelWidth, barTop, end - PlotLabelWidth, BarHeight), ColourOf(p));
                painter.setPen(Qt::black);
                painter.drawText(QRectF(end + 4, barTop, PlotRightMargin + plotWidth, BarHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    ratio ? RatioText(*ratio) : QStringLiteral("-"));
            }
            y += groupHeight + GroupGap;
        }
        // Where the reference is: a ratio of 1.
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // One times scale is the ratio 1, and since largest starts at 1 the axis reaches at least
        // that far. With 510 pixels and an axis ending at 2, the line is at 300 + 255 = 555.
        painter.drawLine(QPointF(PlotLabelWidth + scale, top - 4), QPointF(PlotLabelWidth + scale, bottom));
        DrawValueAxis(painter, axis, PlotLabelWidth, plotWidth, bottom, QStringLiteral("time over the reference's"));
    });
}

} // namespace trunc32
