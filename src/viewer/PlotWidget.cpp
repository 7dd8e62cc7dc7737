/*
 * Draws a plot's series, shades, criterion line and hover readout, and turns mouse, wheel and keys
 * into changes of the ranges held by m_view. Handlers change the view or other state and ask for a
 * repaint; Render reads that state and leaves it as it is. LayoutFor decides where the data area
 * lies, for Render and, by way of PlotArea, for the handlers, so that a pointer position means the
 * value drawn there. A change of the x range ends in ViewMoved, which refreshes the hover point
 * before it signals.
 */
#include "PlotWidget.h"

#include "AxisTicks.h"
#include "ChartFrame.h"
#include "PlotValuesText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kelsit::viewer {
namespace {

const QColor kCriterion(0xc6, 0x28, 0x28);
// Opaque and plain: the data and the criterion line are drawn over it.
const QColor kShade(0xf8, 0xd7, 0xd7);

} // namespace

// The data area of one drawing and the ticks that fit it. rightTicks stays empty unless right is
// set.
struct PlotWidget::Layout {
    QRect area;
    AxisTicks xTicks, leftTicks, rightTicks;
    bool right = false;
};

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
    // Hovering needs move events while no button is down, which Qt sends only with tracking on.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotWidget::SetData(std::shared_ptr<const PlotData> data) {
    // The hover is an index into the old data's positions. It is dropped before the data changes,
    // and ViewMoved looks the pointer up again in the new data.
    m_hover.reset();
    m_view.SetData(std::move(data));
    ViewMoved();
}

void PlotWidget::SetCriterion(std::optional<double> volts) {
    m_criterion = volts;
    // The view widens the left range to take in the line while that axis follows the data; after a
    // value zoom the line may lie outside.
    m_view.SetKeptValue(volts);
    update();
}

void PlotWidget::SetRightAxisShown(bool shown) {
    m_rightShown = shown;
    update();
}

void PlotWidget::SetOnDemandShown(bool shown) {
    m_onDemandShown = shown;
    m_view.SetOnDemandShown(shown);
    update();
}

void PlotWidget::SetShading(std::vector<PlotRange> ranges, const QString& name) {
    m_shading = std::move(ranges);
    m_shadingName = name;
    update();
}

void PlotWidget::SetPlaceholder(const QString& text) {
    m_placeholder = text;
    update();
}

void PlotWidget::ResetView() {
    m_view.Reset();
    ViewMoved();
}

void PlotWidget::SetXRange(double low, double high) {
    if (m_view.SetXRange(low, high))
        ViewMoved();
}

// The signal comes last, so a slot that reads the widget finds the range and the hover up to date.
void PlotWidget::ViewMoved() {
    UpdateHover(); // the point under a still pointer changes with the view
    update();
    emit ViewChanged();
}

PlotWidget::Layout PlotWidget::LayoutFor(const QPainter& painter, const QRect& rect) const {
    Layout layout;
    const ChartFrame frame(painter);
    const PlotData* data = m_view.Data();
    // A right axis takes a title, the setting from SetRightAxisShown and a series that uses it. If
    // one is lacking, no room is set aside for its labels.
    layout.right = data && !data->rightTitle.isEmpty() && m_rightShown &&
                   std::any_of(data->series.begin(), data->series.end(),
                               [](const PlotSeries& s) { return s.rightAxis; });
    // The order matters: the number of value ticks depends on the height alone, the widths of
    // their labels then fix the area's width, and that decides how many x ticks fit.
    const int yTickCount = frame.ValueTickCount(frame.DataHeight(rect.height()));
    layout.leftTicks = NumberTicks(m_view.Left().low, m_view.Left().high, yTickCount);
    if (layout.right)
        layout.rightTicks = NumberTicks(m_view.Right().low, m_view.Right().high, yTickCount);
    const bool time = data && data->xKind == AxisKind::Time;
    const double xLabelWidth = frame.TextWidth(time ? QStringLiteral("00:00:00.000") : "-00000.0");
    layout.area = frame.Area(
        rect, frame.LabelWidth(layout.leftTicks.labels),
        layout.right ? std::optional(frame.LabelWidth(layout.rightTicks.labels)) : std::nullopt, xLabelWidth);
    // Leaves more than half a label free between labels: a label of 50 in a width of 800 gives 10
    // ticks.
    const int xTickCount = std::max(2, static_cast<int>(layout.area.width() / (xLabelWidth * 1.6)));
    const PlotRange x = m_view.X();
    layout.xTicks = time ? TimeTicks(x.low, x.high, xTickCount) : NumberTicks(x.low, x.high, xTickCount);
    return layout;
}

