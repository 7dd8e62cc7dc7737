#include "MapWidget.h"

#include "AxisTicks.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelsit::viewer {
namespace {

const QColor kFrame(0x55, 0x5b, 0x63);
const QColor kGrid(0xe3, 0xe6, 0xea);
const QColor kTrack(0x9a, 0xa4, 0xae);
const QColor kMeets(0x2e, 0x7d, 0x32);
const QColor kMisses(0xc6, 0x28, 0x28);
const QColor kUnknown(0x75, 0x75, 0x75);
const QColor kRejected(0xa0, 0xa0, 0xa0);

QColor ColourOf(const MapPoint& point) {
    if (!point.meetsCriterion)
        return kUnknown;
    return *point.meetsCriterion ? kMeets : kMisses;
}

} // namespace

MapWidget::MapWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapWidget::SetPoints(std::vector<MapPoint> points) {
    m_points = std::move(points);
    update();
}

void MapWidget::SetPlaceholder(const QString& text) {
    m_placeholder = text;
    update();
}

void MapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter, rect());
}

void MapWidget::Render(QPainter& painter, const QRect& rect) const {
    painter.save();
    painter.fillRect(rect, Qt::white);
    if (m_points.empty()) {
        painter.setPen(kFrame);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap,
                         m_placeholder.isEmpty() ? tr("No GPS fixes") : m_placeholder);
        painter.restore();
        return;
    }
    double west = m_points.front().longitude, east = west;
    double south = m_points.front().latitude, north = south;
    for (const MapPoint& p : m_points) {
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
        south = std::min(south, p.latitude);
        north = std::max(north, p.latitude);
    }
    const double squeeze = std::max(std::cos((south + north) / 2 * std::numbers::pi / 180.0), 0.05);
    // At least about 100 m across, padded by a twentieth on each side.
    const double minimumLat = 0.001;
    double latSpan = std::max(north - south, minimumLat) * 1.1;
    double lonSpan = std::max(east - west, minimumLat / squeeze) * 1.1;

    const QFontMetricsF metrics(painter.font(), painter.device());
    const double line = metrics.height();
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("-000.0000"));
    QRectF area = QRectF(rect).adjusted(labelWidth + line * 1.6 + 10, line * 1.8, -labelWidth / 2 - 8,
                                        -(line * 2.6 + 8));
    // Equal scale: widen the span of the axis that has room to spare.
    const double pixelsPerMetreLike = std::min(area.width() / (lonSpan * squeeze), area.height() / latSpan);
    lonSpan = area.width() / (pixelsPerMetreLike * squeeze);
    latSpan = area.height() / pixelsPerMetreLike;
    const double lonLow = (west + east) / 2 - lonSpan / 2, latLow = (south + north) / 2 - latSpan / 2;
    auto map = [&](double lon, double lat) {
        return QPointF(area.left() + (lon - lonLow) / lonSpan * area.width(),
                       area.bottom() - (lat - latLow) / latSpan * area.height());
    };

    const AxisTicks lonTicks = NumberTicks(lonLow, lonLow + lonSpan,
                                           std::max(2, static_cast<int>(area.width() / (labelWidth * 1.5))));
    const AxisTicks latTicks =
        NumberTicks(latLow, latLow + latSpan, std::max(2, static_cast<int>(area.height() / (line * 2.2))));
    for (std::size_t i = 0; i < lonTicks.positions.size(); ++i) {
        const double x = map(lonTicks.positions[i], latLow).x();
        painter.setPen(kGrid);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(kFrame);
        painter.drawText(QRectF(x - 60, area.bottom() + 6, 120, line), Qt::AlignHCenter | Qt::AlignTop,
                         lonTicks.labels[i]);
    }
    for (std::size_t i = 0; i < latTicks.positions.size(); ++i) {
        const double y = map(lonLow, latTicks.positions[i]).y();
        painter.setPen(kGrid);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(kFrame);
        painter.drawText(QRectF(area.left() - 207, y - line / 2, 200, line),
                         Qt::AlignRight | Qt::AlignVCenter, latTicks.labels[i]);
    }
    painter.drawText(QRectF(area.left(), area.bottom() + 6 + line, area.width(), line * 1.4),
                     Qt::AlignHCenter | Qt::AlignBottom, tr("Longitude (°)"));
    painter.save();
    painter.translate(rect.left() + line * 0.6 + 2, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, -line / 2, area.height(), line), Qt::AlignCenter,
                     tr("Latitude (°)"));
    painter.restore();

    // Legend above the map.
    double legendX = area.left();
    const double legendY = rect.top() + line * 0.3;
    auto legendEntry = [&](const QString& name, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(legendX + 6, legendY + line / 2), 4.5, 4.5);
        painter.setPen(kFrame);
        const double width = metrics.horizontalAdvance(name);
        painter.drawText(QRectF(legendX + 16, legendY, width + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                         name);
        legendX += 16 + width + 18;
    };
    legendEntry(tr("Off meets the criterion"), kMeets);
    legendEntry(tr("Off misses it"), kMisses);
    if (std::any_of(m_points.begin(), m_points.end(), [](const MapPoint& p) { return !p.meetsCriterion; }))
        legendEntry(tr("No cycle"), kUnknown);
    if (std::any_of(m_points.begin(), m_points.end(), [](const MapPoint& p) { return p.rejected; }))
        legendEntry(tr("Not used for position"), kRejected);

    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The track joins the accepted fixes only, and breaks at each GPS gap.
    painter.setPen(QPen(kTrack, 1.5));
    painter.setBrush(Qt::NoBrush);
    QPolygonF piece;
    for (const MapPoint& p : m_points) {
        if (p.rejected)
            continue;
        if (p.breakBefore) {
            painter.drawPolyline(piece);
            piece.clear();
        }
        piece << map(p.longitude, p.latitude);
    }
    painter.drawPolyline(piece);
    for (const MapPoint& p : m_points) {
        painter.setPen(p.rejected ? QPen(kRejected, 1.2) : QPen(Qt::NoPen));
        painter.setBrush(p.rejected ? QBrush(Qt::NoBrush) : QBrush(ColourOf(p)));
        painter.drawEllipse(map(p.longitude, p.latitude), 3.5, 3.5);
    }
    painter.setClipping(false);
    painter.setPen(kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.restore();
}

} // namespace kelsit::viewer
