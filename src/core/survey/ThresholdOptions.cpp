#include "survey/ThresholdOptions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kelsit::survey {
namespace {

using T = CheckThresholds;

const ThresholdOption kOptions[] = {
    {"--criterion", "V", "Off at or below this meets the criterion (default -0.85)", &T::criterion},
    {"--gap-cycles", "N", "recording gap: more than N cycle durations (3) ...", &T::gapCycles},
    {"--gap-min-s", "S", "... and more than S seconds (10)", &T::gapMinSeconds},
    {"--gps-gap-s", "S", "GPS gap: no accepted fix for more than S seconds (60)", &T::gpsGapSeconds},
    {"--still-m", "M", "standing still: fixes within M metres (3) ...", &T::stillMetres},
    {"--still-s", "S", "... for at least S seconds (60)", &T::stillSeconds},
    {"--dead-mv", "MV", "no interruption: On and Off closer than MV millivolts (10)", &T::deadVolts, 1000},
    {"--spike-v", "V", "spike: Off off both neighbours by more than V volts (0.1) ...", &T::spikeVolts},
    {"--spike-agree-v", "V", "... while they agree within V volts (0.02)", &T::spikeAgreeVolts},
    {"--coverage-gap-m", "M", "coverage gap: more than M metres uncovered (5)", &T::coverageGapMetres},
    {"--overlap-m", "M", "overlap: more than M metres covered twice (5)", &T::overlapMetres},
    // A run of no cycles is no finding: 0 would report every cycle as one.
    {"--below-cycles", "N", "below criterion: at least N consecutive cycles miss it (3) ...", nullptr, 1,
     &T::belowRunCycles, 1},
    {"--below-merge", "N", "... runs fewer than N meeting cycles apart are one (3)", nullptr, 1,
     &T::belowMergeCycles, 0},
    {"--dead-cycles", "N", "no interruption: at least N cycles (10)", nullptr, 1, &T::deadCycles, 1},
};

std::optional<double> ParseDecimal(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Decimal digits only: no sign, space or "0x".
std::optional<std::uint64_t> ParseWhole(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::span<const ThresholdOption> ThresholdOptions() {
    return kOptions;
}

std::optional<std::string> SetThreshold(const ThresholdOption& option, const std::string& value,
                                        CheckThresholds& thresholds) {
    const std::string name = option.name;
    if (option.count) {
        const std::optional<std::uint64_t> number = ParseWhole(value);
        if (!number || *number < option.least)
            return name + " needs a whole number from " + std::to_string(option.least) + " up";
        thresholds.*option.count = *number;
        return std::nullopt;
    }
    const std::optional<double> number = ParseDecimal(value);
    if (!number)
        return name + " needs a number, e.g. " + name + "=1.5";
    thresholds.*option.real = *number / option.scale;
    return std::nullopt;
}

} // namespace kelsit::survey
