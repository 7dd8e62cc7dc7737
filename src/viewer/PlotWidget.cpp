#include "PlotWidget.h"

#include "AxisTicks.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kelsit::viewer {
namespace {

const QColor kGrid(0xe3, 0xe6, 0xea);
const QColor kFrame(0x55, 0x5b, 0x63);
const QColor kCriterion(0xc6, 0x28, 0x28);
constexpr double kMinimumSpan = 1e-3;

PlotRange Padded(const ValueRange& values, double fallbackLow, double fallbackHigh) {
    if (values.empty)
        return {fallbackLow, fallbackHigh};
    double low = values.min, high = values.max;
    const double pad = std::max((high - low) * 0.06, 0.01);
    return {low - pad, high + pad};
}

double MapX(const QRect& area, const PlotRange& x, double value) {
    return area.left() + (value - x.low) / x.Span() * area.width();
}

double MapY(const QRect& area, const PlotRange& y, double value) {
    return area.bottom() + 1 - (value - y.low) / y.Span() * area.height();
}

} // namespace

struct PlotWidget::Layout {
    QRect area;
    AxisTicks xTicks, leftTicks, rightTicks;
    bool right = false;
};

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotWidget::SetData(std::shared_ptr<const PlotData> data) {
    m_data = std::move(data);
    m_hover.reset();
    ResetView();
}

void PlotWidget::SetCriterion(std::optional<double> volts) {
    m_criterion = volts;
    if (m_leftFollowsView)
        FitValueRanges(true);
    update();
}

void PlotWidget::SetRightAxisShown(bool shown) {
    m_rightShown = shown;
    update();
}

void PlotWidget::SetPlaceholder(const QString& text) {
    m_placeholder = text;
    update();
}

void PlotWidget::ResetView() {
    m_x = {0, 1};
    if (m_data && !m_data->xs.empty()) {
        m_x = {m_data->xs.front(), m_data->xs.back()};
        if (m_x.Span() < kMinimumSpan)
            m_x = {m_x.low - 1, m_x.high + 1};
    }
    m_leftFollowsView = true;
    FitValueRanges(true);
    UpdateHover(); // the point under a still pointer changes with the view
    update();
    emit ViewChanged();
}

void PlotWidget::SetXRange(double low, double high) {
    if (!(high - low >= kMinimumSpan))
        return;
    m_x = {low, high};
    FitValueRanges(m_leftFollowsView);
    UpdateHover();
    update();
    emit ViewChanged();
}

std::pair<std::size_t, std::size_t> PlotWidget::VisibleIndices() const {
    if (!m_data)
        return {0, 0};
    const std::vector<double>& xs = m_data->xs;
    auto from = std::lower_bound(xs.begin(), xs.end(), m_x.low);
    auto to = std::upper_bound(from, xs.end(), m_x.high);
    return {static_cast<std::size_t>(from - xs.begin()), static_cast<std::size_t>(to - xs.begin())};
}

void PlotWidget::FitValueRanges(bool fitLeft) {
    ValueRange left, right;
    if (m_data) {
        auto [from, to] = VisibleIndices();
        for (const PlotSeries& series : m_data->series)
            (series.rightAxis ? right : left).Include(series.Over(from, to));
    }
    if (fitLeft) {
        if (m_criterion)
            left.Include(static_cast<float>(*m_criterion));
        m_left = Padded(left, -2.0, 0.0);
    }
    // The right-hand (AC) series keep to the lower part of the plot, under
    // the DC potentials, instead of drawing across them.
    m_right = Padded(right, 0.0, 1.0);
    m_right.high = m_right.low + m_right.Span() * 2.5;
}

PlotWidget::Layout PlotWidget::LayoutFor(const QPainter& painter, const QRect& rect) const {
    Layout layout;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double line = metrics.height();
    layout.right = m_data && !m_data->rightTitle.isEmpty() && m_rightShown &&
                   std::any_of(m_data->series.begin(), m_data->series.end(),
                               [](const PlotSeries& s) { return s.rightAxis; });

    const double plotHeight = rect.height() - 4.5 * line;
    const int yTickCount = std::max(2, static_cast<int>(plotHeight / (line * 2.2)));
    layout.leftTicks = NumberTicks(m_left.low, m_left.high, yTickCount);
    if (layout.right)
        layout.rightTicks = NumberTicks(m_right.low, m_right.high, yTickCount);

    auto widest = [&](const QStringList& labels) {
        double width = metrics.horizontalAdvance(QStringLiteral("-0.0"));
        for (const QString& label : labels)
            width = std::max(width, metrics.horizontalAdvance(label));
        return width;
    };
    const bool time = m_data && m_data->xKind == AxisKind::Time;
    const double xLabelWidth = metrics.horizontalAdvance(time ? QStringLiteral("00:00:00.000") : "-00000.0");
    const int leftMargin = static_cast<int>(widest(layout.leftTicks.labels) + line * 1.6 + 10);
    const int rightMargin = layout.right
                                ? static_cast<int>(widest(layout.rightTicks.labels) + line * 1.6 + 10)
                                : static_cast<int>(xLabelWidth / 2 + 8);
    const int top = static_cast<int>(line * 1.8);
    const int bottom = static_cast<int>(line * 2.6 + 8);
    layout.area = rect.adjusted(leftMargin, top, -rightMargin, -bottom);
    const int xTickCount = std::max(2, static_cast<int>(layout.area.width() / (xLabelWidth * 1.6)));
    layout.xTicks =
        time ? TimeTicks(m_x.low, m_x.high, xTickCount) : NumberTicks(m_x.low, m_x.high, xTickCount);
    return layout;
}

