#include "LocalTimeSetting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace kelsit;

// The switch is one-way for the process, so this is the only test that flips it;
// it runs in its own process under ctest.
TEST(LocalTimeSetting, SwitchMakesLocalBreakdownsUtc) {
    ::setenv("TZ", "XST-5:30", 1); // +05:30, no daylight saving
    ::tzset();
    std::tm tm{};
    ASSERT_FALSE(LocalTimeIsUtc());
    ASSERT_TRUE(BreakDownLocalTime(0, tm));
    EXPECT_EQ(tm.tm_hour, 5);
    EXPECT_EQ(tm.tm_min, 30);

    SwitchLocalTimeToUtc();
    ASSERT_TRUE(LocalTimeIsUtc());
    ASSERT_TRUE(BreakDownLocalTime(0, tm));
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(tm.tm_min, 0);
    EXPECT_EQ(tm.tm_year, 70);
}
