#pragma once
// The range in which the schedule editor takes each number of a schedule.
// kelsit-cli schedule write holds a schedule file to the same ranges: the
// file's fields are wider and can hold numbers the editor would refuse.

#include "logger/ScheduleSettings.h"

#include <cstdint>
#include <optional>

namespace kelsit {

struct ScheduleNumberRange {
    std::uint32_t ScheduleSettings::*field;
    const char* caption; // the editor's caption of the field
    std::uint32_t low;
    std::uint32_t high;

    bool Holds(std::uint64_t value) const { return value >= low && value <= high; }
};

inline constexpr ScheduleNumberRange kCycleTimeRange{&ScheduleSettings::cycleTimeMs, "Cycle Time(ms)", 0,
                                                     60000};
inline constexpr ScheduleNumberRange kOffTimeRange{&ScheduleSettings::offTimeMs, "Off Time(ms)", 0, 60000};
inline constexpr ScheduleNumberRange kStationSeriesRange{&ScheduleSettings::stationSeriesNumber,
                                                         "Station Series Number", 0, 9999999};
inline constexpr ScheduleNumberRange kChainageRange{&ScheduleSettings::chainageMeters, "Chainage(meters)", 0,
                                                    999999};
inline constexpr ScheduleNumberRange kOnOffsetRange{&ScheduleSettings::onOffsetMs, "On Offset(ms)", 0, 60000};
inline constexpr ScheduleNumberRange kOffOffsetRange{&ScheduleSettings::offOffsetMs, "Off Offset(ms)", 0,
                                                     60000};
inline constexpr ScheduleNumberRange kFastAcquisitionRange{&ScheduleSettings::fastAcquisitionMinutes,
                                                           "Fast Acquisition Inteval(minutes)", 0, 65535};

// The first number of settings outside its range, in the order the editor
// takes them; none when every one holds.
std::optional<ScheduleNumberRange> FirstNumberOutOfRange(const ScheduleSettings& settings);

} // namespace kelsit
