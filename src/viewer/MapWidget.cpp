/*
 * Draws GPS fixes as dots joined by a track on longitude/latitude axes. The setters and view
 * methods only store points, rule, zoom or placeholder and ask for a repaint; paintEvent then
 * hands the widget's rectangle to Render, which works out the layout anew from that state. Render
 * changes none of it and takes painter and rectangle as arguments, so it can draw on other paint
 * devices too. A stored zoom replaces the extent of the points until ResetView or a double-click
 * drops it.
 */
#include "MapWidget.h"

#include "AxisTicks.h"
#include "ChartFrame.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelsit::viewer {
namespace {

const QColor kTrack(0x9a, 0xa4, 0xae);
const QColor kMeets(0x2e, 0x7d, 0x32);
const QColor kMisses(0xc6, 0x28, 0x28);
const QColor kUnknown(0x75, 0x75, 0x75);
const QColor kRejected(0xa0, 0xa0, 0xa0);

// The optional is tested before it is read: an empty one means there is no verdict, and gets its
// own grey instead of counting as a miss.
QColor ColourOf(const MapPoint& point) {
    if (!point.meetsRule)
        return kUnknown;
    return *point.meetsRule ? kMeets : kMisses;
}

} // namespace

MapWidget::MapWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 240);
    // Qt then skips erasing the background, so Render has to cover the whole rectangle; its white
    // fill comes before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapWidget::SetPoints(std::vector<MapPoint> points, survey::ProtectionRule rule) {
    m_points = std::move(points);
    m_rule = rule;
    update();
}

std::pair<QString, QString> MapWidget::RuleLegend() const {
    if (m_rule == survey::ProtectionRule::CriterionOrShift)
        return {tr("Protected (criterion or 100 mV shift)"), tr("Unprotected")};
    return {tr("Off meets the criterion"), tr("Off misses it")};
}

void MapWidget::ZoomTo(const MapBounds& bounds) {
    m_zoom = bounds;
    update();
}

void MapWidget::ResetView() {
    m_zoom.reset();
    update();
}

void MapWidget::mouseDoubleClickEvent(QMouseEvent*) {
    ResetView();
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
        ChartFrame::DrawPlaceholder(painter, rect,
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
    if (m_zoom) {
        west = m_zoom->west;
        east = m_zoom->east;
        south = m_zoom->south;
        north = m_zoom->north;
    }
    // Length of a degree of longitude relative to one of latitude at the middle latitude: 0.5 at
    // 60 degrees. The floor of 0.05 keeps the divisions by it below finite near the poles.
    const double squeeze = std::max(std::cos((south + north) / 2 * std::numbers::pi / 180.0), 0.05);
    // At least about 100 m across, padded by a twentieth on each side.
    const double minimumLat = 0.001;
    // The floor gives a single fix a span above zero; at squeeze 0.5 the least longitude span is
    // 0.002 degrees before padding.
    double latSpan = std::max(north - south, minimumLat) * 1.1;
    double lonSpan = std::max(east - west, minimumLat / squeeze) * 1.1;

    const ChartFrame frame(painter);
    const double labelWidth = frame.TextWidth(QStringLiteral("-000.0000"));
    const QRect area = frame.Area(rect, labelWidth, std::nullopt, labelWidth);
    // Equal scale: widen the span of the axis that has room to spare.
    const double pixelsPerMetreLike = std::min(area.width() / (lonSpan * squeeze), area.height() / latSpan);
    lonSpan = area.width() / (pixelsPerMetreLike * squeeze);
    latSpan = area.height() / pixelsPerMetreLike;
    const PlotRange lon{(west + east) / 2 - lonSpan / 2, (west + east) / 2 + lonSpan / 2};
    const PlotRange lat{(south + north) / 2 - latSpan / 2, (south + north) / 2 + latSpan / 2};
    auto map = [&](double longitude, double latitude) {
        return QPointF(ChartFrame::PixelX(area, lon, longitude), ChartFrame::PixelY(area, lat, latitude));
    };
    const FrameAxis x{
        lon, NumberTicks(lon.low, lon.high, std::max(2, static_cast<int>(area.width() / (labelWidth * 1.5)))),
        tr("Longitude (°)"), false};
    const FrameAxis y{lat, NumberTicks(lat.low, lat.high, frame.ValueTickCount(area.height())),
                      tr("Latitude (°)"), false};
    frame.DrawAxes(painter, rect, area, x, y);

    const auto [meets, misses] = RuleLegend();
    std::vector<LegendEntry> legend{{meets, QPen(kMeets), true}, {misses, QPen(kMisses), true}};
    if (std::any_of(m_points.begin(), m_points.end(), [](const MapPoint& p) { return !p.meetsRule; }))
        legend.push_back({tr("No cycle"), QPen(kUnknown), true});
    if (std::any_of(m_points.begin(), m_points.end(), [](const MapPoint& p) { return p.rejected; }))
        legend.push_back({tr("Not used for position"), QPen(kRejected), true});
    frame.DrawLegend(painter, rect, area, legend);

    // A zoom can leave fixes outside the area. The clip is set only after the axes and legend, so
    // it does not cut them.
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
    // The last piece has no break after it, so it is drawn here.
    painter.drawPolyline(piece);
    // A second pass puts the dots on top of the finished track. A rejected fix gets an outline and
    // no fill, whatever its verdict.
    for (const MapPoint& p : m_points) {
        painter.setPen(p.rejected ? QPen(kRejected, 1.2) : QPen(Qt::NoPen));
        painter.setBrush(p.rejected ? QBrush(Qt::NoBrush) : QBrush(ColourOf(p)));
        painter.drawEllipse(map(p.longitude, p.latitude), 3.5, 3.5);
    }
    ChartFrame::DrawBorder(painter, area);
    painter.restore();
}

} // namespace kelsit::viewer
