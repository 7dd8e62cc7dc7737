/*
 * Checks that FirstNumberOutOfRange passes a default schedule and one with its numbers at their
 * upper bounds, and names the caption and range of a number beyond them. A table of member
 * pointers drives the refusals, each changing one field of a copy of the settings that just
 * passed. A last case breaks two fields to pin down which is reported.
 */
#include "logger/ScheduleRanges.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelsit;

// Each number at its bounds holds; one past them, or the largest a file can
// store, is refused, naming the editor's caption and range. Two out of range:
// the first in the editor's order is named.
TEST(ScheduleRanges, FirstNumberOutOfRangeInTheEditorsOrder) {
    EXPECT_FALSE(FirstNumberOutOfRange(ScheduleSettings{}));
    ScheduleSettings atBounds;
    atBounds.cycleTimeMs = 60000;
    atBounds.offTimeMs = 60000;
    atBounds.stationSeriesNumber = 9999999;
    atBounds.chainageMeters = 999999;
    atBounds.onOffsetMs = 60000;
    atBounds.offOffsetMs = 60000;
    atBounds.fastAcquisitionMinutes = 65535;
    EXPECT_FALSE(FirstNumberOutOfRange(atBounds));

    const struct {
        std::uint32_t ScheduleSettings::*field;
        std::uint32_t value;
        const char* caption;
        std::uint32_t high;
    } cases[] = {
        {&ScheduleSettings::cycleTimeMs, 60001, "Cycle Time(ms)", 60000},
        {&ScheduleSettings::offTimeMs, 65535, "Off Time(ms)", 60000},
        {&ScheduleSettings::stationSeriesNumber, 10000000, "Station Series Number", 9999999},
        {&ScheduleSettings::stationSeriesNumber, 4294967295, "Station Series Number", 9999999},
        {&ScheduleSettings::chainageMeters, 1000000, "Chainage(meters)", 999999},
        {&ScheduleSettings::chainageMeters, 4294967295, "Chainage(meters)", 999999},
        {&ScheduleSettings::onOffsetMs, 60001, "On Offset(ms)", 60000},
        {&ScheduleSettings::offOffsetMs, 60001, "Off Offset(ms)", 60000},
        {&ScheduleSettings::fastAcquisitionMinutes, 65536, "Fast Acquisition Inteval(minutes)", 65535},
    };
    for (const auto& c : cases) {
        // Starting from atBounds keeps the other fields acceptable, so the caption reported can
        // only come from the one field changed here.
        ScheduleSettings settings = atBounds;
        settings.*c.field = c.value;
        const std::optional<ScheduleNumberRange> outside = FirstNumberOutOfRange(settings);
        // Stops the test on an empty result, since the lines below dereference it.
        ASSERT_TRUE(outside) << c.caption << " " << c.value;
        EXPECT_EQ(std::string(outside->caption), c.caption);
        EXPECT_EQ(outside->low, 0u);
        EXPECT_EQ(outside->high, c.high);
    }

    ScheduleSettings both;
    // Chainage is set first here yet the station series number must be named: the order of the
    // checks decides, not that of the assignments.
    both.chainageMeters = 4294967295;
    both.stationSeriesNumber = 4294967295;
    ASSERT_TRUE(FirstNumberOutOfRange(both));
    EXPECT_EQ(std::string(FirstNumberOutOfRange(both)->caption), "Station Series Number");
}
