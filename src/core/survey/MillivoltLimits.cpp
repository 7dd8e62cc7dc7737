#include "survey/MillivoltLimits.h"

#include "recording/RecordingReader.h"
#include "survey/Criterion.h"

#include <limits>

namespace kelsit::survey {
namespace {

// The volts of a reading or of the distance between two, as a cycle's rules take them.
double Volts(std::int64_t millivolts) {
    return static_cast<double>(millivolts) / kMillivoltsPerVolt;
}

// The first distance (millivolts) whose volts make rule true.
template <typename Rule> std::int64_t FirstApart(Rule&& rule) {
    return FirstHolding(0, kMostMillivoltsApart, [&](std::int64_t apart) { return rule(Volts(apart)); });
}

} // namespace

MillivoltLimits LimitsOf(const CheckThresholds& t) {
    MillivoltLimits limits{};
    limits.missesFrom =
        FirstHolding(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                     [&](std::int64_t off) { return !MeetsCriterion(Volts(off), t.criterion); });
    limits.liveFrom = FirstApart([&](double volts) { return volts >= t.deadVolts; });
    limits.spikeFrom = FirstApart([&](double volts) { return volts > t.spikeVolts; });
    limits.disagreeFrom = FirstApart([&](double volts) { return volts > t.spikeAgreeVolts; });
    return limits;
}

} // namespace kelsit::survey
