#pragma once
// The map's points for a recording: each fix with whether the Off potential
// of the cycle nearest to it meets the criterion, the fixes that do not count
// for position marked apart, and the track broken at each GPS gap.

#include "MapWidget.h"
#include "RecordingSeries.h"

#include <vector>

namespace kelsit::viewer {

std::vector<MapPoint> MakeMapPoints(const RecordingSeries& series, double criterionVolts,
                                    double gpsGapSeconds);

// The stretch of the track around [from, to] (logger times): the fixes within
// it, with a margin as the time plot has, and the nearest fix before and after
// it. Nothing without fixes.
std::optional<MapBounds> BoundsAround(const RecordingSeries& series, std::uint64_t from, std::uint64_t to);

} // namespace kelsit::viewer
