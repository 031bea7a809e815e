/*
 * Turns a run's rounds and timings into one tall picture of horizontal bar charts. PlotReport
 * summarises the runs, groups the summaries into panels, gives each input type one axis, and adds
 * up the height before anything is painted, because the picture's size must be known first. Its
 * callback then paints from the top down with a running y: caption, legend, the kernel panels, and
 * last the timing panels in DrawTimings. The height sums and the painting use the same constants
 * and must change together, or the lowest panels run off the picture.
 */
#include "results/PlotReport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

#include "report/SettingNames.h"
#include "results/PlotParts.h"

namespace trunc32 {

namespace {

constexpr int BarHeight = 16;
constexpr int RowHeight = 34;       // the median's label above the bar, then the bar
constexpr int LabelHeight = 14;
constexpr int TitleHeight = 20;
constexpr int PanelGap = 16;
constexpr int HeaderHeight = 62;    // the caption and the legend


// The candidates of one type under one setting, reference included.
struct Panel {
    QString title;
    InputType type;
    std::vector<const CandidateSummary*> rows;
};

// Panels come in the order their title is first met, and rows in the order of the summaries. The
// title is the grouping key: type, precision and rounding all stand in it. The rows point into
// summaries, which must outlive the panels and not be resized.
std::vector<Panel> Panels(const std::vector<CandidateSummary>& summaries)
{
    std::vector<Panel> panels;
    for (const CandidateSummary& s : summaries) {
        const QString title = TypeText(s.type) + QStringLiteral(" at ") + s.setting.precision + u' ' + s.setting.rounding;
        auto panel = std::find_if(panels.begin(), panels.end(), [&](const Panel& p) { return p.title == title; });
        if (panel == panels.end())
            panel = panels.insert(panels.end(), Panel{title, s.type, {}});
        panel->rows.push_back(&s);
    }
    return panels;
}

constexpr int TimingRowHeight = 2 * BarHeight + 6;

// The --timing panels, one per candidate: a pair of bars per class, latency above throughput, in
// cycles per call on one axis for all of them. Returns the y below the last.
int DrawTimings(QPainter& painter, const std::vector<TimingRecord>& timings, int y)
{
    // Starting at 0 leaves negative figures out of the axis; with nothing above 0, AxisUpTo gives
    // its default axis.
    double largest = 0;
    for (const TimingRecord& timing : timings)
        for (const ClassTiming& c : timing.result.classes)
            largest = std::max({largest, c.latency.cycles, c.throughput.cycles});
    const Axis axis = AxisUpTo(largest);
    const int plotWidth = PlotWidth - PlotLabelWidth - PlotRightMargin;
    // Pixels per cycle: the plot is 900 - 300 - 90 = 510 wide, so an axis ending at 25 gives 20.4.
    const double scale = plotWidth / axis.end;
    for (const TimingRecord& timing : timings) {
        const TimingResult& r = timing.result;
        y += PanelGap;
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, y, PlotWidth - 20, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1 (%2 at %3 %4): cycles per call").arg(QString::fromStdString(r.candidate), TypeText(r.type),
                timing.setting.precision, timing.setting.rounding));
        y += TitleHeight;
        // The bottom is worked out before the rows are drawn, since the grid has to be painted
        // first to lie under the bars.
        const int bottom = y + TimingRowHeight * static_cast<int>(r.classes.size());
        DrawGrid(painter, axis, PlotLabelWidth, scale, y, bottom);
        for (const ClassTiming& c : r.classes) {
            const TimingClassRow& row = TimingClassRowOf(c.timingClass);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(10, y, PlotLabelWidth - 20, 2 * BarHeight), Qt::AlignRight | Qt::AlignVCenter,
                QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())) + (c.invalidMasked ? "*" : ""));
            int barTop = y;
            for (const auto& [figure, colour] : {std::pair{c.latency.cycles, LatencyBarColour}, std::pair{c.throughput.cycles, ThroughputBarColour}}) {
                // A latency below 0 (the result does not wait on the input) has no bar, only its figure.
                const double end = PlotLabelWidth + std::max(0.0, figure) * scale;
                if (figure > 0)
                    painter.fillRect(QRectF(PlotLabelWidth, barTop, end - PlotLabelWidth, BarHeight), QColor(QLatin1String(colour)));
                painter.setPen(Qt::black);
                painter.drawText(QRectF(end + 4, barTop, 80, BarHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::number(figure, 'f', 1));
                barTop += BarHeight;
            }
            y += TimingRowHeight;
        }
        DrawValueAxis(painter, axis, PlotLabelWidth, plotWidth, bottom, QStringLiteral("cycles per call (* invalid masked)"));
        // The rows have already brought y to bottom; the axis line, its tick labels and its unit
        // take the next 36 pixels.
        y = bottom + PlotAxisHeight;
    }
    return y;
}

} // namespace