QRect PlotWidget::PlotArea() const {
    QPixmap probe(1, 1);
    QPainter painter(&probe);
    painter.setFont(font());
    return LayoutFor(painter, rect()).area;
}

void PlotWidget::Render(QPainter& painter, const QRect& rect) const {
    painter.save();
    painter.fillRect(rect, Qt::white);
    if (!m_data || m_data->xs.empty()) {
        painter.setPen(kFrame);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap,
                         m_placeholder.isEmpty() ? tr("Nothing to plot") : m_placeholder);
        painter.restore();
        return;
    }
    const Layout layout = LayoutFor(painter, rect);
    const QRect& area = layout.area;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double line = metrics.height();

    // Grid and tick labels.
    painter.setPen(QPen(kGrid, 0));
    for (double t : layout.xTicks.positions)
        painter.drawLine(QPointF(MapX(area, m_x, t), area.top()), QPointF(MapX(area, m_x, t), area.bottom()));
    for (double t : layout.leftTicks.positions)
        painter.drawLine(QPointF(area.left(), MapY(area, m_left, t)),
                         QPointF(area.right(), MapY(area, m_left, t)));
    painter.setPen(kFrame);
    for (std::size_t i = 0; i < layout.xTicks.positions.size(); ++i) {
        const double x = MapX(area, m_x, layout.xTicks.positions[i]);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        const QRectF box(x - 60, area.bottom() + 6, 120, line);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, layout.xTicks.labels[i]);
    }
    auto drawValueLabels = [&](const AxisTicks& ticks, const PlotRange& y, bool right) {
        for (std::size_t i = 0; i < ticks.positions.size(); ++i) {
            const double py = MapY(area, y, ticks.positions[i]);
            const double edge = right ? area.right() + 1 : area.left();
            painter.drawLine(QPointF(edge, py), QPointF(edge + (right ? 4 : -4), py));
            const QRectF box = right ? QRectF(edge + 7, py - line / 2, 200, line)
                                     : QRectF(edge - 207, py - line / 2, 200, line);
            painter.drawText(box, (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             ticks.labels[i]);
        }
    };
    drawValueLabels(layout.leftTicks, m_left, false);
    if (layout.right)
        drawValueLabels(layout.rightTicks, m_right, true);

    // Axis titles.
    QString xTitle = m_data->xTitle;
    if (!layout.xTicks.caption.isEmpty())
        xTitle += QStringLiteral(", ") + layout.xTicks.caption;
    painter.drawText(QRectF(area.left(), area.bottom() + 6 + line, area.width(), line * 1.4),
                     Qt::AlignHCenter | Qt::AlignBottom, xTitle);
    auto drawVertical = [&](const QString& text, double centreX) {
        painter.save();
        painter.translate(centreX, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-area.height() / 2.0, -line / 2, area.height(), line), Qt::AlignCenter, text);
        painter.restore();
    };
    drawVertical(m_data->leftTitle, rect.left() + line * 0.6 + 2);
    if (layout.right)
        drawVertical(m_data->rightTitle, rect.right() - line * 0.6 - 2);

    // Legend above the plot.
    double legendX = area.left();
    const double legendY = rect.top() + line * 0.3;
    auto legendEntry = [&](const QString& name, const QPen& pen) {
        painter.setPen(pen);
        painter.drawLine(QPointF(legendX, legendY + line / 2), QPointF(legendX + 22, legendY + line / 2));
        painter.setPen(kFrame);
        const double width = metrics.horizontalAdvance(name);
        painter.drawText(QRectF(legendX + 27, legendY, width + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                         name);
        legendX += 27 + width + 18;
    };
    for (const PlotSeries& series : m_data->series) {
        if (SeriesShown(series))
            legendEntry(series.name + (layout.right && series.rightAxis ? tr(" (right axis)") : QString()),
                        QPen(series.color, 2));
    }
    if (m_criterion)
        legendEntry(tr("Criterion %1 V").arg(*m_criterion, 0, 'f', 3), QPen(kCriterion, 1.5, Qt::DashLine));

    // Data.
    painter.setClipRect(area.adjusted(0, 0, 1, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PlotSeries& series : m_data->series) {
        if (SeriesShown(series)) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            DrawSeries(painter, area, series, series.rightAxis ? m_right : m_left);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_criterion) {
        painter.setPen(QPen(kCriterion, 1.5, Qt::DashLine));
        const double y = MapY(area, m_left, *m_criterion);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right() + 1, y));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawHover(painter, area);
    if (m_drag == Drag::Band) {
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1, Qt::DashLine));
        painter.setBrush(QColor(0x1f, 0x5f, 0xbf, 40));
        painter.drawRect(QRectF(m_dragStart, m_dragNow).normalized());
    }
    painter.setClipping(false);
    painter.setPen(kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.restore();
}