QRect PlotWidget::PlotArea() const {
    // Outside a paint event there is no painter to measure text with, so a one-pixel pixmap
    // supplies one. It gets the widget's font, as another font would shift this area away from the
    // one painted.
    QPixmap probe(1, 1);
    QPainter painter(&probe);
    painter.setFont(font());
    return LayoutFor(painter, rect()).area;
}

void PlotWidget::Render(QPainter& painter, const QRect& rect) const {
    painter.save();
    painter.fillRect(rect, Qt::white);
    const PlotData* data = m_view.Data();
    if (m_view.Empty()) {
        ChartFrame::DrawPlaceholder(painter, rect,
                                    m_placeholder.isEmpty() ? tr("Nothing to plot") : m_placeholder);
        painter.restore();
        return;
    }
    const Layout layout = LayoutFor(painter, rect);
    const QRect& area = layout.area;
    const ChartFrame frame(painter);
    const FrameAxis x{m_view.X(), layout.xTicks, data->xTitle};
    const FrameAxis left{m_view.Left(), layout.leftTicks, data->leftTitle};
    const FrameAxis right{m_view.Right(), layout.rightTicks, data->rightTitle};
    // Painted before the axes, hence under them, and before the clip is set: DrawShading has to
    // keep to the area by itself.
    DrawShading(painter, area);
    frame.DrawAxes(painter, rect, area, x, left, layout.right ? &right : nullptr);

    std::vector<LegendEntry> legend;
    for (const PlotSeries& series : data->series) {
        if (SeriesShown(series))
            legend.push_back(
                {series.name + (layout.right && series.rightAxis ? tr(" (right axis)") : QString()),
                 QPen(series.color, 2)});
    }
    if (!m_shading.empty())
        legend.push_back(
            {m_shadingName.isEmpty() ? tr("Misses the criterion") : m_shadingName, QPen(kShade, 9)});
    if (m_criterion)
        legend.push_back(
            {tr("Criterion %1 V").arg(*m_criterion, 0, 'f', 3), QPen(kCriterion, 1.5, Qt::DashLine)});
    frame.DrawLegend(painter, rect, area, legend);

    // Data.
    painter.setClipRect(area.adjusted(0, 0, 1, 1));
    DrawShades(painter, area);
    for (const PlotSeries& series : data->series) {
        if (SeriesShown(series)) {
            // Set again for each series, because DrawSeries switches it off for dense data.
            painter.setRenderHint(QPainter::Antialiasing, true);
            DrawSeries(painter, area, series);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_criterion) {
        painter.setPen(QPen(kCriterion, 1.5, Qt::DashLine));
        const double y = ChartFrame::PixelY(area, m_view.Left(), *m_criterion);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right() + 1, y));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawHover(painter, area);
    if (const std::optional<QRectF> band = m_view.Band()) {
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1, Qt::DashLine));
        painter.setBrush(QColor(0x1f, 0x5f, 0xbf, 40));
        painter.drawRect(*band);
    }
    ChartFrame::DrawBorder(painter, area);
    painter.restore();
}

void PlotWidget::DrawShades(QPainter& painter, const QRect& area) const {
    const PlotRange x = m_view.X();
    const ChartFrame frame(painter);
    for (const PlotShade& shade : m_view.Data()->shades) {
        const double left = ChartFrame::PixelX(area, x, shade.from);
        const double right = std::max(ChartFrame::PixelX(area, x, shade.to), left + 1);
        if (right < area.left() || left > area.right() + 1)
            continue;
        painter.fillRect(QRectF(left, area.top(), right - left, area.height() + 1), shade.color);
        if (shade.label.isEmpty())
            continue;
        // A shade that begins left of the view has its label start at the area's edge: with left
        // at -200 and the area at 60, the text starts at 63. Too little room gives a width of 0,
        // not a negative one.
        const double from = std::max(left, static_cast<double>(area.left())) + 3;
        const QRectF box(from, area.top() + 2 + shade.row * frame.Line(), std::max(right - from - 3, 0.0),
                         frame.Line());
        painter.setPen(kChartFrame);
        painter.drawText(
            box, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(shade.label, Qt::ElideRight, static_cast<int>(box.width())));
    }
}

