#pragma once
// The frame around a chart's data: the layout of its margins, the grid, the
// ticks and their labels, the axis titles, the legend above and the border.
// It paints onto any QPainter into a given rectangle: a widget, an image, an
// SVG drawing or a PDF page. The plots and the map share it.

#include "AxisTicks.h"
#include "PlotView.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPen>
#include <QRect>

#include <optional>
#include <vector>

class QPainter;

namespace kelsit::viewer {

inline const QColor kChartGrid(0xe3, 0xe6, 0xea);
inline const QColor kChartFrame(0x55, 0x5b, 0x63);

struct FrameAxis {
    PlotRange range;
    AxisTicks ticks;
    QString title;     // a time axis adds its ticks' caption (the date)
    bool marks = true; // short tick marks outside the border
};

struct LegendEntry {
    QString name;
    QPen pen;
    bool dot = false; // a dot of the pen's colour instead of a short line
};

class ChartFrame {
  public:
    // Measures text in the painter's font on its device.
    explicit ChartFrame(const QPainter& painter);

    double Line() const { return m_metrics.height(); }
    double TextWidth(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    // The widest of the labels, and never narrower than "-0.0".
    double LabelWidth(const QStringList& labels) const;
    // How many value ticks suit an axis this many pixels high.
    int ValueTickCount(double height) const;
    // The height the data gets inside a chart this high.
    double DataHeight(double chartHeight) const { return chartHeight - 4.5 * Line(); }

    // The data area inside rect: room on the left for value labels this wide
    // and the title; on the right for the right axis' labels and title, or
    // without one for half an x label.
    QRect Area(const QRect& rect, double leftLabelWidth, std::optional<double> rightLabelWidth,
               double xLabelWidth) const;

    // The grid, tick marks, labels and titles of the axes around area.
    void DrawAxes(QPainter& painter, const QRect& rect, const QRect& area, const FrameAxis& x,
                  const FrameAxis& left, const FrameAxis* right = nullptr) const;
    // One line of entries above area, cut off at the edge of rect.
    void DrawLegend(QPainter& painter, const QRect& rect, const QRect& area,
                    const std::vector<LegendEntry>& entries) const;
    // The border of area, drawn last, over the data.
    static void DrawBorder(QPainter& painter, const QRect& area);
    // A text in the middle of rect, for a chart with nothing to draw.
    static void DrawPlaceholder(QPainter& painter, const QRect& rect, const QString& text);

    // Pixels of area for values of range: x from the left, y from the bottom.
    static double PixelX(const QRect& area, const PlotRange& range, double value);
    static double PixelY(const QRect& area, const PlotRange& range, double value);

  private:
    QFontMetricsF m_metrics;
};

} // namespace kelsit::viewer
