/*
 * Gathers the stretches of the time and distance axes where the Off potential misses the
 * criterion. MissingRuns finds the runs of failing cycles, FindMissedSections places them on both
 * axes and adds findings from the judgement, and Merged turns the overlapping result into sorted,
 * separate ranges.
 */
#include "MissedSections.h"

#include <algorithm>
#include <cmath>

namespace kelsit::viewer {
namespace {

// After sorting by low end, a range can only touch the last one merged. [1, 3] and [3, 5] become
// [1, 5]; the max keeps [1, 10] whole when [2, 4] follows.
std::vector<PlotRange> Merged(std::vector<PlotRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const PlotRange& a, const PlotRange& b) { return a.low < b.low; });
    std::vector<PlotRange> merged;
    for (const PlotRange& range : ranges) {
        if (!merged.empty() && range.low <= merged.back().high)
            merged.back().high = std::max(merged.back().high, range.high);
        else
            merged.push_back(range);
    }
    return merged;
}

// Runs [first, last] of cycle indices (into the time plot) whose Off misses the criterion.
std::vector<std::pair<std::size_t, std::size_t>> MissingRuns(const PlotData& overTime,
                                                             double criterionVolts) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    const PlotSeries& off = overTime.series[kOffDc];
    std::size_t start = 0;
    bool inRun = false;
    // Goes one step past the end, where the NaN counts as not missing and so closes a run that
    // reaches the last cycle. A missing value ends a run too: miss, miss, NaN, miss gives (0, 1)
    // and (3, 3).
    for (std::size_t i = 0; i <= overTime.xs.size(); ++i) {
        const float v = i < overTime.xs.size() ? off.Value(i) : std::nanf("");
        const bool misses = !std::isnan(v) && !MeetsCriterion(v, criterionVolts);
        if (misses && !inRun)
            start = i;
        else if (!misses && inRun)
            runs.emplace_back(start, i - 1);
        inRun = misses;
    }
    return runs;
}

} // namespace

MissedSections FindMissedSections(const RecordingSeries& series, double criterionVolts,
                                  const ShownJudgement* judgement) {
    MissedSections sections;
    if (!series.overTime || series.overTime->xs.empty())
        return sections;
    const std::vector<double>& times = series.overTime->xs;
    const PlotData* along = series.alongLine.get();
    for (const auto& [first, last] : MissingRuns(*series.overTime, criterionVolts)) {
        sections.overTime.push_back({times[first], times[last]});
        if (!along || along->xs.empty())
            continue;
        // The distance plot holds the cycles [offset, offset + its size) of the time plot.
        const std::size_t offset = along->series[kOffDc].firstIndex;
        const std::size_t end = offset + along->xs.size();
        if (last < offset || first >= end)
            continue;
        // Clamps the run to the cycles the distance plot holds. With offset 10 and 5 positions,
        // the run 8 to 11 becomes positions 0 to 1.
        sections.alongLine.push_back(
            {along->xs[std::max(first, offset) - offset], along->xs[std::min(last, end - 1) - offset]});
    }
    if (judgement) {
        for (const ShownFinding& finding : judgement->findings) {
            // The rest of a flood spans meeting stretches between its first and last.
            if (finding.kind != QLatin1String("below-criterion") || finding.grouped)
                continue;
            sections.overTime.push_back(
                {LoggerTimeToUnixSeconds(finding.from), LoggerTimeToUnixSeconds(finding.to)});
            // Chainage may fall as time goes on, and Merged needs the low end first: 250 to 180 is
            // stored as [180, 250].
            if (finding.fromChainage && finding.toChainage)
                sections.alongLine.push_back({std::min(*finding.fromChainage, *finding.toChainage),
                                              std::max(*finding.fromChainage, *finding.toChainage)});
        }
    }
    sections.overTime = Merged(std::move(sections.overTime));
    sections.alongLine = Merged(std::move(sections.alongLine));
    return sections;
}

} // namespace kelsit::viewer
