// The threshold options kelsit-cli check and kelsit-viewer --report share:
// each value read into its threshold in the threshold's unit, or refused with
// the reason, the thresholds left as they were.

#include "survey/ThresholdOptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelsit::survey;

namespace {

// Finds an option by its exact name. A misspelt name throws, which GoogleTest reports as a failure
// of the test that asked. The reference is to an element of what ThresholdOptions() gives and is
// good only as long as that is.
const ThresholdOption& Named(const std::string& name) {
    for (const ThresholdOption& option : ThresholdOptions())
        if (option.name == name)
            return option;
    throw std::runtime_error("no option " + name);
}

} // namespace

// An empty optional from SetThreshold means the value was taken. All calls write to the same t, so
// a later value for an option replaces the earlier one: --dead-mv leaves 0.025 V first and 10 V at
// the end.
TEST(ThresholdOptionsTest, ValuesIntoTheirThresholds) {
    CheckThresholds t;
    EXPECT_EQ(SetThreshold(Named("--criterion"), "-0.9", t), std::nullopt);
    EXPECT_EQ(t.criterion, -0.9);
    EXPECT_EQ(SetThreshold(Named("--dead-mv"), "25", t), std::nullopt); // millivolts into volts
    // Scaling from millivolts may differ from the literal in the last bit, so this allows a few
    // units in the last place; values stored without scaling are compared exactly.
    EXPECT_DOUBLE_EQ(t.deadVolts, 0.025);
    EXPECT_EQ(SetThreshold(Named("--gps-gap-s"), "120", t), std::nullopt);
    EXPECT_EQ(t.gpsGapSeconds, 120);
    EXPECT_EQ(SetThreshold(Named("--dead-cycles"), "12", t), std::nullopt);
    EXPECT_EQ(t.deadCycles, 12u);
    EXPECT_EQ(SetThreshold(Named("--dead-mv"), "10000", t), std::nullopt); // the range's ends are in it
    EXPECT_DOUBLE_EQ(t.deadVolts, 10);
    EXPECT_EQ(SetThreshold(Named("--still-m"), "0.1", t), std::nullopt);
    EXPECT_EQ(t.stillMetres, 0.1);
    EXPECT_EQ(SetThreshold(Named("--below-merge"), "0", t), std::nullopt); // joins no runs
    EXPECT_EQ(t.belowMergeCycles, 0u);
    EXPECT_EQ(SetThreshold(Named("--no-contact-min-v"), "-0.25", t), std::nullopt);
    EXPECT_EQ(t.noContactMinVolts, -0.25);
    EXPECT_EQ(SetThreshold(Named("--no-contact-max-v"), "0.05", t), std::nullopt);
    EXPECT_EQ(t.noContactMaxVolts, 0.05);
    EXPECT_EQ(SetThreshold(Named("--ac-hazard-v"), "25", t), std::nullopt);
    EXPECT_EQ(t.acHazardVolts, 25);
    EXPECT_EQ(SetThreshold(Named("--overprotection-v"), "-1.1", t), std::nullopt);
    EXPECT_EQ(t.overprotectionVolts, -1.1);
    // Pins the order of the options as well as their names: --criterion has to stay first.
    EXPECT_EQ(ThresholdOptions().front().name, std::string("--criterion"));
    EXPECT_EQ(SetThreshold(Named("--travel-mps"), "4.5", t), std::nullopt);
    EXPECT_EQ(t.travelMetresPerSecond, 4.5);
    EXPECT_EQ(SetThreshold(Named("--travel-s"), "30", t), std::nullopt);
    EXPECT_EQ(t.travelSeconds, 30);
    // Adding or removing an option means changing this count. The test sets only twelve of them,
    // so a new option needs its own lines above.
    EXPECT_EQ(ThresholdOptions().size(), 20u);
}

// The form of a value is judged before its range. 0x10 and 1e-1 are refused as no plain decimal,
// although 1e-1 would be in range, while -5 is a decimal and fails on the range. Cycle counts take
// digits only, so -3 is not a whole number there, but 0 is one and fails on the range. Ranges are
// told in the option's unit, so 10001 is measured against 10000 mV and not 10 V.
TEST(ThresholdOptionsTest, RefusedValuesSayWhyAndChangeNothing) {
    const struct {
        const char* name;
        const char* value;
        const char* reason;
    } cases[] = {
        {"--gps-gap-s", "soon", "is not a plain decimal number from 1 to 86400"},
        {"--gps-gap-s", "-5", "is not from 1 to 86400"},
        {"--criterion", "", "is not a plain decimal number from -10 to 10"},
        {"--criterion", "0x10", "is not a plain decimal number from -10 to 10"},
        {"--criterion", "1e-1", "is not a plain decimal number from -10 to 10"},
        {"--criterion", "-10.5", "is not from -10 to 10"},
        {"--spike-v", "inf", "is not a plain decimal number from 0.001 to 100"},
        {"--spike-v", "0", "is not from 0.001 to 100"},
        {"--dead-mv", "10001", "is not from 0 to 10000"}, // millivolts: the volts' range scaled
        // A run of no cycles would report every cycle as one.
        {"--below-cycles", "0", "is not from 1 to 1000000"},
        {"--dead-cycles", "0", "is not from 1 to 1000000"},
        {"--dead-cycles", "-3", "is not a whole number from 1 to 1000000"},
        {"--below-merge", "1.5", "is not a whole number from 0 to 1000000"},
        {"--below-merge", "+1", "is not a whole number from 0 to 1000000"},
        // Every cycle's AC of 0 V or more would be a hazard.
        {"--ac-hazard-v", "0", "is not from 0.1 to 1000"},
        {"--overprotection-v", "-11", "is not from -10 to 10"},
        {"--no-contact-max-v", "0.1V", "is not a plain decimal number from -10 to 10"},
    };
    for (const auto& c : cases) {
        // Fresh thresholds for every case, so a value that got through shows up under its own case
        // and not under a later one.
        CheckThresholds t;
        // The reason is wrapped in an optional so that an accepted value, which gives an empty
        // one, also counts as a mismatch.
        EXPECT_EQ(SetThreshold(Named(c.name), c.value, t), std::optional<std::string>(c.reason)) << c.name;
        // Compared field by field with untouched defaults. The fields are those the cases above
        // aim at, so a case for another option needs its field added here, or a change to it would
        // go unnoticed.
        const CheckThresholds defaults;
        EXPECT_EQ(t.criterion, defaults.criterion);
        EXPECT_EQ(t.gpsGapSeconds, defaults.gpsGapSeconds);
        EXPECT_EQ(t.spikeVolts, defaults.spikeVolts);
        EXPECT_EQ(t.belowRunCycles, defaults.belowRunCycles);
        EXPECT_EQ(t.deadCycles, defaults.deadCycles);
        EXPECT_EQ(t.belowMergeCycles, defaults.belowMergeCycles);
        EXPECT_EQ(t.deadVolts, defaults.deadVolts);
        EXPECT_EQ(t.acHazardVolts, defaults.acHazardVolts);
        EXPECT_EQ(t.overprotectionVolts, defaults.overprotectionVolts);
        EXPECT_EQ(t.noContactMaxVolts, defaults.noContactMaxVolts);
    }
}
