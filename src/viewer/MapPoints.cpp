#include "MapPoints.h"

namespace kelsit::viewer {

std::vector<MapPoint> MakeMapPoints(const RecordingSeries& series, double criterionVolts,
                                    double gpsGapSeconds) {
    std::vector<MapPoint> points;
    std::optional<std::uint64_t> lastAccepted;
    for (const TrackFix& fix : series.fixes) {
        MapPoint point{fix.longitude, fix.latitude, std::nullopt, !fix.Accepted(), false};
        if (std::optional<float> off = series.OffDcNear(fix.time))
            point.meetsCriterion = MeetsCriterion(*off, criterionVolts);
        if (fix.Accepted()) {
            point.breakBefore = lastAccepted && fix.time > *lastAccepted &&
                                static_cast<double>(fix.time - *lastAccepted) > gpsGapSeconds * 1000.0;
            lastAccepted = fix.time;
        }
        points.push_back(point);
    }
    return points;
}

} // namespace kelsit::viewer
