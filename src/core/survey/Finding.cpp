/*
 * Turns findings into text and a verdict. Two switches map a kind to fixed wording, one as an
 * identifier and one as a plural phrase for messages that count findings, and a third decides
 * whether a kind fails the survey under the given protection rule. Numbers become text through a
 * rounded integer, so no locale is involved. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "survey/Finding.h"

#include "base/NumberFormat.h"

#include <cmath>

namespace kelsit::survey {

std::string DecimalText(double value, int decimals) {
    // Without decimals the rounded integer is already the whole text; halves round away from zero,
    // so -2.5 gives "-3".
    if (decimals == 0)
        return std::to_string(std::llround(value));
    char text[kMaxNumberText];
    // The value is rounded as a whole number of its last decimal: -0.85 with 3 decimals becomes
    // -850, then "-0.850". A value such as -0.0004 rounds to integer 0 and so loses its sign.
    const double scaled = value * std::pow(10.0, decimals);
    return std::string(text, FormatScaled(text, std::llround(scaled), decimals));
}

std::string_view KindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::RecordingGap:
        return "recording-gap";
    case FindingKind::GpsGap:
        return "gps-gap";
    case FindingKind::RejectedFix:
        return "rejected-fix";
    case FindingKind::StandingStill:
        return "standing-still";
    case FindingKind::BelowCriterion:
        return "below-criterion";
    case FindingKind::NoInterruption:
        return "no-interruption";
    case FindingKind::Spike:
        return "spike";
    case FindingKind::Damaged:
        return "damaged";
    case FindingKind::CoverageGap:
        return "coverage-gap";
    case FindingKind::Overlap:
        return "overlap";
    case FindingKind::BelowPolarisation:
        return "below-polarisation";
    case FindingKind::Unprotected:
        return "unprotected";
    case FindingKind::Travelling:
        return "travelling";
    case FindingKind::OffRoute:
        return "off-route";
    case FindingKind::StationMismatch:
        return "station-mismatch";
    case FindingKind::NoContact:
        return "no-contact";
    case FindingKind::AcHazard:
        return "ac-hazard";
    case FindingKind::Overprotection:
        return "overprotection";
    }
    // Reached only by a value that is no enumerator; the result is then empty.
    return {};
}

// The phrase has to read on after a number and "more", as FloodFinding puts it there.
std::string_view KindPlural(FindingKind kind) {
    switch (kind) {
    case FindingKind::RecordingGap:
        return "recording gaps";
    case FindingKind::GpsGap:
        return "GPS gaps";
    case FindingKind::RejectedFix:
        return "rejected fixes";
    case FindingKind::StandingStill:
        return "stretches standing still";
    case FindingKind::BelowCriterion:
        return "runs below the criterion";
    case FindingKind::NoInterruption:
        return "runs without interruption";
    case FindingKind::Spike:
        return "spikes";
    case FindingKind::Damaged:
        return "damaged places";
    case FindingKind::CoverageGap:
        return "coverage gaps";
    case FindingKind::Overlap:
        return "overlaps";
    case FindingKind::BelowPolarisation:
        return "runs below the polarisation shift";
    case FindingKind::Unprotected:
        return "unprotected runs";
    case FindingKind::Travelling:
        return "stretches travelling";
    case FindingKind::OffRoute:
        return "stretches off the route";
    case FindingKind::StationMismatch:
        return "stretches disagreeing with their test posts";
    case FindingKind::NoContact:
        return "runs without contact";
    case FindingKind::AcHazard:
        return "AC hazards";
    case FindingKind::Overprotection:
        return "overprotected runs";
    }
    return {};
}

bool Fails(FindingKind kind, ProtectionRule rule) {
    switch (kind) {
    case FindingKind::BelowCriterion:
        // With a baseline, an Off of -0.800 V misses -0.850 V but still meets the shift if the
        // baseline was -0.650 V (-0.150 against -0.100), so it only warns.
        return rule == ProtectionRule::Criterion;
    case FindingKind::Unprotected:
    case FindingKind::RecordingGap:
    case FindingKind::NoInterruption:
    case FindingKind::CoverageGap:
    case FindingKind::Damaged:
        // These fail under either rule.
        return true;
    // A kind not listed above, including one added later, is a warning.
    default:
        return false;
    }
}

} // namespace kelsit::survey
