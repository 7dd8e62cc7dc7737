#pragma once
// The survey's GPS track on plain longitude/latitude axes, drawn to equal
// scale (a degree of longitude is shortened by the cosine of the latitude, so
// the track keeps its shape), each fix coloured by whether the Off potential
// of its cycle meets the criterion, or against a baseline whether the place is
// protected (either rule met, as the verdict counts). No map tiles: it works
// in the field.

#include "survey/Finding.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace kelsit::viewer {

struct MapPoint {
    double longitude = 0; // degrees
    double latitude = 0;
    std::optional<bool> meetsRule;      // the map's rule (see SetPoints); empty: no cycle near this fix
    bool rejected = false;              // does not count for position: drawn hollow, never joined
    bool breakBefore = false;           // a GPS gap before this fix breaks the track
};

// A stretch of the map in degrees.
struct MapBounds {
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
};

class MapWidget : public QWidget {
    Q_OBJECT

  public:
    explicit MapWidget(QWidget* parent = nullptr);

    // New points keep the zoom: a new recording resets it (ResetView). The
    // rule the points were judged by names the colours in the legend.
    void SetPoints(std::vector<MapPoint> points,
                   survey::ProtectionRule rule = survey::ProtectionRule::Criterion);
    const std::vector<MapPoint>& Points() const { return m_points; }
    // The legend's words for a point meeting the rule and one missing it.
    std::pair<QString, QString> RuleLegend() const;
    void SetPlaceholder(const QString& text);
    const QString& Placeholder() const { return m_placeholder; }

    // Shows bounds (at the same scale both ways, padded) instead of all the points.
    void ZoomTo(const MapBounds& bounds);
    void ResetView();
    const std::optional<MapBounds>& Zoom() const { return m_zoom; }

    void Render(QPainter& painter, const QRect& rect) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    std::vector<MapPoint> m_points;
    survey::ProtectionRule m_rule = survey::ProtectionRule::Criterion;
    std::optional<MapBounds> m_zoom;
    QString m_placeholder;
};

} // namespace kelsit::viewer
