#include "MapPoints.h"

#include <algorithm>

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

std::vector<MapPoint> MakeSurveyMapPoints(const survey::SurveyProfile& profile) {
    std::vector<MapPoint> points;
    for (const survey::ProfileRecording& recording : profile.recordings) {
        bool first = true;
        for (const survey::ProfileFix& fix : recording.track) {
            const bool failing = std::any_of(recording.failing.begin(), recording.failing.end(),
                                             [&](const survey::ProfileStretch& s) {
                                                 return s.from <= fix.chainage && fix.chainage <= s.to;
                                             });
            points.push_back({fix.longitude, fix.latitude, !failing, false, first});
            first = false;
        }
    }
    return points;
}

} // namespace kelsit::viewer
