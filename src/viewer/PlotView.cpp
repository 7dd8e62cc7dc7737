/*
 * Keeps the visible x range and both value ranges, and changes them in answer to zooms and drags.
 * A new x range is followed by FitValueRanges, which refits the right axis and, while
 * m_leftFollowsView holds, the left one. Zooming the values or releasing a large enough band stops
 * the left axis from following until Reset. A drag runs Press, Move, Release, and the later calls
 * measure from the point saved by Press.
 */
#include "PlotView.h"

#include <algorithm>

namespace kelsit::viewer {
namespace {

constexpr double kMinimumSpan = 1e-3;

// Values from -1.2 to -0.8 get 0.024 on both sides. The least pad of 0.01 keeps the span of flat
// data above zero, as the pixel conversions divide by it.
PlotRange Padded(const ValueRange& values, double fallbackLow, double fallbackHigh) {
    if (values.empty)
        return {fallbackLow, fallbackHigh};
    double low = values.min, high = values.max;
    const double pad = std::max((high - low) * 0.06, 0.01);
    return {low - pad, high + pad};
}

} // namespace

void PlotView::SetData(std::shared_ptr<const PlotData> data) {
    m_data = std::move(data);
    Reset();
}

void PlotView::SetKeptValue(std::optional<double> value) {
    m_kept = value;
    if (m_leftFollowsView)
        FitValueRanges(true);
}

void PlotView::SetOnDemandShown(bool shown) {
    m_onDemandShown = shown;
    if (m_leftFollowsView)
        FitValueRanges(true);
}

void PlotView::Reset() {
    m_x = {0, 1};
    if (!Empty()) {
        m_x = {m_data->xs.front(), m_data->xs.back()};
        // A single position has no width; one at 100 is shown as 99 to 101.
        if (m_x.Span() < kMinimumSpan)
            m_x = {m_x.low - 1, m_x.high + 1};
    }
    m_leftFollowsView = true;
    FitValueRanges(true);
}

bool PlotView::SetXRange(double low, double high) {
    // The negated comparison refuses NaN as well.
    if (!(high - low >= kMinimumSpan))
        return false;
    m_x = {low, high};
    FitValueRanges(m_leftFollowsView);
    return true;
}

std::pair<std::size_t, std::size_t> PlotView::VisibleIndices() const {
    if (!m_data)
        return {0, 0};
    const std::vector<double>& xs = m_data->xs;
    // Needs ascending xs. Positions on either edge count: xs 0, 1, 2, 3 in the view 1 to 2 give
    // {1, 3}.
    auto from = std::lower_bound(xs.begin(), xs.end(), m_x.low);
    auto to = std::upper_bound(from, xs.end(), m_x.high);
    return {static_cast<std::size_t>(from - xs.begin()), static_cast<std::size_t>(to - xs.begin())};
}

void PlotView::FitValueRanges(bool fitLeft) {
    ValueRange left, right;
    if (m_data) {
        auto [from, to] = VisibleIndices();
        for (const PlotSeries& series : m_data->series) {
            if (!series.onDemand || m_onDemandShown)
                (series.rightAxis ? right : left).Include(series.Over(from, to));
        }
    }
    if (fitLeft) {
        if (m_kept)
            left.Include(static_cast<float>(*m_kept));
        m_left = Padded(left, -2.0, 0.0);
    }
    // The right-hand (AC) series keep to the lower part of the plot, under
    // the DC potentials, instead of drawing across them.
    m_right = Padded(right, 0.0, 1.0);
    // Values of 0 to 1 are padded to a span of 1.12, so the axis runs from -0.06 to 2.74 and the
    // padded values fill its lower 40 percent.
    m_right.high = m_right.low + m_right.Span() * 2.5;
}

double PlotView::PixelX(const QRectF& area, double x) const {
    return area.left() + (x - m_x.low) / m_x.Span() * area.width();
}

double PlotView::PixelY(const QRectF& area, const PlotRange& y, double value) const {
    return area.bottom() - (value - y.low) / y.Span() * area.height();
}

double PlotView::XAt(const QRectF& area, double pixelX) const {
    return m_x.low + (pixelX - area.left()) / area.width() * m_x.Span();
}

double PlotView::LeftAt(const QRectF& area, double pixelY) const {
    return m_left.high - (pixelY - area.top()) / area.height() * m_left.Span();
}

std::optional<std::size_t> PlotView::NearestIndex(const QRectF& area, QPointF pointer) const {
    if (Empty() || !area.contains(pointer))
        return std::nullopt;
    const double at = XAt(area, pointer.x());
    const std::vector<double>& xs = m_data->xs;
    auto next = std::lower_bound(xs.begin(), xs.end(), at);
    std::size_t index = static_cast<std::size_t>(next - xs.begin());
    // Picks the closer neighbour, the later one on a tie: with xs 10 and 20, 14 gives the first
    // and 15 the second. Past the last position the index steps back to it, which is possible
    // because xs is not empty here.
    if (index == xs.size() || (index > 0 && at - xs[index - 1] < xs[index] - at))
        --index;
    return index;
}

bool PlotView::ZoomTime(const QRectF& area, double pixelX, double factor) {
    const double at = XAt(area, pixelX);
    // Scales both sides of the pointer alike, so the value under it stays there: 0 to 100 zoomed
    // at 25 by 0.8 becomes 5 to 85.
    return SetXRange(at - (at - m_x.low) * factor, at + (m_x.high - at) * factor);
}

void PlotView::ZoomValues(const QRectF& area, double pixelY, double factor) {
    const double at = LeftAt(area, pixelY);
    m_left = {at - (at - m_left.low) * factor, at + (m_left.high - at) * factor};
    // Otherwise the next change in x would refit the left axis and undo this zoom.
    m_leftFollowsView = false;
}

void PlotView::Press(Drag drag, QPointF at) {
    m_drag = drag;
    m_dragStart = m_dragNow = at;
    m_dragX = m_x;
    m_dragLeft = m_left;
}

bool PlotView::Move(const QRectF& area, QPointF at) {
    m_dragNow = at;
    if (m_drag != Drag::Pan)
        return false;
    // Offsets apply to the ranges saved at the press, not to those of the last move, so rounding
    // does not build up. Pulling right by a quarter of the width turns 0 to 100 into -25 to 75.
    const double dx = (m_dragNow.x() - m_dragStart.x()) / area.width() * m_dragX.Span();
    const double dy = (m_dragNow.y() - m_dragStart.y()) / area.height() * m_dragLeft.Span();
    // While the left axis follows the data, SetXRange refits it and the vertical part of the drag
    // has no effect.
    if (!m_leftFollowsView)
        m_left = {m_dragLeft.low + dy, m_dragLeft.high + dy};
    SetXRange(m_dragX.low - dx, m_dragX.high - dx);
    return true;
}

bool PlotView::Release(const QRectF& area, QPointF at) {
    const Drag drag = m_drag;
    // Cleared before the early returns, so a refused band also stops being drawn.
    m_drag = Drag::None;
    if (drag != Drag::Band)
        return false;
    const QRectF band = QRectF(m_dragStart, at).normalized().intersected(area);
    if (band.width() < 4 || band.height() < 4)
        return false;
    const double low = XAt(area, band.left());
    const double high = XAt(area, band.right());
    // Tested before the left range changes, so a refusal leaves both axes alone.
    if (!(high - low >= kMinimumSpan))
        return false;
    // Must come before SetXRange, which would otherwise refit the left axis over the band's range.
    m_leftFollowsView = false;
    m_left = {LeftAt(area, band.bottom()), LeftAt(area, band.top())};
    SetXRange(low, high);
    return true;
}

std::optional<QRectF> PlotView::Band() const {
    if (m_drag != Drag::Band)
        return std::nullopt;
    return QRectF(m_dragStart, m_dragNow).normalized();
}

} // namespace kelsit::viewer