void PlotWidget::DrawShading(QPainter& painter, const QRect& area) const {
    const PlotRange x = m_view.X();
    for (const PlotRange& range : m_shading) {
        // Has to come before the clamping: a range outside the view would end up with right below
        // left, and the widening would then draw it as a two-pixel bar.
        if (range.high < x.low || range.low > x.high)
            continue;
        // At least two pixels wide, so a single cycle that misses shows.
        double left = std::max(ChartFrame::PixelX(area, x, range.low), double(area.left()));
        double right = std::min(ChartFrame::PixelX(area, x, range.high), double(area.right() + 1));
        // A single cycle at pixel 300 becomes 299 to 301.
        if (right - left < 2) {
            const double middle = (left + right) / 2;
            left = middle - 1;
            right = middle + 1;
        }
        painter.fillRect(QRectF(left, area.top() + 1, right - left, area.height() - 1), kShade);
    }
}

// Joins values by lines and breaks them at missing ones. With no more points in view than pixel
// columns, the points are plotted one by one; beyond that the envelope supplies a minimum and a
// maximum per column, so at most two points a column are drawn however long the recording is.
void PlotWidget::DrawSeries(QPainter& painter, const QRect& area, const PlotSeries& series) const {
    const std::vector<double>& xs = m_view.Data()->xs;
    const PlotRange x = m_view.X();
    const PlotRange y = m_view.YRange(series.rightAxis);
    painter.setPen(QPen(series.color, 1.4));
    auto [from, to] = m_view.VisibleIndices();
    QPolygonF points;
    // Separate segments, not one polyline: a wide pen on a long zig-zag
    // polyline makes the stroker's outline intersect itself thousands of times.
    QList<QLineF> segments;
    auto flush = [&] {
        // A value with gaps on both sides has no segment and would vanish without this dot.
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
            points << QPointF(ChartFrame::PixelX(area, x, xs[i]), ChartFrame::PixelY(area, y, v));
        }
        flush();
        return;
    }
    // Dense columns: each is a solid bar of pixels already, so smoothing only costs time.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const std::vector<ValueRange> ranges =
        ColumnRanges(xs, series.Envelope(), x.low, x.high, columns, series.firstIndex);
    points.reserve(static_cast<qsizetype>(2 * columns));
    const std::size_t size = series.Envelope().Size();
    // Number of plot positions the envelope covers: a size of 1000 with firstIndex 200 leaves 800.
    // The comparison stops the unsigned subtraction from wrapping.
    const std::size_t values = size > series.firstIndex ? size - series.firstIndex : 0;
    for (std::size_t c = 0; c < ranges.size(); ++c) {
        if (ranges[c].empty) {
            // A gap marked in the data (no value just before this empty column) stays open.
            const double left = x.low + x.Span() * static_cast<double>(c) / static_cast<double>(columns);
            // The first position at or after the column's left edge, so at - 1 is the last one
            // before it. If that one has a value, the column merely falls between two points and
            // the line runs on across it.
            const auto at =
                static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), left) - xs.begin());
            if (at > 0 && at - 1 < values && std::isnan(series.Value(at - 1)))
                flush();
            continue;
        }
        const double px = area.left() + static_cast<double>(c) + 0.5;
        // Minimum and maximum make the column's vertical bar, and the next column joins on from
        // there. Equal values add one point.
        points << QPointF(px, ChartFrame::PixelY(area, y, ranges[c].min));
        if (ranges[c].max != ranges[c].min)
            points << QPointF(px, ChartFrame::PixelY(area, y, ranges[c].max));
    }
    flush();
}

