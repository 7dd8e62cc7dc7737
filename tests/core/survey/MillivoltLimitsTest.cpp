/*
 * Checks that whole-millivolt limits decide exactly as the rules in volts do. For each threshold,
 * LimitsOf turns one set of volt thresholds into integer bounds, and each sample reading or
 * distance is then judged both ways and must agree. The search for the first number meeting a
 * condition is tested separately at the edges of its range.
 */
#include "survey/MillivoltLimits.h"

#include "recording/RecordingReader.h"
#include "survey/Criterion.h"
#include "survey/ReadingRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

double Volts(std::int64_t millivolts) {
    // Casting first makes this a floating-point division, so -849 gives -0.849.
    return static_cast<double>(millivolts) / kMillivoltsPerVolt;
}

// Readings around every threshold tried, and the ends of their range.
std::vector<std::int64_t> Readings() {
    std::vector<std::int64_t> readings;
    for (std::int64_t mv = -3000; mv <= 3000; ++mv)
        readings.push_back(mv);
    // Adding 0ll makes every element a long long; a braced list in a range-for needs a single
    // type.
    for (std::int64_t mv : {std::numeric_limits<std::int32_t>::min() + 0ll, -2000000000ll, 2000000000ll,
                            std::numeric_limits<std::int32_t>::max() + 0ll})
        readings.push_back(mv);
    return readings;
}

std::vector<std::int64_t> Distances() {
    std::vector<std::int64_t> distances;
    for (std::int64_t mv = 0; mv <= 3000; ++mv)
        distances.push_back(mv);
    // Two readings of -2000000000 and 2000000000 lie 4000000000 apart, more than 32 signed bits
    // hold, hence 64-bit distances.
    for (std::int64_t mv : {std::int64_t{2000000000}, std::int64_t{4000000000}, kMostMillivoltsApart})
        distances.push_back(mv);
    return distances;
}

} // namespace

// Each limit gives, reading for reading, the answer of the rule in volts,
// also for thresholds between two millivolts, at zero, negative, infinite or
// not a number.
TEST(MillivoltLimitsTest, GiveTheAnswersOfTheRulesInVolts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // No sample reaches 1e12 V or infinity, so those limits must fall outside the samples. With
    // NaN the plain comparisons below are false, so no distance may count as live, spike or
    // disagreeing.
    const double thresholds[] = {-0.85, -0.85 + 1e-7, -0.0005, 0,   0.01, 0.0105, 0.02, 0.1,
                                 0.3,   1.0 / 3,      -1,      2.5, 1e12, -inf,   inf,  nan};
    for (const double threshold : thresholds) {
        SCOPED_TRACE(threshold);
        CheckThresholds t;
        t.criterion = threshold;
        t.deadVolts = threshold;
        t.spikeVolts = threshold;
        t.spikeAgreeVolts = threshold;
        t.noContactMinVolts = threshold;
        t.noContactMaxVolts = threshold + 0.2;
        t.acHazardVolts = threshold;
        t.overprotectionVolts = threshold;
        const MillivoltLimits limits = LimitsOf(t);
        for (const std::int64_t off : Readings()) {
            // The limit is the first reading that misses: at -0.85 V it is -849, so -850 still
            // meets.
            ASSERT_EQ(off < limits.missesFrom, MeetsCriterion(Volts(off), threshold)) << off;
            ASSERT_EQ(off >= limits.noContactFrom && off < limits.noContactAbove,
                      InNoContactBand(Volts(off), threshold, threshold + 0.2))
                << off;
            ASSERT_EQ(off >= limits.acHazardFrom, IsAcHazard(Volts(off), threshold)) << off;
            ASSERT_EQ(off < limits.overprotectedBelow, IsOverprotected(Volts(off), threshold)) << off;
        }
        for (const std::int64_t apart : Distances()) {
            // Live includes the threshold itself, while spike and disagreement start above it: at
            // 0.02 V, 20 mV is live but the first spike is 21 mV.
            ASSERT_EQ(apart >= limits.liveFrom, Volts(apart) >= threshold) << apart;
            ASSERT_EQ(apart >= limits.spikeFrom, Volts(apart) > threshold) << apart;
            ASSERT_EQ(apart >= limits.disagreeFrom, Volts(apart) > threshold) << apart;
        }
    }
}

TEST(MillivoltLimitsTest, FirstHoldingFindsTheFirstNumberOrOnePastTheEnd) {
    // Builds a condition that is false below first and true from there on.
    const auto from = [](std::int64_t first) { return [first](std::int64_t n) { return n >= first; }; };
    EXPECT_EQ(FirstHolding(0, 10, from(0)), 0);
    EXPECT_EQ(FirstHolding(0, 10, from(7)), 7);
    EXPECT_EQ(FirstHolding(0, 10, from(10)), 10);
    // Nothing from 0 to 10 holds, so the answer is 11, one past the end.
    EXPECT_EQ(FirstHolding(0, 10, from(11)), 11);
    EXPECT_EQ(FirstHolding(-5, -5, from(-5)), -5);
    EXPECT_EQ(FirstHolding(-5, -5, from(0)), -4);
    // The whole 32-bit range, whose width itself doesn't fit in 32 signed bits.
    EXPECT_EQ(FirstHolding(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                           from(-123456789)),
              -123456789);
}
