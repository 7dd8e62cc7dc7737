#pragma once
// The values each threshold of a check may take, in the units of
// CheckThresholds. Outside them a check means nothing (a negative gap makes
// every step a gap, a run of no cycles makes every cycle one) or cannot be
// computed (a gap of 1e300 s is past any clock). kelsit-cli refuses other
// values and the viewer's fields keep to them.

#include "base/NumberReading.h"

namespace kelsit::survey {

inline constexpr NumberRange kCriterionRange{-10, 10}; // volts
inline constexpr NumberRange kGapCyclesRange{1, 1000};
inline constexpr NumberRange kGapMinSecondsRange{0, 3600};
inline constexpr NumberRange kGpsGapSecondsRange{1, 86400};
inline constexpr NumberRange kStillMetresRange{0.1, 1000};
inline constexpr NumberRange kStillSecondsRange{1, 86400};
inline constexpr NumberRange kTravelMetresPerSecondRange{0.5, 100};
inline constexpr NumberRange kTravelSecondsRange{1, 86400};
inline constexpr NumberRange kBelowRunCyclesRange{1, 1e6};
inline constexpr NumberRange kBelowMergeCyclesRange{0, 1e6};
inline constexpr NumberRange kDeadCyclesRange{1, 1e6};
inline constexpr NumberRange kDeadVoltsRange{0, 10};
inline constexpr NumberRange kSpikeVoltsRange{0.001, 100};
inline constexpr NumberRange kSpikeAgreeVoltsRange{0, 100};
inline constexpr NumberRange kCoverageGapMetresRange{0, 100000};
inline constexpr NumberRange kOverlapMetresRange{0, 100000};
inline constexpr NumberRange kNoContactVoltsRange{-10, 10};
inline constexpr NumberRange kAcHazardVoltsRange{0.1, 1000};
inline constexpr NumberRange kOverprotectionVoltsRange{-10, 10};

} // namespace kelsit::survey
