/*
 * Turns fixes into coloured, broken or joined map points, and finds the bounds that show a stretch
 * of time. MakeMapPoints() judges each fix by the Off potential near its time, while
 * MakeSurveyMapPoints() goes by the failing stretches already in the profile. BoundsAround() uses
 * accepted fixes only.
 */
#include "MapPoints.h"

#include <algorithm>

namespace kelsit::viewer {

std::vector<MapPoint> MakeMapPoints(const RecordingSeries& series, double criterionVolts,
                                    double gpsGapSeconds, const survey::Baseline* baseline,
                                    double requiredShiftVolts) {
    std::vector<MapPoint> points;
    std::optional<std::uint64_t> lastAccepted;
    for (const TrackFix& fix : series.fixes) {
        MapPoint point{fix.Longitude(), fix.Latitude(), std::nullopt, !fix.Accepted(), false};
        // Without an Off potential near the fix, meetsRule stays empty: neither met nor failed.
        if (std::optional<float> off = series.OffDcNear(fix.time)) {
            if (baseline && fix.Accepted())
                point.meetsRule =
                    survey::IsProtected(*off, survey::PolarisationShift(*baseline, fix.distance, *off),
                                        criterionVolts, requiredShiftVolts);
            else
                point.meetsRule = MeetsCriterion(*off, criterionVolts);
        }
        if (fix.Accepted()) {
            // Gaps are measured between accepted fixes, so rejected ones in between do not hide
            // them. With a limit of 5 s, 7000 ms breaks the track. The test for a later time keeps
            // the unsigned difference from wrapping.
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
            // Both ends of a stretch count as failing.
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

std::optional<MapBounds> BoundsAround(const RecordingSeries& series, std::uint64_t from, std::uint64_t to) {
    // A fifth of the span, at least 10 s; a span whose end lies before its start counts as zero.
    const std::uint64_t margin = std::max<std::uint64_t>(10'000, (to - std::min(from, to)) / 5);
    // Stops at 0, as the unsigned time would wrap: from 4000 with a margin of 10000 gives 0.
    const std::uint64_t low = from > margin ? from - margin : 0;
    const std::uint64_t high = to + margin;
    const TrackFix* before = nullptr;
    const TrackFix* after = nullptr;
    std::vector<const TrackFix*> chosen;
    for (const TrackFix& fix : series.fixes) {
        if (!fix.Accepted())
            continue;
        if (fix.time < low)
            before = &fix;
        else if (fix.time <= high)
            chosen.push_back(&fix);
        else if (!after)
            after = &fix;
    }
    for (const TrackFix* fix : {before, after})
        if (fix)
            chosen.push_back(fix);
    if (chosen.empty())
        return std::nullopt;
    // Starts from a real fix, so a single one gives bounds without width or height.
    MapBounds bounds{chosen.front()->Longitude(), chosen.front()->Latitude(), chosen.front()->Longitude(),
                     chosen.front()->Latitude()};
    for (const TrackFix* fix : chosen) {
        bounds.west = std::min(bounds.west, fix->Longitude());
        bounds.east = std::max(bounds.east, fix->Longitude());
        bounds.south = std::min(bounds.south, fix->Latitude());
        bounds.north = std::max(bounds.north, fix->Latitude());
    }
    return bounds;
}

} // namespace kelsit::viewer
