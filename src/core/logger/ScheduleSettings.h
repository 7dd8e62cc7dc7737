#pragma once
// One logger recording schedule as the editor works on it.

#include <cstdint>
#include <string>

namespace kelsit {

struct ScheduleSettings {
    std::int64_t scheduleStart = 0; // second count on the schedule clock
    std::int64_t scheduleEnd = 0;
    std::uint32_t cycleTimeMs = 5000;
    std::uint32_t offTimeMs = 1000;
    bool daily = false;
    bool scheduleEnabled = true;
    bool dataloggerEnabled = true;
    std::uint32_t stationSeriesNumber = 0;
    std::uint32_t chainageMeters = 0;
    std::uint32_t onOffsetMs = 100;
    std::uint32_t offOffsetMs = 100;
    std::uint32_t fastAcquisitionMinutes = 60;
    int meterRange = 0; // 0 to 3, -1 when none is selected
    bool digitalFilterEnabled = true;
    bool bluetoothEnabled = false;
    bool cycleStartsWithOnTime = false;
    std::string notes = "General notes area, maximum 60 chars.";

    bool operator==(const ScheduleSettings&) const = default;
};

} // namespace kelsit
