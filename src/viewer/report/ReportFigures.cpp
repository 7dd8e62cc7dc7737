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
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

bool LooksTheSame(const MapPoint& a, const MapPoint& b) {
    return a.rejected == b.rejected && a.meetsCriterion == b.meetsCriterion;
}

// Envelopes filled in step with the plot's positions.
struct ProfileColumns {
    PlotData& plot;
    std::vector<std::shared_ptr<MinMaxEnvelope>> envelopes;

    void Add(double x, std::initializer_list<float> values) {
        plot.xs.push_back(x);
        std::size_t i = 0;
        for (float value : values)
            envelopes[i++]->Append(value);
    }
    // A point without values: the lines stop and start again after it.
    void Break(double x) { Add(x, {kNoValue, kNoValue, kNoValue}); }
    // Each bin's lowest and highest at its chainage: the plot's column
    // extremes are then those of the cycles.
    void Add(const survey::ProfilePoint& p) {
        const float shiftLow = p.shift ? p.shift->min : kNoValue;
        const float shiftHigh = p.shift ? p.shift->max : kNoValue;
        Add(p.chainage, {p.on.min, p.off.min, shiftLow});
        Add(p.chainage, {p.on.max, p.off.max, shiftHigh});
    }
};

} // namespace

std::shared_ptr<const PlotData> ProfilePlot(const survey::SurveyProfile& profile) {
    auto plot = std::make_shared<PlotData>();
    plot->xKind = AxisKind::Number;
    plot->xTitle = QObject::tr("Chainage (m)");
    plot->leftTitle = QObject::tr("DC potential (V)");
    ProfileColumns columns{*plot, {}};
    for (int i = 0; i < 3; ++i)
        columns.envelopes.push_back(std::make_shared<MinMaxEnvelope>());
    for (const survey::ProfileRecording& recording : profile.recordings) {
        for (const survey::ProfileRun& run : recording.runs) {
            bool first = true;
            for (const survey::ProfilePoint& point : run.points) {
                if (!plot->xs.empty() && point.chainage < plot->xs.back())
                    continue; // covered already
                if (first && !plot->xs.empty())
                    columns.Break((plot->xs.back() + point.chainage) / 2);
                first = false;
                columns.Add(point);
            }
        }
    }
    if (plot->xs.empty())
        return nullptr;
    plot->series.push_back(
        {QObject::tr("On DC"), QStringLiteral("V"), QColor(0x1f, 0x5f, 0xbf), false, columns.envelopes[0]});
    plot->series.push_back(
        {QObject::tr("Off DC"), QStringLiteral("V"), QColor(0xe2, 0x70, 0x1a), false, columns.envelopes[1]});
    if (profile.withBaseline) {
        plot->rightTitle = QObject::tr("Polarisation shift (V)");
        plot->series.push_back({QObject::tr("Shift from the baseline"), QStringLiteral("V"),
                                QColor(0x6a, 0x3d, 0x9a), true, columns.envelopes[2]});
    }
    return plot;
}

std::vector<MapPoint> ThinMapPoints(const std::vector<MapPoint>& points, double cell) {
    std::vector<MapPoint> kept;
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

std::vector<MapPoint> SurveyMapPoints(const std::vector<std::string>& paths, double criterionVolts,
                                      double gpsGapSeconds) {
    std::vector<MapPoint> all;
    for (const std::string& path : paths) {
        std::vector<MapPoint> points;
        {
            const LoadedRecording loaded = LoadRecording(QFile::decodeName(QByteArray::fromStdString(path)));
            points = MakeMapPoints(loaded.series, criterionVolts, gpsGapSeconds);
        }
        auto first =
            std::find_if(points.begin(), points.end(), [](const MapPoint& p) { return !p.rejected; });
        if (first != points.end() && !all.empty())
            first->breakBefore = true;
        all.insert(all.end(), points.begin(), points.end());
    }
    if (all.empty())
        return all;
    auto [west, east] = std::minmax_element(all.begin(), all.end(), [](const MapPoint& a, const MapPoint& b) {
        return a.longitude < b.longitude;
    });
    auto [south, north] = std::minmax_element(
        all.begin(), all.end(), [](const MapPoint& a, const MapPoint& b) { return a.latitude < b.latitude; });
    const double span = std::max(east->longitude - west->longitude, north->latitude - south->latitude);
    return ThinMapPoints(all, span / kMapCells);
}

} // namespace kelsit::viewer
