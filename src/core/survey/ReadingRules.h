#pragma once
// The rules a cycle's readings are held to besides the criterion, in volts,
// with the criterion's microvolt allowance for readings equal to a threshold.
// The check compares millivolts found from them (MillivoltLimits.h).

#include "survey/Criterion.h"

namespace kelsit::survey {

// A reading no pipe under protection gives (with On and Off alike): the
// reference cell off the soil or a lead open. From minVolts to maxVolts, both in.
inline bool InNoContactBand(double volts, double minVolts, double maxVolts) {
    return volts >= minVolts - kCriterionToleranceVolts && volts <= maxVolts + kCriterionToleranceVolts;
}

// An AC at or above hazardVolts: a touch hazard for the crew.
inline bool IsAcHazard(double acVolts, double hazardVolts) {
    return acVolts >= hazardVolts - kCriterionToleranceVolts;
}

// An Off more negative than limitVolts: the coating may disbond, hydrogen may form.
inline bool IsOverprotected(double offVolts, double limitVolts) {
    return offVolts < limitVolts - kCriterionToleranceVolts;
}

} // namespace kelsit::survey
