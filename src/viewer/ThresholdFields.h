#pragma once
// The thresholds the findings are judged by, one entry each: the name the
// settings file and the dialog's widget go by, the words and unit the dialog
// shows, and the range a value must keep to. The criterion is not among them:
// the tool bar has it.

#include "base/NumberReading.h"
#include "survey/Finding.h"

#include <cstdint>
#include <span>

namespace kelsit::viewer {

struct ThresholdField {
    const char* key;   // "gpsGapSeconds": settings key and object name
    const char* label; // "GPS gap longer than"
    const char* unit;  // " s"
    int decimals;      // 0 for a count
    NumberRange range; // survey/ThresholdRanges, as kelsit-cli check keeps to
    double survey::CheckThresholds::*real = nullptr;
    std::uint64_t survey::CheckThresholds::*count = nullptr;

    double Get(const survey::CheckThresholds& thresholds) const;
    void Set(survey::CheckThresholds& thresholds, double value) const;
};

std::span<const ThresholdField> ThresholdFields();

} // namespace kelsit::viewer
