/*
 * Draws what the plots share and turns a painted picture into bytes. A plot asks AxisUpTo for a
 * step and an end, derives its pixels per value from that end, then paints inside the callback it
 * gives to DrawnPicture. DrawnPicture paints on an SVG generator whichever format is wanted; for
 * PNG, RenderedPng reads that SVG back and rasterises it, so both formats come from the same
 * drawing.
 */
#include "results/PlotParts.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <cmath>

namespace trunc32 {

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

Axis AxisUpTo(double largest)
{
    // Written as a negation so that NaN lands here too, not only 0 and negatives; the default axis
    // ends at 1, which leaves callers a divisor above 0.
    if (!(largest > 0))
        return {};
    // For 23: 23 / 5 = 4.6 gives a power of 1; steps 1 and 2 would need 23 and 11.5 ticks, step 5
    // needs 4.6 and is taken, and the axis ends at 25.
    const double power = std::pow(10.0, std::floor(std::log10(largest / 5)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (largest / step <= 6 * (1 + 1e-9))   // a time read back from seconds may lie a hair above
            break;
    }
    // The factor just under 1 keeps a value on a tick, or a hair above it, from gaining an empty
    // step: 30 at step 5 ends at 30, not 35.
    return {step, std::ceil(largest / step * (1 - 1e-9)) * step};
}

QString TickText(double value, double step)
{
    // A step of 0.2 gives 0.7, rounded up to one decimal; 0.05 gives two. The 1e-9 keeps noise in
    // the logarithm of a power such as 0.01 from adding a third.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(value, 'f', decimals);
}

void DrawGrid(QPainter& painter, const Axis& axis, double left, double scale, int top, int bottom)
{
    painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
    const int ticks = static_cast<int>(std::lround(axis.end / axis.step));
    for (int i = 0; i <= ticks; ++i)
        painter.drawLine(QPointF(left + i * axis.step * scale, top), QPointF(left + i * axis.step * scale, bottom));
}

void DrawValueAxis(QPainter& painter, const Axis& axis, double left, int width, int bottom, const QString& unit)
{
    const double scale = width / axis.end;
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(left, bottom), QPointF(left + width, bottom));
    const int ticks = static_cast<int>(std::lround(axis.end / axis.step));
    for (int i = 0; i <= ticks; ++i) {
        const double tick = i * axis.step;
        const double x = left + tick * scale;
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom + 4));
        painter.drawText(QRectF(x - 40, bottom + 5, 80, 14), Qt::AlignHCenter | Qt::AlignTop, TickText(tick, axis.step));
    }
    painter.drawText(QRectF(left, bottom + 19, width, 14), Qt::AlignRight | Qt::AlignTop, unit);
}

void DrawLegendEntry(QPainter& painter, int x, const QColor& colour, const QString& text, int y)
{
    painter.fillRect(QRect(x, y, 14, 14), colour);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x + 20, y - 6, 260, 26), Qt::AlignLeft | Qt::AlignVCenter, text);
}

QByteArray DrawnPicture(int width, int height, const QString& title, const QString& description, PlotFormat format,
    const std::function<void(QPainter& painter)>& draw)
{
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(title);
    generator.setDescription(description);
    QPainter painter(&generator);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    draw(painter);
    // The generator completes the SVG when painting ends, so the buffer is read only after this.
    painter.end();
    return format == PlotFormat::Png ? RenderedPng(buffer.data()) : buffer.data();
}

} // namespace trunc32
