#pragma once
// The map's points for a recording: each fix with whether the Off potential
// of the cycle nearest to it meets the criterion (with a baseline: whether the
// place is protected, survey::IsProtected), the fixes that do not count for
// position marked apart, and the track broken at each GPS gap.

#include "MapWidget.h"
#include "RecordingSeries.h"
#include "survey/SurveyProfile.h"

#include <vector>

namespace kelsit::viewer {

// A baseline (of the series' station series) judges the accepted fixes, which
// have a chainage, by either rule.
std::vector<MapPoint> MakeMapPoints(const RecordingSeries& series, double criterionVolts,
                                    double gpsGapSeconds, const survey::Baseline* baseline = nullptr,
                                    double requiredShiftVolts = survey::kPolarisationShiftVolts);

// Every recording's track of a survey, each starting apart, a fix meeting the
// rule unless it lies in one of its recording's failing sections (with a
// baseline, the profile's failing sections are those meeting neither rule).
std::vector<MapPoint> MakeSurveyMapPoints(const survey::SurveyProfile& profile);

// The stretch of the track around [from, to] (logger times): the fixes within
// it, with a margin as the time plot has, and the nearest fix before and after
// it. Nothing without fixes.
std::optional<MapBounds> BoundsAround(const RecordingSeries& series, std::uint64_t from, std::uint64_t to);

} // namespace kelsit::viewer
