// The threshold options kelsit-cli check and kelsit-viewer --report share:
// each value read into its threshold in the threshold's unit, or refused with
// the reason, the thresholds left as they were.

#include "survey/ThresholdOptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelsit::survey;

namespace {

const ThresholdOption& Named(const std::string& name) {
    for (const ThresholdOption& option : ThresholdOptions())
        if (option.name == name)
            return option;
    throw std::runtime_error("no option " + name);
}

} // namespace

TEST(ThresholdOptionsTest, ValuesIntoTheirThresholds) {
    CheckThresholds t;
    EXPECT_EQ(SetThreshold(Named("--criterion"), "-0.9", t), std::nullopt);
    EXPECT_EQ(t.criterion, -0.9);
    EXPECT_EQ(SetThreshold(Named("--dead-mv"), "25", t), std::nullopt); // millivolts into volts
    EXPECT_DOUBLE_EQ(t.deadVolts, 0.025);
    EXPECT_EQ(SetThreshold(Named("--gps-gap-s"), "120", t), std::nullopt);
    EXPECT_EQ(t.gpsGapSeconds, 120);
    EXPECT_EQ(SetThreshold(Named("--dead-cycles"), "12", t), std::nullopt);
    EXPECT_EQ(t.deadCycles, 12u);
    EXPECT_EQ(SetThreshold(Named("--below-merge"), "0", t), std::nullopt); // joins no runs
    EXPECT_EQ(t.belowMergeCycles, 0u);
    EXPECT_EQ(ThresholdOptions().front().name, std::string("--criterion"));
    EXPECT_EQ(ThresholdOptions().size(), 14u);
}

TEST(ThresholdOptionsTest, RefusedValuesSayWhyAndChangeNothing) {
    const struct {
        const char* name;
        const char* value;
        const char* reason;
    } cases[] = {
        {"--gps-gap-s", "soon", "--gps-gap-s needs a number, e.g. --gps-gap-s=1.5"},
        {"--criterion", "", "--criterion needs a number, e.g. --criterion=1.5"},
        {"--spike-v", "inf", "--spike-v needs a number, e.g. --spike-v=1.5"},
        // A run of no cycles would report every cycle as one.
        {"--below-cycles", "0", "--below-cycles needs a whole number from 1 up"},
        {"--dead-cycles", "0", "--dead-cycles needs a whole number from 1 up"},
        {"--dead-cycles", "-3", "--dead-cycles needs a whole number from 1 up"},
        {"--below-merge", "1.5", "--below-merge needs a whole number from 0 up"},
    };
    for (const auto& c : cases) {
        CheckThresholds t;
        EXPECT_EQ(SetThreshold(Named(c.name), c.value, t), std::optional<std::string>(c.reason)) << c.name;
        const CheckThresholds defaults;
        EXPECT_EQ(t.criterion, defaults.criterion);
        EXPECT_EQ(t.gpsGapSeconds, defaults.gpsGapSeconds);
        EXPECT_EQ(t.spikeVolts, defaults.spikeVolts);
        EXPECT_EQ(t.belowRunCycles, defaults.belowRunCycles);
        EXPECT_EQ(t.deadCycles, defaults.deadCycles);
        EXPECT_EQ(t.belowMergeCycles, defaults.belowMergeCycles);
    }
}
