/*
 * Lays out and paints everything of a chart but its data. A ChartFrame takes its text sizes from
 * the painter it is built on, and these drive the margins: label widths go into Area(), and the
 * rectangle it returns goes on to DrawAxes(), DrawLegend() and DrawBorder(). Ticks land where
 * PixelX() and PixelY() put them, so data placed through the same two functions lines up with the
 * grid. DrawBorder() switches clipping off, which is one more reason to call it last.
 */
#include "ChartFrame.h"

#include <QPainter>

#include <algorithm>

namespace kelsit::viewer {

// The metrics are fixed here, so the painter needs its final font first; Line() and TextWidth() do
// not see a later change.
ChartFrame::ChartFrame(const QPainter& painter) : m_metrics(painter.font(), painter.device()) {}

double ChartFrame::LabelWidth(const QStringList& labels) const {
    double width = TextWidth(QStringLiteral("-0.0"));
    for (const QString& label : labels)
        width = std::max(width, TextWidth(label));
    return width;
}

// Gives each tick 2.2 text lines: with lines of 20 pixels, a height of 300 makes 300 / 44 = 6.8,
// so 6 ticks. A height of 60 would make 1, which is raised to 2.
int ChartFrame::ValueTickCount(double height) const {
    return std::max(2, static_cast<int>(height / (Line() * 2.2)));
}

QRect ChartFrame::Area(const QRect& rect, double leftLabelWidth, std::optional<double> rightLabelWidth,
                       double xLabelWidth) const {
    const double line = Line();
    // With lines of 20 pixels and labels 30 wide this is 30 + 32 + 10 = 72: the labels, the
    // upright title and the gaps between them.
    const int leftMargin = static_cast<int>(leftLabelWidth + line * 1.6 + 10);
    const int rightMargin = rightLabelWidth ? static_cast<int>(*rightLabelWidth + line * 1.6 + 10)
                                            : static_cast<int>(xLabelWidth / 2 + 8);
    const int top = static_cast<int>(line * 1.8);
    // Holds what DrawAxes() puts below the area: a gap of 6, a line of labels and a title box of
    // 1.4 lines.
    const int bottom = static_cast<int>(line * 2.6 + 8);
    return rect.adjusted(leftMargin, top, -rightMargin, -bottom);
}

// Maps range.low to the left edge and the far end of the span to left() + width(), one pixel past
// QRect's right(). The span must not be zero, as it is the divisor.
double ChartFrame::PixelX(const QRect& area, const PlotRange& range, double value) {
    return area.left() + (value - range.low) / range.Span() * area.width();
}

// Pixel rows grow downwards, so larger values are subtracted from the bottom. The + 1 makes up for
// QRect's bottom() being top() + height() - 1: with top 36 and height 200, range.low lands on 236
// and the middle of the range on 136.
double ChartFrame::PixelY(const QRect& area, const PlotRange& range, double value) {
    return area.bottom() + 1 - (value - range.low) / range.Span() * area.height();
}

void ChartFrame::DrawAxes(QPainter& painter, const QRect& rect, const QRect& area, const FrameAxis& x,
                          const FrameAxis& left, const FrameAxis* right) const {
    const double line = Line();
    // A pen of width 0 is cosmetic: it stays one pixel wide however the painter is scaled.
    painter.setPen(QPen(kChartGrid, 0));
    for (double t : x.ticks.positions) {
        const double px = PixelX(area, x.range, t);
        painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    }
    for (double t : left.ticks.positions) {
        const double py = PixelY(area, left.range, t);
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
    }
    painter.setPen(kChartFrame);
    for (std::size_t i = 0; i < x.ticks.positions.size(); ++i) {
        const double px = PixelX(area, x.range, x.ticks.positions[i]);
        if (x.marks)
            painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 4));
        const QRectF box(px - 60, area.bottom() + 6, 120, line);
        // Labels are looked up by the index of their position, so ticks.labels must be at least as
        // long as ticks.positions.
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, x.ticks.labels[i]);
    }
    auto drawValueLabels = [&](const FrameAxis& y, bool onRight) {
        for (std::size_t i = 0; i < y.ticks.positions.size(); ++i) {
            const double py = PixelY(area, y.range, y.ticks.positions[i]);
            const double edge = onRight ? area.right() + 1 : area.left();
            if (y.marks)
                painter.drawLine(QPointF(edge, py), QPointF(edge + (onRight ? 4 : -4), py));
            // Both boxes start 7 pixels from the edge, clear of the 4-pixel mark, and are centred
            // on the tick's height.
            const QRectF box = onRight ? QRectF(edge + 7, py - line / 2, 200, line)
                                       : QRectF(edge - 207, py - line / 2, 200, line);
            painter.drawText(box, (onRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             y.ticks.labels[i]);
        }
    };
    drawValueLabels(left, false);
    if (right)
        drawValueLabels(*right, true);

    QString xTitle = x.title;
    if (!x.ticks.caption.isEmpty())
        xTitle += QStringLiteral(", ") + x.ticks.caption;
    painter.drawText(QRectF(area.left(), area.bottom() + 6 + line, area.width(), line * 1.4),
                     Qt::AlignHCenter | Qt::AlignBottom, xTitle);
    // After the turn by -90 degrees the text runs upwards, so the box is as wide as the area is
    // high. Restoring the painter keeps the shift and the turn out of the next title.
    auto drawVertical = [&](const QString& text, double centreX) {
        painter.save();
        painter.translate(centreX, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-area.height() / 2.0, -line / 2, area.height(), line), Qt::AlignCenter, text);
        painter.restore();
    };
    drawVertical(left.title, rect.left() + line * 0.6 + 2);
    if (right)
        drawVertical(right->title, rect.right() - line * 0.6 - 2);
}

