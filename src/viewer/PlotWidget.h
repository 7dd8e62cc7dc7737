#pragma once
// A line plot of long series drawn from their min/max envelopes: one value
// pair per pixel column, so millions of points draw as fast as a few hundred.
// Wheel zooms the time axis around the pointer (Ctrl: the value axis), a drag
// with the right button or with Shift draws a rubber band to zoom into, a left
// drag pans, a double click or Home resets; hovering shows the nearest point.

#include "PlotData.h"
#include "base/MinMaxEnvelope.h"

#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace kelsit::viewer {

struct PlotRange {
    double low = 0;
    double high = 1;
    double Span() const { return high - low; }
};

class PlotWidget : public QWidget {
    Q_OBJECT

  public:
    explicit PlotWidget(QWidget* parent = nullptr);

    void SetData(std::shared_ptr<const PlotData> data);
    const PlotData* Data() const { return m_data.get(); }
    // A horizontal line on the left axis (e.g. the protection criterion in volts).
    void SetCriterion(std::optional<double> volts);
    std::optional<double> Criterion() const { return m_criterion; }
    // Shows or hides the series on the right-hand axis.
    void SetRightAxisShown(bool shown);
    bool RightAxisShown() const { return m_rightShown; }
    void SetPlaceholder(const QString& text);

    void ResetView();
    void SetXRange(double low, double high);
    PlotRange XRange() const { return m_x; }
    PlotRange LeftRange() const { return m_left; }

    // Draws the whole plot (axes, legend, series) into rect: the screen, an
    // image, an SVG or a PDF page.
    void Render(QPainter& painter, const QRect& rect) const;

    // The drawn extremes of a series in each pixel column of the current view.
    std::vector<ValueRange> VisibleColumns(std::size_t series) const;
    std::size_t VisiblePointCount() const;
    // The point whose values the hover readout shows, if any.
    std::optional<std::size_t> HoverIndex() const { return m_hover; }
    // The points inside the current view as tab-separated text, one line each.
    QString VisibleValuesAsText() const;

  signals:
    void ViewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Layout;
    Layout LayoutFor(const QPainter& painter, const QRect& rect) const;
    bool SeriesShown(const PlotSeries& series) const { return !series.rightAxis || m_rightShown; }
    void FitValueRanges(bool fitLeft);
    std::pair<std::size_t, std::size_t> VisibleIndices() const;
    QRect PlotArea() const;
    void DrawSeries(QPainter& painter, const QRect& area, const PlotSeries& series, const PlotRange& y) const;
    void DrawHover(QPainter& painter, const QRect& area) const;

    std::shared_ptr<const PlotData> m_data;
    std::optional<double> m_criterion;
    bool m_rightShown = true;
    QString m_placeholder;
    PlotRange m_x, m_left, m_right;
    bool m_leftFollowsView = true; // the left range fits the data in view after a zoom or pan in time

    enum class Drag { None, Pan, Band };
    Drag m_drag = Drag::None;
    QPointF m_dragStart, m_dragNow;
    PlotRange m_dragX, m_dragLeft;
    std::optional<std::size_t> m_hover; // index of the point under the pointer
};

} // namespace kelsit::viewer