void PlotWidget::DrawHover(QPainter& painter, const QRect& area) const {
    const PlotData* data = m_view.Data();
    if (!m_hover || *m_hover >= data->xs.size())
        return;
    const std::size_t index = *m_hover;
    const double x = ChartFrame::PixelX(area, m_view.X(), data->xs[index]);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    QStringList lines;
    lines << (data->xKind == AxisKind::Time
                  ? FormatUtcTime(data->xs[index]) + QStringLiteral(" UTC")
                  : data->xTitle + QStringLiteral(": ") + QString::number(data->xs[index], 'f', 1));
    for (const PlotSeries& series : data->series) {
        if (!SeriesShown(series))
            continue;
        const float v = series.Value(index);
        // No value here means neither a dot nor a line in the readout.
        if (std::isnan(v))
            continue;
        const double py = ChartFrame::PixelY(area, m_view.YRange(series.rightAxis), v);
        painter.setPen(series.color);
        painter.setBrush(series.color);
        painter.drawEllipse(QPointF(x, py), 3, 3);
        lines << QStringLiteral("%1: %2 %3").arg(series.name).arg(v, 0, 'f', 3).arg(series.unit);
    }
    const ChartFrame frame(painter);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, frame.TextWidth(line));
    QRectF box(0, area.top() + 6, width + 12, frame.Line() * lines.size() + 8);
    // Goes to the left of the dotted line where the right has no room: with x 700, width 120 and
    // the area ending at 780, 830 is too far and the box starts at 570.
    box.moveLeft(x + 10 + box.width() < area.right() ? x + 10 : x - 10 - box.width());
    painter.setPen(kChartFrame);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    painter.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    painter.setBrush(Qt::NoBrush);
}

std::vector<ValueRange> PlotWidget::VisibleColumns(std::size_t series) const {
    const PlotData* data = m_view.Data();
    if (!data || series >= data->series.size())
        return {};
    const QRect area = PlotArea();
    const PlotSeries& shown = data->series[series];
    // The same call as in the dense branch of DrawSeries, with the columns counted from the
    // widget's own area.
    return ColumnRanges(data->xs, shown.Envelope(), m_view.X().low, m_view.X().high,
                        static_cast<std::size_t>(std::max(area.width(), 1)), shown.firstIndex);
}

std::size_t PlotWidget::VisiblePointCount() const {
    auto [from, to] = m_view.VisibleIndices();
    return to - from;
}

QString PlotWidget::VisibleValuesAsText() const {
    if (!m_view.Data())
        return {};
    auto [from, to] = m_view.VisibleIndices();
    return PlotValuesText(*m_view.Data(), from, to, m_onDemandShown);
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Render(painter, rect());
}

void PlotWidget::wheelEvent(QWheelEvent* event) {
    if (m_view.Empty())
        return;
    const QRect area = PlotArea();
    // One wheel notch is 120: forward gives 0.85 and zooms in, back gives about 1.18 and zooms
    // out, half a notch forward gives 0.92.
    const double factor = std::pow(0.85, event->angleDelta().y() / 120.0);
    if (event->modifiers() & Qt::ControlModifier) {
        // The x range stays, so the hover needs no new lookup and ViewMoved is not called; the
        // signal is still sent.
        m_view.ZoomValues(area, event->position().y(), factor);
        update();
        emit ViewChanged();
        return;
    }
    if (m_view.ZoomTime(area, event->position().x(), factor))
        ViewMoved();
    event->accept();
}

void PlotWidget::mousePressEvent(QMouseEvent* event) {
    if (m_view.Empty())
        return;
    // Other buttons press with None, so Move and Release then leave the ranges alone.
    PlotView::Drag drag = PlotView::Drag::None;
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)))
        drag = PlotView::Drag::Band;
    else if (event->button() == Qt::LeftButton)
        drag = PlotView::Drag::Pan;
    m_view.Press(drag, event->position());
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    const PlotView::Drag drag = m_view.Dragging();
    if (m_view.Move(PlotArea(), event->position())) {
        ViewMoved();
        return;
    }
    if (drag == PlotView::Drag::Pan)
        return;
    if (drag == PlotView::Drag::Band) {
        // A band leaves the ranges alone until the release, so it needs a repaint but no signal.
        update();
        return;
    }
    m_pointer = event->position();
    UpdateHover();
}

void PlotWidget::UpdateHover() {
    std::optional<std::size_t> hover;
    if (m_pointer)
        hover = m_view.NearestIndex(PlotArea(), *m_pointer);
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Release returns false after a pan, whose moves were already signalled, and for a band too
    // small to zoom into; the repaint then clears the band's outline.
    if (m_view.Release(PlotArea(), event->position()))
        ViewMoved();
    else
        update();
}

void PlotWidget::mouseDoubleClickEvent(QMouseEvent*) {
    ResetView();
}

void PlotWidget::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class, so a parent can still handle them.
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_Escape)
        ResetView();
    else
        QWidget::keyPressEvent(event);
}

void PlotWidget::leaveEvent(QEvent*) {
    // Without this, the next ViewMoved would bring the hover back although the pointer is gone.
    m_pointer.reset();
    if (m_hover) {
        m_hover.reset();
        update();
    }
}

} // namespace kelsit::viewer
