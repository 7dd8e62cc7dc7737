/*
 * Keeps one table that ties each threshold option's words and range to the CheckThresholds member
 * it sets. Callers walk the table through a span, pick an entry and hand it with the typed value
 * to SetThreshold, which checks the value in the option's own unit and stores it in the
 * threshold's unit. Nothing here changes after start-up, so the caller's CheckThresholds is the
 * only state written.
 */
#include "survey/ThresholdOptions.h"

#include "survey/ThresholdRanges.h"

namespace kelsit::survey {
namespace {

using T = CheckThresholds;

// Each entry sets exactly one of real and count; whole-number entries pass nullptr and scale 1 to
// reach count, the last field. Help texts that begin or end with "..." continue across
// neighbouring entries, so the order matters to a reader of the help.
const ThresholdOption kOptions[] = {
    {"--criterion", "V", "Off at or below this meets the criterion (default -0.85)", kCriterionRange,
     &T::criterion},
    {"--gap-cycles", "N", "recording gap: more than N cycle durations (3) ...", kGapCyclesRange,
     &T::gapCycles},
    {"--gap-min-s", "S", "... and more than S seconds (10)", kGapMinSecondsRange, &T::gapMinSeconds},
    {"--gps-gap-s", "S", "GPS gap: no accepted fix for more than S seconds (60)", kGpsGapSecondsRange,
     &T::gpsGapSeconds},
    {"--still-m", "M", "standing still: the receiver's scatter, M metres (3) ...", kStillMetresRange,
     &T::stillMetres},
    {"--still-s", "S", "... for at least S seconds (60)", kStillSecondsRange, &T::stillSeconds},
    {"--travel-mps", "V", "travelling: faster than V metres a second (3) ...", kTravelMetresPerSecondRange,
     &T::travelMetresPerSecond},
    {"--travel-s", "S", "... for longer than S seconds (20)", kTravelSecondsRange, &T::travelSeconds},
    {"--dead-mv", "MV", "no interruption: On and Off closer than MV millivolts (10)", kDeadVoltsRange,
     &T::deadVolts, 1000},
    {"--spike-v", "V", "spike: Off off both neighbours by more than V volts (0.1) ...", kSpikeVoltsRange,
     &T::spikeVolts},
    {"--spike-agree-v", "V", "... while they agree within V volts (0.02)", kSpikeAgreeVoltsRange,
     &T::spikeAgreeVolts},
    {"--coverage-gap-m", "M", "coverage gap: more than M metres uncovered (5)", kCoverageGapMetresRange,
     &T::coverageGapMetres},
    {"--overlap-m", "M", "overlap: more than M metres covered twice (5)", kOverlapMetresRange,
     &T::overlapMetres},
    {"--no-contact-min-v", "V", "no contact: On and Off alike, both from V volts (-0.3) ...",
     kNoContactVoltsRange, &T::noContactMinVolts},
    {"--no-contact-max-v", "V", "... to V volts (0.1)", kNoContactVoltsRange, &T::noContactMaxVolts},
    {"--ac-hazard-v", "V", "AC hazard: On or Off AC at or above V volts (15)", kAcHazardVoltsRange,
     &T::acHazardVolts},
    {"--overprotection-v", "V", "overprotection: Off below V volts (-1.2) in --below-cycles cycles",
     kOverprotectionVoltsRange, &T::overprotectionVolts},
    {"--below-cycles", "N", "below criterion: at least N consecutive cycles miss it (3) ...",
     kBelowRunCyclesRange, nullptr, 1, &T::belowRunCycles},
    {"--below-merge", "N", "... runs fewer than N meeting cycles apart are one (3)", kBelowMergeCyclesRange,
     nullptr, 1, &T::belowMergeCycles},
    {"--dead-cycles", "N", "no interruption: at least N cycles (10)", kDeadCyclesRange, nullptr, 1,
     &T::deadCycles},
};

} // namespace

std::span<const ThresholdOption> ThresholdOptions() {
    // The span views a static array, so it stays valid for the whole run.
    return kOptions;
}

std::optional<std::string> SetThreshold(const ThresholdOption& option, const std::string& value,
                                        CheckThresholds& thresholds) {
    // The range as the option is written: --dead-mv in millivolts.
    const NumberRange range{option.range.lowest * option.scale, option.range.highest * option.scale};
    std::string reason;
    // A null count means the entry has a real member; an entry with neither would dereference a
    // null member pointer further down.
    if (option.count) {
        const std::optional<std::uint64_t> number = ReadWholeNumberIn(value, range, reason);
        if (!number)
            return reason;
        // Stored without dividing by scale, although the range was multiplied by it, so
        // whole-number entries must keep scale 1.
        thresholds.*option.count = *number;
        return std::nullopt;
    }
    const std::optional<double> number = ReadDecimalIn(value, range, reason);
    if (!number)
        return reason;
    // Back to the threshold's unit: --dead-mv 25 is checked against 0 to 10000, then stored as 25
    // / 1000 = 0.025 volts.
    thresholds.*option.real = *number / option.scale;
    // Empty means the value was set; a string is a refusal.
    return std::nullopt;
}

} // namespace kelsit::survey
