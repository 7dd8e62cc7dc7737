#pragma once
// The one rule for the protection criterion: an Off potential meets it when
// it is at or below it (-0.850 V meets -0.850 V; more negative is better
// protected). Every view, export and check judges with this.

namespace kelsit::survey {

// Readings are whole millivolts and may pass through a float on the way: a
// reading equal to the criterion is allowed a microvolt.
constexpr double kCriterionToleranceVolts = 1e-6;

inline bool MeetsCriterion(double offVolts, double criterionVolts) {
    return offVolts <= criterionVolts + kCriterionToleranceVolts;
}

} // namespace kelsit::survey
