#pragma once
// The drawings of one survey in a report: its profile along chainage as the
// viewer's plots draw it (On and Off DC, each bin's lowest and highest, broken
// between runs; with a baseline, the polarisation shift on the right-hand
// axis) and its fixes for the map, as the viewer's map shows them, thinned to
// what a page can show.

#include "MapWidget.h"
#include "PlotData.h"
#include "survey/SurveyProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace kelsit::viewer {

struct SurveyFigures {
    std::shared_ptr<const PlotData> profile; // null without any point placed along the line
    std::vector<MapPoint> map;
};

// The survey's points in ascending chainage; chainage that a recording
// covers again after an earlier one is drawn once, from the earlier.
std::shared_ptr<const PlotData> ProfilePlot(const survey::SurveyProfile& profile);

// Consecutive points closer than cell (degrees, in both directions) that
// look the same are drawn as one; breaks and rejected fixes are kept.
std::vector<MapPoint> ThinMapPoints(const std::vector<MapPoint>& points, double cell);

// The fixes of the recordings at paths (in chainage order), read one after
// the other; each recording's track starts apart from the one before.
std::vector<MapPoint> SurveyMapPoints(const std::vector<std::string>& paths, double criterionVolts,
                                      double gpsGapSeconds);

} // namespace kelsit::viewer
