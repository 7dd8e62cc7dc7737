#pragma once
// One survey's profile as the along-the-line plot draws it: On and Off DC of
// every recording against chainage, the polarisation shift against a baseline
// and the IR drop on the right-hand axis, and the stretches to mark: each
// recording's span, the uncovered stretches, the overlaps and the failing
// sections. Recordings that overlap go into a second lane of series, so each
// line stays whole where two recordings cover the same chainage.

#include "PlotData.h"
#include "survey/SurveyProfile.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelsit::viewer {

// A stretch of chainage (metres) to mark on the plot.
struct PlotBand {
    double from = 0;
    double to = 0;
    QString label; // the recording's file name for a span; empty otherwise
};

struct SurveyProfilePlot {
    std::shared_ptr<PlotData> plot; // x: chainage in metres
    std::vector<PlotBand> spans;    // one per recording placed along the line, in chainage order
    std::vector<PlotBand> gaps;
    std::vector<PlotBand> overlaps;
    std::vector<PlotBand> failing;
};

// The series' names, in the order the plot holds them (tests find them by these).
inline constexpr const char* kProfileOn = "On DC";
inline constexpr const char* kProfileOff = "Off DC";
inline constexpr const char* kProfileShift = "Polarisation shift";
inline constexpr const char* kProfileIrDrop = "IR drop";

SurveyProfilePlot MakeSurveyProfilePlot(const survey::SurveyProfile& profile);

} // namespace kelsit::viewer
