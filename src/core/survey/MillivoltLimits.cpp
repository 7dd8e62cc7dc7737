#include "survey/MillivoltLimits.h"

#include "recording/RecordingReader.h"
#include "survey/Criterion.h"
#include "survey/ReadingRules.h"

#include <limits>

namespace kelsit::survey {
namespace {

// The volts of a reading or of the distance between two, as a cycle's rules take them.
double Volts(std::int64_t millivolts) {
    return static_cast<double>(millivolts) / kMillivoltsPerVolt;
}

// The first reading (millivolts) whose volts make rule true.
template <typename Rule> std::int64_t FirstReading(Rule&& rule) {
    return FirstHolding(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                        [&](std::int64_t reading) { return rule(Volts(reading)); });
}

// The first distance (millivolts) whose volts make rule true.
template <typename Rule> std::int64_t FirstApart(Rule&& rule) {
    return FirstHolding(0, kMostMillivoltsApart, [&](std::int64_t apart) { return rule(Volts(apart)); });
}

} // namespace

MillivoltLimits LimitsOf(const CheckThresholds& t) {
    MillivoltLimits limits{};
    limits.missesFrom = FirstReading([&](double off) { return !MeetsCriterion(off, t.criterion); });
    limits.liveFrom = FirstApart([&](double volts) { return volts >= t.deadVolts; });
    limits.spikeFrom = FirstApart([&](double volts) { return volts > t.spikeVolts; });
    limits.disagreeFrom = FirstApart([&](double volts) { return volts > t.spikeAgreeVolts; });
    // The band's rule holds between two readings: above its low end, and then up to its high end.
    limits.noContactFrom = FirstReading([&](double v) {
        return InNoContactBand(v, t.noContactMinVolts, std::numeric_limits<double>::infinity());
    });
    limits.noContactAbove = FirstReading([&](double v) {
        return !InNoContactBand(v, -std::numeric_limits<double>::infinity(), t.noContactMaxVolts);
    });
    limits.acHazardFrom = FirstReading([&](double ac) { return IsAcHazard(ac, t.acHazardVolts); });
    limits.overprotectedBelow =
        FirstReading([&](double off) { return !IsOverprotected(off, t.overprotectionVolts); });
    return limits;
}

} // namespace kelsit::survey
