#pragma once
// The command-line options that set the thresholds a survey is judged by,
// one entry each, so that kelsit-cli check and kelsit-viewer --report take
// the same words and read their values the same way: plain decimals
// (base/NumberReading) within the thresholds' ranges (ThresholdRanges.h).

#include "base/NumberReading.h"
#include "survey/Finding.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelsit::survey {

struct ThresholdOption {
    const char* name;      // "--gap-cycles"
    const char* valueName; // "N"
    const char* help;      // for --help, with the default in brackets
    NumberRange range;     // of the threshold, in its unit
    // A number of option units (scale of them to the threshold's unit) ...
    double CheckThresholds::*real = nullptr;
    double scale = 1;
    // ... or a whole number.
    std::uint64_t CheckThresholds::*count = nullptr;
};

// --criterion first.
std::span<const ThresholdOption> ThresholdOptions();

// Sets option's threshold from its value; otherwise why the value is refused,
// for the caller to put after the option and the value ("is not from 1 to
// 86400", "is not a plain decimal number from -10 to 10"), and thresholds are
// left as they were.
std::optional<std::string> SetThreshold(const ThresholdOption& option, const std::string& value,
                                        CheckThresholds& thresholds);

} // namespace kelsit::survey
