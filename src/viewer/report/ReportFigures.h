#pragma once
// The drawings of one survey in a report, made from its recordings as the
// viewer reads them: the On and Off potentials along chainage across all its
// recordings (broken between recordings; chainage covered twice is drawn
// once, from the recording that reached it first) and its fixes for the map,
// thinned to what the page can show.

#include "MapWidget.h"
#include "PlotData.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace kelsit::viewer {

struct RecordingSeries;

struct SurveyFigures {
    std::shared_ptr<const PlotData> profile; // null without a GPS track
    std::vector<MapPoint> map;
};

// Collects the survey's recordings in chainage order.
class SurveyFiguresBuilder {
  public:
    SurveyFiguresBuilder(double criterionVolts, double gpsGapSeconds);

    void Add(const RecordingSeries& series);
    SurveyFigures Finish();

  private:
    double m_criterion;
    double m_gpsGapSeconds;
    std::shared_ptr<PlotData> m_profile;
    std::shared_ptr<MinMaxEnvelope> m_on, m_off;
    bool m_any = false;
    std::vector<MapPoint> m_map;
};

// Consecutive points closer than cell (degrees, in both directions) that
// look the same are drawn as one; breaks and rejected fixes are kept.
std::vector<MapPoint> ThinMapPoints(const std::vector<MapPoint>& points, double cell);

// The fixes of recordings read one after the other: paths in chainage order.
SurveyFigures MakeSurveyFigures(const std::vector<std::string>& paths, double criterionVolts,
                                double gpsGapSeconds);

} // namespace kelsit::viewer
