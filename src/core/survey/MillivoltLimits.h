#pragma once
// A cycle's readings are whole millivolts, so each rule that divides them (or
// their difference) into volts and compares with a threshold changes its
// answer at one whole number of millivolts. Found once per recording, those
// numbers let every cycle compare integers and get, reading for reading, the
// answer the volts give.

#include "survey/Finding.h"

#include <cstdint>

namespace kelsit::survey {

// The smallest whole number in [low, high] for which holds(number) is true,
// where holds is false up to some number and true from there on; high + 1
// when it never holds.
template <typename Holds> std::int64_t FirstHolding(std::int64_t low, std::int64_t high, Holds&& holds) {
    std::int64_t end = high + 1;
    while (low < end) {
        const std::int64_t middle = low + (end - low) / 2;
        if (holds(middle))
            end = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Two readings (32-bit millivolts) are at most this far apart.
constexpr std::int64_t kMostMillivoltsApart = 0xFFFFFFFFll;

struct MillivoltLimits {
    std::int64_t missesFrom;   // an Off of this or more misses the criterion
    std::int64_t liveFrom;     // On and Off this far apart or more: not "no interruption"
    std::int64_t spikeFrom;    // an Off this far from a neighbour or more: more than spikeVolts
    std::int64_t disagreeFrom; // neighbours this far apart or more: more than spikeAgreeVolts
    std::int64_t noContactFrom;      // a reading from this ...
    std::int64_t noContactAbove;     // ... to below this lies in the no-contact band
    std::int64_t acHazardFrom;       // an AC of this or more is a hazard
    std::int64_t overprotectedBelow; // an Off below this is overprotection
};

MillivoltLimits LimitsOf(const CheckThresholds& thresholds);

} // namespace kelsit::survey
