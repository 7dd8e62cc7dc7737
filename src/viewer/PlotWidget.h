#pragma once
// A line plot of long series drawn from their min/max envelopes: one value
// pair per pixel column, so millions of points draw as fast as a few hundred.
// Wheel zooms the time axis around the pointer (Ctrl: the value axis), a drag
// with the right button or with Shift draws a rubber band to zoom into, a left
// drag pans, a double click or Home resets; hovering shows the nearest point.

#include "PlotData.h"
#include "PlotView.h"
#include "base/MinMaxEnvelope.h"

#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace kelsit::viewer {

class PlotWidget : public QWidget {
    Q_OBJECT

  public:
    explicit PlotWidget(QWidget* parent = nullptr);

    void SetData(std::shared_ptr<const PlotData> data);
    const PlotData* Data() const { return m_view.Data(); }
    // A horizontal line on the left axis (e.g. the protection criterion in volts).
    void SetCriterion(std::optional<double> volts);
    std::optional<double> Criterion() const { return m_criterion; }
    // Shows or hides the series on the right-hand axis.
    void SetRightAxisShown(bool shown);
    bool RightAxisShown() const { return m_rightShown; }
    // Shows or hides the series shown on demand (the IR drop).
    void SetOnDemandShown(bool shown);
    bool OnDemandShown() const { return m_onDemandShown; }
    // Stretches of x shaded behind the data (where the criterion is missed),
    // and the legend's name for them if not "Misses the criterion".
    void SetShading(std::vector<PlotRange> ranges, const QString& name = {});
    const std::vector<PlotRange>& Shading() const { return m_shading; }
    void SetPlaceholder(const QString& text);
    const QString& Placeholder() const { return m_placeholder; }

    void ResetView();
    void SetXRange(double low, double high);
    PlotRange XRange() const { return m_view.X(); }
    PlotRange LeftRange() const { return m_view.Left(); }
    // Where the data is drawn inside the widget.
    QRect PlotArea() const;
    const PlotView& View() const { return m_view; }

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
    bool SeriesShown(const PlotSeries& series) const {
        return series.onDemand ? m_onDemandShown : !series.rightAxis || m_rightShown;
    }
    void DrawShading(QPainter& painter, const QRect& area) const;
    void DrawShades(QPainter& painter, const QRect& area) const;
    void DrawSeries(QPainter& painter, const QRect& area, const PlotSeries& series) const;
    void DrawHover(QPainter& painter, const QRect& area) const;
    // Finds the point under the pointer anew: after it moves, and after the view does.
    void UpdateHover();
    // Repaints and tells of a changed view.
    void ViewMoved();

    PlotView m_view;
    std::optional<double> m_criterion;
    bool m_rightShown = true;
    bool m_onDemandShown = false;
    std::vector<PlotRange> m_shading;
    QString m_shadingName;
    QString m_placeholder;
    std::optional<std::size_t> m_hover; // index of the point under the pointer
    std::optional<QPointF> m_pointer;   // where the pointer is while over the plot
};

} // namespace kelsit::viewer
