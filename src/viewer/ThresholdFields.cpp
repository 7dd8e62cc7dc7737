/*
 * Holds the table of finding thresholds and the access to the value behind each entry. Values pass
 * through Get and Set as double, whichever type the threshold has, so a caller can treat all
 * entries alike.
 */
#include "ThresholdFields.h"

#include "survey/ThresholdRanges.h"

#include <cmath>

namespace kelsit::viewer {
namespace {

using T = survey::CheckThresholds;
using namespace survey;

// Each entry sets exactly one of the two member pointers: real for a double, or nullptr and then
// count for a whole number, which goes with 0 decimals. Labels beginning with "..." carry on the
// entry above them, so the order matters.
const ThresholdField kFields[] = {
    {"gapCycles", "Recording gap: more than this many cycles", " cycles", 1, kGapCyclesRange, &T::gapCycles},
    {"gapMinSeconds", "... and longer than", " s", 1, kGapMinSecondsRange, &T::gapMinSeconds},
    {"gpsGapSeconds", "GPS gap: no accepted fix for longer than", " s", 1, kGpsGapSecondsRange,
     &T::gpsGapSeconds},
    {"stillMetres", "Standing still: fixes within", " m", 1, kStillMetresRange, &T::stillMetres},
    {"stillSeconds", "... for at least", " s", 1, kStillSecondsRange, &T::stillSeconds},
    {"belowRunCycles", "Below criterion: at least this many cycles in a row", " cycles", 0,
     kBelowRunCyclesRange, nullptr, &T::belowRunCycles},
    {"belowMergeCycles", "... joined when fewer meeting cycles apart than", " cycles", 0,
     kBelowMergeCyclesRange, nullptr, &T::belowMergeCycles},
    {"deadCycles", "No interruption: at least this many cycles in a row", " cycles", 0, kDeadCyclesRange,
     nullptr, &T::deadCycles},
    {"deadVolts", "... with On and Off closer than", " V", 3, kDeadVoltsRange, &T::deadVolts},
    {"spikeVolts", "Spike: Off away from both neighbours by more than", " V", 3, kSpikeVoltsRange,
     &T::spikeVolts},
    {"spikeAgreeVolts", "... while they agree within", " V", 3, kSpikeAgreeVoltsRange, &T::spikeAgreeVolts},
    {"coverageGapMetres", "Coverage gap between recordings: more than", " m", 1, kCoverageGapMetresRange,
     &T::coverageGapMetres},
    {"overlapMetres", "Overlap of recordings: more than", " m", 1, kOverlapMetresRange, &T::overlapMetres},
    {"noContactMinVolts", "No contact: On and Off alike, both from", " V", 3, kNoContactVoltsRange,
     &T::noContactMinVolts},
    {"noContactMaxVolts", "... to", " V", 3, kNoContactVoltsRange, &T::noContactMaxVolts},
    {"acHazardVolts", "AC hazard: On or Off AC at or above", " V", 1, kAcHazardVoltsRange, &T::acHazardVolts},
    {"overprotectionVolts", "Overprotection: Off below", " V", 3, kOverprotectionVoltsRange,
     &T::overprotectionVolts},
};

} // namespace

double ThresholdField::Get(const survey::CheckThresholds& thresholds) const {
    return real ? thresholds.*real : static_cast<double>(thresholds.*count);
}

// Does not check the range; the caller must keep value within it. A count is rounded to the
// nearest whole number, so 4.9999 becomes 5 where a plain cast would give 4. It must not be
// negative, as it is stored unsigned.
void ThresholdField::Set(survey::CheckThresholds& thresholds, double value) const {
    if (real)
        thresholds.*real = value;
    else
        thresholds.*count = static_cast<std::uint64_t>(std::llround(value));
}

// The span refers to a static table, so it stays valid for the whole run.
std::span<const ThresholdField> ThresholdFields() {
    return kFields;
}

} // namespace kelsit::viewer