void ChartFrame::DrawLegend(QPainter& painter, const QRect& rect, const QRect& area,
                            const std::vector<LegendEntry>& entries) const {
    const double line = Line();
    double legendX = area.left();
    const double legendY = rect.top() + line * 0.3;
    // A long legend on a narrow chart stops at its edge, not in the next chart of a page.
    painter.save();
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Every entry whole: a legend wider than the chart is set smaller to fit its line.
    double wanted = 0;
    // These widths must match the steps of the drawing loop below: 16 or 27 to the text, then 18
    // after it.
    for (const LegendEntry& entry : entries)
        wanted += (entry.dot ? 16 : 27) + TextWidth(entry.name) + 18;
    const double room = rect.right() - area.left();
    QFontMetricsF metrics = m_metrics;
    if (wanted > room && painter.font().pointSizeF() > 0) {
        double text = 0;
        for (const LegendEntry& entry : entries)
            text += TextWidth(entry.name);
        QFont smaller = painter.font();
        // Only the text shrinks, not the symbols and gaps. With room 400 and two line entries of
        // 200 each, 490 is wanted, 90 of it fixed, so the scale is 310 / 400 = 0.775. It stops at
        // 0.5, and the clip cuts what is still too long.
        const double scale = std::max(0.5, (room - (wanted - text)) / text);
        smaller.setPointSizeF(painter.font().pointSizeF() * scale);
        painter.setFont(smaller);
        metrics = QFontMetricsF(smaller, painter.device());
    }
    for (const LegendEntry& entry : entries) {
        double textX = legendX + 27;
        if (entry.dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(entry.pen.color());
            painter.drawEllipse(QPointF(legendX + 6, legendY + line / 2), 4.5, 4.5);
            textX = legendX + 16;
        } else {
            painter.setPen(entry.pen);
            painter.drawLine(QPointF(legendX, legendY + line / 2), QPointF(legendX + 22, legendY + line / 2));
        }
        painter.setPen(kChartFrame);
        const double width = metrics.horizontalAdvance(entry.name);
        painter.drawText(QRectF(textX, legendY, width + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                         entry.name);
        legendX = textX + width + 18;
    }
    painter.restore();
}

void ChartFrame::DrawBorder(QPainter& painter, const QRect& area) {
    painter.setClipping(false);
    painter.setPen(kChartFrame);
    // Without this a brush left in the painter would fill the rectangle and cover the data.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

void ChartFrame::DrawPlaceholder(QPainter& painter, const QRect& rect, const QString& text) {
    painter.setPen(kChartFrame);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace kelsit::viewer
