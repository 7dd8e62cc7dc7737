#pragma once
// What part of a plot's data is in view, and the gestures that change it:
// the time (or distance) range, the ranges of the two value axes, the
// conversions between pixels of the data area and values, wheel zoom, a pan
// and a rubber band. No widget: a plot on the screen or on a page uses it.

#include "PlotData.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <utility>

namespace kelsit::viewer {

struct PlotRange {
    double low = 0;
    double high = 1;
    double Span() const { return high - low; }
};

class PlotView {
  public:
    enum class Drag { None, Pan, Band };

    // The data in view; the view shows all of it.
    void SetData(std::shared_ptr<const PlotData> data);
    const PlotData* Data() const { return m_data.get(); }
    bool Empty() const { return !m_data || m_data->xs.empty(); }
    // A value the left axis keeps in view while it follows the data (the criterion).
    void SetKeptValue(std::optional<double> value);
    // Whether the series shown on demand count when the left axis fits the data.
    void SetOnDemandShown(bool shown);

    // Shows all the data.
    void Reset();
    // Shows [low, high] in time; false (and nothing changes) when it is too narrow.
    bool SetXRange(double low, double high);
    PlotRange X() const { return m_x; }
    PlotRange Left() const { return m_left; }
    PlotRange Right() const { return m_right; }
    PlotRange YRange(bool rightAxis) const { return rightAxis ? m_right : m_left; }
    // The points inside the time range: [first, end).
    std::pair<std::size_t, std::size_t> VisibleIndices() const;

    // Pixels of area and values, both ways.
    double PixelX(const QRectF& area, double x) const;
    double PixelY(const QRectF& area, const PlotRange& y, double value) const;
    double XAt(const QRectF& area, double pixelX) const;
    double LeftAt(const QRectF& area, double pixelY) const;
    // The point nearest in time to the pixel column at pointer, if the pointer is over area.
    std::optional<std::size_t> NearestIndex(const QRectF& area, QPointF pointer) const;

    // The wheel: factor < 1 zooms in around the pointer, in time or (values) on the left axis.
    bool ZoomTime(const QRectF& area, double pixelX, double factor);
    void ZoomValues(const QRectF& area, double pixelY, double factor);

    // A drag: pressed at a point, moved, released. A pan moves the view with
    // the pointer; a band zooms into the rectangle drawn.
    void Press(Drag drag, QPointF at);
    // True when the view changed (a pan).
    bool Move(const QRectF& area, QPointF at);
    // True when the view changed (a band large enough to zoom into).
    bool Release(const QRectF& area, QPointF at);
    Drag Dragging() const { return m_drag; }
    // The rubber band being drawn, if any.
    std::optional<QRectF> Band() const;

  private:
    void FitValueRanges(bool fitLeft);

    std::shared_ptr<const PlotData> m_data;
    std::optional<double> m_kept;
    bool m_onDemandShown = false;
    PlotRange m_x, m_left, m_right;
    bool m_leftFollowsView = true; // the left range fits the data in view after a zoom or pan in time

    Drag m_drag = Drag::None;
    QPointF m_dragStart, m_dragNow;
    PlotRange m_dragX, m_dragLeft;
};

} // namespace kelsit::viewer
