#pragma once
// Where a recording misses the protection criterion, as stretches of the two
// potential plots' x axes: each run of cycles whose Off potential misses it,
// and each below-criterion finding of the judgement (which joins runs a few
// meeting cycles apart), merged where they touch.

#include "FindingsPanel.h"
#include "PlotView.h"
#include "RecordingSeries.h"

#include <vector>

namespace kelsit::viewer {

struct MissedSections {
    std::vector<PlotRange> overTime;  // seconds since 1970 UTC
    std::vector<PlotRange> alongLine; // metres
};

// judgement may be null (not judged yet): then the cycles alone.
MissedSections FindMissedSections(const RecordingSeries& series, double criterionVolts,
                                  const ShownJudgement* judgement);

} // namespace kelsit::viewer
