#include "results/PlotReport.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <map>

#include "report/SettingNames.h"

namespace trunc32 {

namespace {

constexpr int Width = 900;
constexpr int LabelWidth = 300;
constexpr int RightMargin = 90;
constexpr int BarHeight = 16;
constexpr int RowHeight = 34;       // the median's label above the bar, then the bar
constexpr int LabelHeight = 14;
constexpr int TitleHeight = 20;
constexpr int AxisHeight = 36;      // the axis line, its tick labels and its unit
constexpr int PanelGap = 16;
constexpr int HeaderHeight = 62;    // the caption and the legend


// The candidates of one type under one setting, reference included.
struct Panel {
    QString title;
    InputType type;
    std::vector<const CandidateSummary*> rows;
};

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

// A value axis from 0 to a round number past the largest value: ticks 1, 2 or 5 times a power of
// ten apart, about five of them, so bars of one type compare across its panels.
struct Axis {
    double step = 1;
    double end = 1;
};

Axis AxisUpTo(double largest)
{
    if (!(largest > 0))
        return {};
    const double power = std::pow(10.0, std::floor(std::log10(largest / 5)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (largest / step <= 6 * (1 + 1e-9))   // a time read back from seconds may lie a hair above
            break;
    }
    return {step, std::ceil(largest / step * (1 - 1e-9)) * step};
}

QString TickText(double value, double step)
{
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(value, 'f', decimals);
}

int PlotWidth() { return Width - LabelWidth - RightMargin; }

// The grid under a panel's bars, one line per tick, from top to bottom.
void DrawGrid(QPainter& painter, const Axis& axis, int top, int bottom)
{
    const double scale = PlotWidth() / axis.end;
    painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
    const int ticks = static_cast<int>(std::lround(axis.end / axis.step));
    for (int i = 0; i <= ticks; ++i)
        painter.drawLine(QPointF(LabelWidth + i * axis.step * scale, top), QPointF(LabelWidth + i * axis.step * scale, bottom));
}

// The value axis under a panel: a line, a tick and its value at each step, and the unit at its end.
void DrawAxis(QPainter& painter, const Axis& axis, int bottom, const QString& unit)
{
    const int plotWidth = PlotWidth();
    const double scale = plotWidth / axis.end;
    const int ticks = static_cast<int>(std::lround(axis.end / axis.step));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(LabelWidth, bottom), QPointF(LabelWidth + plotWidth, bottom));
    for (int i = 0; i <= ticks; ++i) {
        const double tick = i * axis.step;
        const double x = LabelWidth + tick * scale;
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom + 4));
        painter.drawText(QRectF(x - 40, bottom + 5, 80, 14), Qt::AlignHCenter | Qt::AlignTop, TickText(tick, axis.step));
    }
    painter.drawText(QRectF(LabelWidth, bottom + 19, plotWidth, 14), Qt::AlignRight | Qt::AlignTop, unit);
}

constexpr int TimingRowHeight = 2 * BarHeight + 6;

// The --timing panels, one per candidate: a pair of bars per class, latency above throughput, in
// cycles per call on one axis for all of them. Returns the y below the last.
int DrawTimings(QPainter& painter, const std::vector<TimingRecord>& timings, int y)
{
    double largest = 0;
    for (const TimingRecord& timing : timings)
        for (const ClassTiming& c : timing.result.classes)
            largest = std::max({largest, c.latency.cycles, c.throughput.cycles});
    const Axis axis = AxisUpTo(largest);
    const double scale = PlotWidth() / axis.end;
    for (const TimingRecord& timing : timings) {
        const TimingResult& r = timing.result;
        y += PanelGap;
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, y, Width - 20, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1 (%2 at %3 %4): cycles per call").arg(QString::fromStdString(r.candidate), TypeText(r.type),
                timing.setting.precision, timing.setting.rounding));
        y += TitleHeight;
        const int bottom = y + TimingRowHeight * static_cast<int>(r.classes.size());
        DrawGrid(painter, axis, y, bottom);
        for (const ClassTiming& c : r.classes) {
            const TimingClassRow& row = TimingClassRowOf(c.timingClass);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(10, y, LabelWidth - 20, 2 * BarHeight), Qt::AlignRight | Qt::AlignVCenter,
                QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())) + (c.invalidMasked ? "*" : ""));
            int barTop = y;
            for (const auto& [figure, colour] : {std::pair{c.latency.cycles, LatencyBarColour}, std::pair{c.throughput.cycles, ThroughputBarColour}}) {
                // A latency below 0 (the result does not wait on the input) has no bar, only its figure.
                const double end = LabelWidth + std::max(0.0, figure) * scale;
                if (figure > 0)
                    painter.fillRect(QRectF(LabelWidth, barTop, end - LabelWidth, BarHeight), QColor(QLatin1String(colour)));
                painter.setPen(Qt::black);
                painter.drawText(QRectF(end + 4, barTop, 80, BarHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::number(figure, 'f', 1));
                barTop += BarHeight;
            }
            y += TimingRowHeight;
        }
        DrawAxis(painter, axis, bottom, QStringLiteral("cycles per call (* invalid masked)"));
        y = bottom + AxisHeight;
    }
    return y;
}

} // namespace

