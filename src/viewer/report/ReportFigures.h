#pragma once
// The drawings of one survey in a report: its profile along chainage (the
// viewer's survey profile plot) and its fixes for the map, as the viewer's
// map shows them, thinned to what a page can show.

#include "MapWidget.h"
#include "PlotData.h"
#include "PlotView.h"
#include "survey/Polarisation.h"

#include <memory>
#include <string>
#include <vector>

namespace kelsit::viewer {

struct SurveyFigures {
    std::shared_ptr<const PlotData> profile; // null without any point placed along the line
    std::vector<PlotRange> failing;          // shaded, as on the screen's profile
    std::vector<MapPoint> map;
    survey::ProtectionRule mapRule = survey::ProtectionRule::Criterion; // what the map's colours tell
};

// Consecutive points closer than cell (degrees, in both directions) that
// look the same are drawn as one; breaks are kept, and one rejected fix in
// each cell of that size.
std::vector<MapPoint> ThinMapPoints(const std::vector<MapPoint>& points, double cell);

// The fixes of the recordings at paths (in chainage order), read one after
// the other; each recording's track starts apart from the one before. With
// the baseline of their station series, a fix is judged by either rule.
std::vector<MapPoint> SurveyMapPoints(const std::vector<std::string>& paths, double criterionVolts,
                                      double gpsGapSeconds, const survey::Baseline* baseline = nullptr);

} // namespace kelsit::viewer
