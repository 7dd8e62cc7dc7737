#pragma once
// The command-line options that set the thresholds a survey is judged by,
// one entry each, so that kelsit-cli check and kelsit-viewer --report take
// the same words and read their values the same way.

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
    // A number of option units (scale of them to the threshold's unit) ...
    double CheckThresholds::*real = nullptr;
    double scale = 1;
    // ... or a whole number from least up.
    std::uint64_t CheckThresholds::*count = nullptr;
    std::uint64_t least = 0;
};

// --criterion first.
std::span<const ThresholdOption> ThresholdOptions();

// Sets option's threshold from its value; otherwise the reason, naming the
// option ("--gps-gap-s needs a number, e.g. --gps-gap-s=1.5"), and
// thresholds are left as they were.
std::optional<std::string> SetThreshold(const ThresholdOption& option, const std::string& value,
                                        CheckThresholds& thresholds);

} // namespace kelsit::survey