void PlotWidget::DrawSeries(QPainter& painter, const QRect& area, const PlotSeries& series,
                            const PlotRange& y) const {
    const std::vector<double>& xs = m_data->xs;
    painter.setPen(QPen(series.color, 1.4));
    auto [from, to] = VisibleIndices();
    QPolygonF points;
    // Separate segments, not one polyline: a wide pen on a long zig-zag
    // polyline makes the stroker's outline intersect itself thousands of times.
    QList<QLineF> segments;
    auto flush = [&] {
        if (points.size() == 1)
            painter.drawPoint(points.front());
        for (qsizetype i = 1; i < points.size(); ++i)
            segments << QLineF(points[i - 1], points[i]);
        painter.drawLines(segments);
        segments.clear();
        points.clear();
    };
    const auto columns = static_cast<std::size_t>(std::max(area.width(), 1));
    if (to - from <= columns) {
        // Few points in view: draw each, joined to its neighbours outside the view.
        const std::size_t first = from > 0 ? from - 1 : 0;
        const std::size_t last = std::min(to + 1, xs.size());
        for (std::size_t i = first; i < last; ++i) {
            const float v = series.Value(i);
            if (std::isnan(v)) {
                flush();
                continue;
            }
            points << QPointF(MapX(area, m_x, xs[i]), MapY(area, y, v));
        }
        flush();
        return;
    }
    // Dense columns: each is a solid bar of pixels already, so smoothing only costs time.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const std::vector<ValueRange> ranges =
        ColumnRanges(xs, *series.envelope, m_x.low, m_x.high, columns, series.firstIndex);
    points.reserve(static_cast<qsizetype>(2 * columns));
    for (std::size_t c = 0; c < ranges.size(); ++c) {
        if (ranges[c].empty)
            continue;
        const double x = area.left() + static_cast<double>(c) + 0.5;
        points << QPointF(x, MapY(area, y, ranges[c].min));
        if (ranges[c].max != ranges[c].min)
            points << QPointF(x, MapY(area, y, ranges[c].max));
    }
    flush();
}

void PlotWidget::DrawHover(QPainter& painter, const QRect& area) const {
    if (!m_hover || *m_hover >= m_data->xs.size())
        return;
    const std::size_t index = *m_hover;
    const double x = MapX(area, m_x, m_data->xs[index]);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    QStringList lines;
    lines << (m_data->xKind == AxisKind::Time
                  ? FormatUtcTime(m_data->xs[index]) + QStringLiteral(" UTC")
                  : m_data->xTitle + QStringLiteral(": ") + QString::number(m_data->xs[index], 'f', 1));
    for (const PlotSeries& series : m_data->series) {
        if (!SeriesShown(series))
            continue;
        const float v = series.Value(index);
        if (std::isnan(v))
            continue;
        const double py = MapY(area, series.rightAxis ? m_right : m_left, v);
        painter.setPen(series.color);
        painter.setBrush(series.color);
        painter.drawEllipse(QPointF(x, py), 3, 3);
        lines << QStringLiteral("%1: %2 %3").arg(series.name).arg(v, 0, 'f', 3).arg(series.unit);
    }
    const QFontMetricsF metrics(painter.font(), painter.device());
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    QRectF box(0, area.top() + 6, width + 12, metrics.height() * lines.size() + 8);
    box.moveLeft(x + 10 + box.width() < area.right() ? x + 10 : x - 10 - box.width());
    painter.setPen(kFrame);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    painter.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    painter.setBrush(Qt::NoBrush);
}

std::vector<ValueRange> PlotWidget::VisibleColumns(std::size_t series) const {
    if (!m_data || series >= m_data->series.size())
        return {};
    const QRect area = PlotArea();
    const PlotSeries& shown = m_data->series[series];
    return ColumnRanges(m_data->xs, *shown.envelope, m_x.low, m_x.high,
                        static_cast<std::size_t>(std::max(area.width(), 1)), shown.firstIndex);
}

