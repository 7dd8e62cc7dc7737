#include "ThresholdFields.h"

#include <cmath>

namespace kelsit::viewer {
namespace {

using T = survey::CheckThresholds;

const ThresholdField kFields[] = {
    {"gapCycles", "Recording gap: more than this many cycles", " cycles", 1, 1, 1000, &T::gapCycles},
    {"gapMinSeconds", "... and longer than", " s", 1, 0, 3600, &T::gapMinSeconds},
    {"gpsGapSeconds", "GPS gap: no accepted fix for longer than", " s", 1, 1, 86400, &T::gpsGapSeconds},
    {"stillMetres", "Standing still: fixes within", " m", 1, 0.1, 1000, &T::stillMetres},
    {"stillSeconds", "... for at least", " s", 1, 1, 86400, &T::stillSeconds},
    {"belowRunCycles", "Below criterion: at least this many cycles in a row", " cycles", 0, 1, 1e6, nullptr,
     &T::belowRunCycles},
    {"belowMergeCycles", "... joined when fewer meeting cycles apart than", " cycles", 0, 0, 1e6, nullptr,
     &T::belowMergeCycles},
    {"deadCycles", "No interruption: at least this many cycles in a row", " cycles", 0, 1, 1e6, nullptr,
     &T::deadCycles},
    {"deadVolts", "... with On and Off closer than", " V", 3, 0, 10, &T::deadVolts},
    {"spikeVolts", "Spike: Off away from both neighbours by more than", " V", 3, 0.001, 100, &T::spikeVolts},
    {"spikeAgreeVolts", "... while they agree within", " V", 3, 0, 100, &T::spikeAgreeVolts},
    {"coverageGapMetres", "Coverage gap between recordings: more than", " m", 1, 0, 100000,
     &T::coverageGapMetres},
    {"overlapMetres", "Overlap of recordings: more than", " m", 1, 0, 100000, &T::overlapMetres},
};

} // namespace

double ThresholdField::Get(const survey::CheckThresholds& thresholds) const {
    return real ? thresholds.*real : static_cast<double>(thresholds.*count);
}

void ThresholdField::Set(survey::CheckThresholds& thresholds, double value) const {
    if (real)
        thresholds.*real = value;
    else
        thresholds.*count = static_cast<std::uint64_t>(std::llround(value));
}

std::span<const ThresholdField> ThresholdFields() {
    return kFields;
}

} // namespace kelsit::viewer
