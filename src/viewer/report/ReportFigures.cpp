#include "report/ReportFigures.h"

#include "MapPoints.h"
#include "RecordingLoader.h"
#include "RecordingSeries.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kelsit::viewer {
namespace {

// Map points per page width that still look like a track.
constexpr double kMapCells = 1500.0;

bool LooksTheSame(const MapPoint& a, const MapPoint& b) {
    return a.rejected == b.rejected && a.meetsCriterion == b.meetsCriterion;
}

} // namespace

SurveyFiguresBuilder::SurveyFiguresBuilder(double criterionVolts, double gpsGapSeconds)
    : m_criterion(criterionVolts), m_gpsGapSeconds(gpsGapSeconds), m_profile(std::make_shared<PlotData>()),
      m_on(std::make_shared<MinMaxEnvelope>()), m_off(std::make_shared<MinMaxEnvelope>()) {
    m_profile->xKind = AxisKind::Number;
    m_profile->xTitle = QObject::tr("Chainage (m)");
    m_profile->leftTitle = QObject::tr("DC potential (V)");
}

void SurveyFiguresBuilder::Add(const RecordingSeries& series) {
    std::vector<MapPoint> points = MakeMapPoints(series, m_criterion, m_gpsGapSeconds);
    // The track of one recording never joins the next.
    auto firstAccepted =
        std::find_if(points.begin(), points.end(), [](const MapPoint& p) { return !p.rejected; });
    if (firstAccepted != points.end() && !m_map.empty())
        firstAccepted->breakBefore = true;
    m_map.insert(m_map.end(), points.begin(), points.end());

    if (!series.alongLine || series.alongLine->xs.empty())
        return;
    const PlotData& along = *series.alongLine;
    std::vector<double>& xs = m_profile->xs;
    const double reach = xs.empty() ? -std::numeric_limits<double>::infinity() : xs.back();
    auto start = std::upper_bound(along.xs.begin(), along.xs.end(), reach);
    if (start == along.xs.end())
        return;
    if (m_any) { // a point without values between recordings breaks the lines
        xs.push_back((reach + *start) / 2);
        m_on->Append(std::numeric_limits<float>::quiet_NaN());
        m_off->Append(std::numeric_limits<float>::quiet_NaN());
    }
    m_any = true;
    const PlotSeries& on = along.series[kOnDc];
    const PlotSeries& off = along.series[kOffDc];
    for (auto at = start; at != along.xs.end(); ++at) {
        const std::size_t i = static_cast<std::size_t>(at - along.xs.begin());
        xs.push_back(*at);
        m_on->Append(on.Value(i));
        m_off->Append(off.Value(i));
    }
}

SurveyFigures SurveyFiguresBuilder::Finish() {
    SurveyFigures figures;
    if (m_any) {
        m_profile->series.push_back(
            {QObject::tr("On DC"), QStringLiteral("V"), QColor(0x1f, 0x5f, 0xbf), false, m_on});
        m_profile->series.push_back(
            {QObject::tr("Off DC"), QStringLiteral("V"), QColor(0xe2, 0x70, 0x1a), false, m_off});
        figures.profile = m_profile;
    }
    double west = 0, east = 0, south = 0, north = 0;
    for (std::size_t i = 0; i < m_map.size(); ++i) {
        const MapPoint& p = m_map[i];
        west = i == 0 ? p.longitude : std::min(west, p.longitude);
        east = i == 0 ? p.longitude : std::max(east, p.longitude);
        south = i == 0 ? p.latitude : std::min(south, p.latitude);
        north = i == 0 ? p.latitude : std::max(north, p.latitude);
    }
    figures.map = ThinMapPoints(m_map, std::max(east - west, north - south) / kMapCells);
    return figures;
}

std::vector<MapPoint> ThinMapPoints(const std::vector<MapPoint>& points, double cell) {
    std::vector<MapPoint> kept;
    kept.reserve(points.size());
    std::optional<MapPoint> last; // the last kept point of the track
    for (const MapPoint& p : points) {
        const bool near = last && std::abs(p.longitude - last->longitude) < cell &&
                          std::abs(p.latitude - last->latitude) < cell;
        if (p.rejected || p.breakBefore || !near || !LooksTheSame(p, *last)) {
            kept.push_back(p);
            if (!p.rejected)
                last = p;
        }
    }
    return kept;
}

SurveyFigures MakeSurveyFigures(const std::vector<std::string>& paths, double criterionVolts,
                                double gpsGapSeconds) {
    SurveyFiguresBuilder builder(criterionVolts, gpsGapSeconds);
    for (const std::string& path : paths) {
        const LoadedRecording loaded = LoadRecording(QFile::decodeName(QByteArray::fromStdString(path)));
        builder.Add(loaded.series);
    }
    return builder.Finish();
}

} // namespace kelsit::viewer