std::size_t PlotWidget::VisiblePointCount() const {
    auto [from, to] = VisibleIndices();
    return to - from;
}

QString PlotWidget::VisibleValuesAsText() const {
    QString text;
    if (!m_data)
        return text;
    QStringList header;
    header << (m_data->xKind == AxisKind::Time ? tr("Time (UTC)") : m_data->xTitle);
    for (const PlotSeries& series : m_data->series)
        header << QStringLiteral("%1 (%2)").arg(series.name, series.unit);
    text += header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    auto [from, to] = VisibleIndices();
    for (std::size_t i = from; i < to; ++i) {
        text += m_data->xKind == AxisKind::Time ? FormatUtcTime(m_data->xs[i])
                                                : QString::number(m_data->xs[i], 'f', 3);
        for (const PlotSeries& series : m_data->series) {
            text += QLatin1Char('\t');
            const float v = series.Value(i);
            if (!std::isnan(v))
                text += QString::number(v, 'f', 3);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter, rect());
}

void PlotWidget::wheelEvent(QWheelEvent* event) {
    if (!m_data || m_data->xs.empty())
        return;
    const QRect area = PlotArea();
    const double factor = std::pow(0.85, event->angleDelta().y() / 120.0);
    if (event->modifiers() & Qt::ControlModifier) {
        const double at = m_left.high - (event->position().y() - area.top()) / area.height() * m_left.Span();
        m_left = {at - (at - m_left.low) * factor, at + (m_left.high - at) * factor};
        m_leftFollowsView = false;
        update();
        emit ViewChanged();
        return;
    }
    const double at = m_x.low + (event->position().x() - area.left()) / area.width() * m_x.Span();
    const double low = at - (at - m_x.low) * factor;
    const double high = at + (m_x.high - at) * factor;
    if (high - low >= kMinimumSpan)
        SetXRange(low, high);
    event->accept();
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_data || m_data->xs.empty())
        return;
    m_dragStart = m_dragNow = event->position();
    m_dragX = m_x;
    m_dragLeft = m_left;
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)))
        m_drag = Drag::Band;
    else if (event->button() == Qt::LeftButton)
        m_drag = Drag::Pan;
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    m_dragNow = event->position();
    const QRect area = PlotArea();
    if (m_drag == Drag::Pan) {
        const double dx = (m_dragNow.x() - m_dragStart.x()) / area.width() * m_dragX.Span();
        const double dy = (m_dragNow.y() - m_dragStart.y()) / area.height() * m_dragLeft.Span();
        if (!m_leftFollowsView)
            m_left = {m_dragLeft.low + dy, m_dragLeft.high + dy};
        SetXRange(m_dragX.low - dx, m_dragX.high - dx);
        return;
    }
    if (m_drag == Drag::Band) {
        update();
        return;
    }
    m_pointer = event->position();
    UpdateHover();
}

void PlotWidget::UpdateHover() {
    const QRect area = PlotArea();
    std::optional<std::size_t> hover;
    if (m_pointer && m_data && !m_data->xs.empty() && area.contains(m_pointer->toPoint())) {
        const double at = m_x.low + (m_pointer->x() - area.left()) / area.width() * m_x.Span();
        const std::vector<double>& xs = m_data->xs;
        auto next = std::lower_bound(xs.begin(), xs.end(), at);
        std::size_t index = static_cast<std::size_t>(next - xs.begin());
        if (index == xs.size() || (index > 0 && at - xs[index - 1] < xs[index] - at))
            --index;
        hover = index;
    }
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag != Drag::Band)
        return;
    const QRect area = PlotArea();
    const QRectF band = QRectF(m_dragStart, event->position()).normalized().intersected(area);
    if (band.width() >= 4 && band.height() >= 4) {
        const double low = m_x.low + (band.left() - area.left()) / area.width() * m_x.Span();
        const double high = m_x.low + (band.right() - area.left()) / area.width() * m_x.Span();
        const double top = m_left.high - (band.top() - area.top()) / area.height() * m_left.Span();
        const double bottom = m_left.high - (band.bottom() - area.top()) / area.height() * m_left.Span();
        if (high - low >= kMinimumSpan) {
            m_leftFollowsView = false;
            m_left = {bottom, top};
            SetXRange(low, high);
            return;
        }
    }
    update();
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent*) {
    ResetView();
}

void PlotWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_Escape)
        ResetView();
    else
        QWidget::keyPressEvent(event);
}

void PlotWidget::leaveEvent(QEvent*) {
    m_pointer.reset();
    if (m_hover) {
        m_hover.reset();
        update();
    }
}

} // namespace kelsit::viewer