namespace {

// The SVG rendered onto a white image a pixel per unit of its view box (its stated size is in
// millimetres, which a renderer reads at its own resolution).
QByteArray RenderedPng(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    QImage image(renderer.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return png.data();
}

} // namespace

std::optional<PlotFormat> PlotFormatFor(std::string_view name)
{
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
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
    std::map<InputType, Axis> axes;
    {
        std::map<InputType, double> largest;
        for (const CandidateSummary& s : summaries)
            largest[s.type] = std::max(largest[s.type], s.nsPerStep.max);
        for (const auto& [type, value] : largest)
            axes[type] = AxisUpTo(value);
    }
    int height = HeaderHeight;
    for (const Panel& panel : panels)
        height += PanelGap + TitleHeight + RowHeight * static_cast<int>(panel.rows.size()) + AxisHeight;
    for (const TimingRecord& timing : record.timings)
        height += PanelGap + TitleHeight + TimingRowHeight * static_cast<int>(timing.result.classes.size()) + AxisHeight;

    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(Width, height));
    generator.setViewBox(QRect(0, 0, Width, height));
    generator.setTitle(QStringLiteral("trunc32bench: ns per step"));
    generator.setDescription(QStringLiteral("Median ns per step, whiskers from min to max over %1's rounds").arg(record.context.hostName));

    QPainter painter(&generator);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    const QString caption = summaries.empty() ? QStringLiteral("Median cycles per call per class of input")
                                              : QStringLiteral("Median ns per step (whiskers: min to max)");
    painter.drawText(QRect(10, 8, Width - 20, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("%1   %2   %3").arg(caption, QString::fromStdString(record.context.processor.model), record.context.date));

    // The legend: which colour is which.
    const auto legendEntry = [&](int x, const char* colour, const QString& text) {
        painter.fillRect(QRect(x, 38, 14, 14), QColor(QLatin1String(colour)));
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + 20, 32, 260, 26), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    int legendX = LabelWidth;
    const auto legendPair = [&](const char* first, const QString& firstText, const char* second, const QString& secondText) {
        legendEntry(legendX, first, firstText);
        legendEntry(legendX + 140, second, secondText);
        legendX += 280;
    };
    if (!summaries.empty())
        legendPair(CandidateBarColour, QStringLiteral("candidate"), ReferenceBarColour, QStringLiteral("reference"));
    if (!record.timings.empty())
        legendPair(LatencyBarColour, QStringLiteral("latency"), ThroughputBarColour, QStringLiteral("throughput"));

    int y = HeaderHeight;
    const int plotWidth = PlotWidth();
    for (const Panel& panel : panels) {
        const Axis axis = axes[panel.type];
        const double scale = plotWidth / axis.end;
        y += PanelGap;
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, y, Width - 20, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter, panel.title);
        y += TitleHeight;
        const int top = y;
        const int bottom = y + RowHeight * static_cast<int>(panel.rows.size());

        DrawGrid(painter, axis, top, bottom);

        for (const CandidateSummary* s : panel.rows) {
            const QString label = s->reference ? s->candidate + QStringLiteral(" (reference)") : s->candidate;
            const double barTop = y + LabelHeight + 2;
            painter.setPen(Qt::black);
            painter.drawText(QRectF(10, barTop, LabelWidth - 20, BarHeight), Qt::AlignRight | Qt::AlignVCenter, label);
            const QColor colour(QLatin1String(s->reference ? ReferenceBarColour : CandidateBarColour));
            const double end = LabelWidth + s->nsPerStep.median * scale;
            painter.fillRect(QRectF(LabelWidth, barTop, end - LabelWidth, BarHeight), colour);
            // The whisker: a line from min to max with end ticks.
            painter.setPen(QPen(Qt::black, 1.5));
            const double mid = barTop + BarHeight / 2.0;
            const double lo = LabelWidth + s->nsPerStep.min * scale;
            const double hi = LabelWidth + s->nsPerStep.max * scale;
            painter.drawLine(QPointF(lo, mid), QPointF(hi, mid));
            painter.drawLine(QPointF(lo, mid - 5), QPointF(lo, mid + 5));
            painter.drawLine(QPointF(hi, mid - 5), QPointF(hi, mid + 5));
            // The median over the bar's end, clear of the whisker.
            painter.drawText(QRectF(end - 40, y, 80, LabelHeight), Qt::AlignHCenter | Qt::AlignBottom, ThreeDigits(s->nsPerStep.median));
            y += RowHeight;
        }

        DrawAxis(painter, axis, bottom, QStringLiteral("ns per step"));
        y = bottom + AxisHeight;
    }
    DrawTimings(painter, record.timings, y);
    painter.end();
    return format == PlotFormat::Png ? RenderedPng(buffer.data()) : buffer.data();
}

} // namespace trunc32
