/*
 * Finds the first schedule number outside its range by walking a fixed list, reading each value
 * through the range's member pointer.
 */
#include "logger/ScheduleRanges.h"

namespace kelsit {

std::optional<ScheduleNumberRange> FirstNumberOutOfRange(const ScheduleSettings& settings) {
    for (const ScheduleNumberRange& range :
         {kCycleTimeRange, kOffTimeRange, kStationSeriesRange, kChainageRange, kOnOffsetRange,
          kOffOffsetRange, kFastAcquisitionRange}) {
        if (!range.Holds(settings.*range.field))
            return range;
    }
    return std::nullopt;
}

} // namespace kelsit
