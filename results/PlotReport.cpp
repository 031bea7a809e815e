#include "PlotReport.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

namespace {

constexpr int Width = 900;
constexpr int LabelWidth = 300;
constexpr int BarHeight = 18;
constexpr int RowHeight = 26;
constexpr int PanelGap = 40;

QString TypeName(InputType type) { return QString::fromLatin1(WordOf(type).data(), static_cast<qsizetype>(WordOf(type).size())); }

// The candidates of one type under one setting, reference included.
struct Panel {
    QString title;
    std::vector<const CandidateSummary*> rows;
};

std::vector<Panel> Panels(const std::vector<CandidateSummary>& summaries)
{
    std::vector<Panel> panels;
    for (const CandidateSummary& s : summaries) {
        const QString title = TypeName(s.type) + QStringLiteral(" at ") + s.setting.precision + u' ' + s.setting.rounding;
        auto panel = std::find_if(panels.begin(), panels.end(), [&](const Panel& p) { return p.title == title; });
        if (panel == panels.end())
            panel = panels.insert(panels.end(), Panel{title, {}});
        panel->rows.push_back(&s);
    }
    return panels;
}

} // namespace

QByteArray PlotReport(const RunRecord& record)
{
    const std::vector<CandidateSummary> summaries = Summarise(record.runs);
    const std::vector<Panel> panels = Panels(summaries);
    int height = 40;
    for (const Panel& panel : panels)
        height += PanelGap + RowHeight * static_cast<int>(panel.rows.size()) + 20;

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
    painter.drawText(QRect(10, 8, Width - 20, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Median ns per step (whiskers: min to max)   %1   %2").arg(record.context.processor.model, record.context.date));
    int y = 40;
    const int plotWidth = Width - LabelWidth - 80;
    for (const Panel& panel : panels) {
        double scale = 0;
        for (const CandidateSummary* s : panel.rows)
            scale = std::max(scale, s->nsPerStep.max);
        scale = scale > 0 ? plotWidth / scale : 0;
        y += PanelGap - 20;
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, y, Width - 20, 20), Qt::AlignLeft | Qt::AlignVCenter, panel.title);
        y += 20;
        for (const CandidateSummary* s : panel.rows) {
            const QString label = s->reference ? s->candidate + QStringLiteral(" (reference)") : s->candidate;
            painter.setPen(Qt::black);
            painter.drawText(QRect(10, y, LabelWidth - 20, BarHeight), Qt::AlignRight | Qt::AlignVCenter, label);
            const QColor colour(QLatin1String(s->reference ? ReferenceBarColour : CandidateBarColour));
            painter.fillRect(QRectF(LabelWidth, y, s->nsPerStep.median * scale, BarHeight), colour);
            // The whisker: a line from min to max with end ticks.
            painter.setPen(QPen(Qt::black, 1.5));
            const double mid = y + BarHeight / 2.0;
            const double lo = LabelWidth + s->nsPerStep.min * scale;
            const double hi = LabelWidth + s->nsPerStep.max * scale;
            painter.drawLine(QPointF(lo, mid), QPointF(hi, mid));
            painter.drawLine(QPointF(lo, mid - 5), QPointF(lo, mid + 5));
            painter.drawLine(QPointF(hi, mid - 5), QPointF(hi, mid + 5));
            painter.drawText(QRectF(hi + 6, y, 70, BarHeight), Qt::AlignLeft | Qt::AlignVCenter, ThreeDigits(s->nsPerStep.median));
            y += RowHeight;
        }
    }
    painter.end();
    return buffer.data();
}