std::optional<PlotFormat> PlotFormatFor(std::string_view name)
{
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Only the ending counts, so "Run.SVG" is SVG; a bare "-" must match whole, and a name such as
    // "-.txt" falls through to none.
    if (name == "-" || text.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return PlotFormat::Svg;
    if (text.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return PlotFormat::Png;
    return std::nullopt;
}

QByteArray PlotReport(const RunRecord& record, PlotFormat format)
{
    const std::vector<CandidateSummary> summaries = Summarise(record.runs);
    const std::vector<Panel> panels = Panels(summaries);
    // One axis per input type, not per panel: the same type under two settings is drawn to the
    // same scale, so its bars can be compared between panels.
    std::map<InputType, Axis> axes;
    {
        // The slowest round, not the median, sets the axis, because the whiskers reach to max. A
        // type not yet in the map starts at 0.
        std::map<InputType, double> largest;
        for (const CandidateSummary& s : summaries)
            largest[s.type] = std::max(largest[s.type], s.nsPerStep.max);
        for (const auto& [type, value] : largest)
            axes[type] = AxisUpTo(value);
    }
    // One panel of three rows and no timings: 62 + 16 + 20 + 3 * 34 + 36 = 236 pixels.
    int height = HeaderHeight;
    for (const Panel& panel : panels)
        height += PanelGap + TitleHeight + RowHeight * static_cast<int>(panel.rows.size()) + PlotAxisHeight;
    for (const TimingRecord& timing : record.timings)
        height += PanelGap + TitleHeight + TimingRowHeight * static_cast<int>(timing.result.classes.size()) + PlotAxisHeight;

    const QString title = QStringLiteral("trunc32bench: ns per step");
    const QString description = QStringLiteral("Median ns per step, whiskers from min to max over %1's rounds").arg(record.context.hostName);
    return DrawnPicture(PlotWidth, height, title, description, format, [&](QPainter& painter) {
        const QString caption = summaries.empty() ? QStringLiteral("Median cycles per call per class of input")
                                                  : QStringLiteral("Median ns per step (whiskers: min to max)");
        painter.drawText(QRect(10, 8, PlotWidth - 20, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1   %2   %3").arg(caption, QString::fromStdString(record.context.processor.model), record.context.date));

        // The legend: which colour is which.
        int legendX = PlotLabelWidth;
        // Captured by reference, legendX moves on with each pair: the first pair's squares are at
        // 300 and 440, a second pair's at 580 and 720. A pair drawn alone takes the first place.
        const auto legendPair = [&](const char* first, const QString& firstText, const char* second, const QString& secondText) {
            DrawLegendEntry(painter, legendX, QColor(QLatin1String(first)), firstText);
            DrawLegendEntry(painter, legendX + 140, QColor(QLatin1String(second)), secondText);
            legendX += 280;
        };
        if (!summaries.empty())
            legendPair(CandidateBarColour, QStringLiteral("candidate"), ReferenceBarColour, QStringLiteral("reference"));
        if (!record.timings.empty())
            legendPair(LatencyBarColour, QStringLiteral("latency"), ThroughputBarColour, QStringLiteral("throughput"));

        int y = HeaderHeight;
        const int plotWidth = PlotWidth - PlotLabelWidth - PlotRightMargin;
        for (const Panel& panel : panels) {
            const Axis axis = axes[panel.type];
            const double scale = plotWidth / axis.end;
            y += PanelGap;
            painter.setPen(Qt::black);
            painter.drawText(QRect(10, y, PlotWidth - 20, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter, panel.title);
            y += TitleHeight;
            const int top = y;
            const int bottom = y + RowHeight * static_cast<int>(panel.rows.size());

            DrawGrid(painter, axis, PlotLabelWidth, scale, top, bottom);

            for (const CandidateSummary* s : panel.rows) {
                const QString label = s->reference ? s->candidate + QStringLiteral(" (reference)") : s->candidate;
                // Within a row of 34: 14 for the median's text, 2 of space, 16 of bar, and 2 left
                // before the next row.
                const double barTop = y + LabelHeight + 2;
                // DrawGrid leaves a pale grey pen behind, which would colour the first label, so
                // the pen is set again before the text.
                painter.setPen(Qt::black);
                painter.drawText(QRectF(10, barTop, PlotLabelWidth - 20, BarHeight), Qt::AlignRight | Qt::AlignVCenter, label);
                const QColor colour(QLatin1String(s->reference ? ReferenceBarColour : CandidateBarColour));
                const double end = PlotLabelWidth + s->nsPerStep.median * scale;
                painter.fillRect(QRectF(PlotLabelWidth, barTop, end - PlotLabelWidth, BarHeight), colour);
                // The whisker: a line from min to max with end ticks.
                painter.setPen(QPen(Qt::black, 1.5));
                const double mid = barTop + BarHeight / 2.0;
                const double lo = PlotLabelWidth + s->nsPerStep.min * scale;
                const double hi = PlotLabelWidth + s->nsPerStep.max * scale;
                painter.drawLine(QPointF(lo, mid), QPointF(hi, mid));
                painter.drawLine(QPointF(lo, mid - 5), QPointF(lo, mid + 5));
                painter.drawLine(QPointF(hi, mid - 5), QPointF(hi, mid + 5));
                // The median over the bar's end, clear of the whisker.
                painter.drawText(QRectF(end - 40, y, 80, LabelHeight), Qt::AlignHCenter | Qt::AlignBottom, ThreeDigits(s->nsPerStep.median));
                y += RowHeight;
            }

            DrawValueAxis(painter, axis, PlotLabelWidth, plotWidth, bottom, QStringLiteral("ns per step"));
            y = bottom + PlotAxisHeight;
        }
        // Timings start where the last kernel panel ended, or right under the header when there
        // are no kernel panels.
        if (!record.timings.empty())
            DrawTimings(painter, record.timings, y);
    });
}

} // namespace trunc32
