/*
 * Checks the schedule clock's fixed offset from UTC in several time zones, and that the clock is
 * UTC plus the offset it is given. ZoneScope changes TZ for the whole process, so each case
 * restores it before the next begins.
 */
#include "ScheduleClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace kelsit;

namespace {

// Sets TZ for one test and puts the previous value back.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    // Empty when TZ was not set at all, in which case the destructor removes the variable again.
    std::optional<std::string> m_old;
};

} // namespace

// POSIX zone texts count hours west as positive: EST5EDT is -18000 s, plus 3600 for its summer
// rule gives -14400 in any season.
TEST(ScheduleClock, OffsetIsStandardTimePlusAnHourForAnySummerRule) {
    const struct {
        const char* zone;
        std::int64_t offset;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7200}, // an hour east with summer time: +2 h all year
        {"XST-5:30", 19800},                  // no summer time
        {"UTC0", 0},
        {"EST5EDT,M3.2.0,M11.1.0", -14400}, // west of Greenwich
        {"HST10", -36000},
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", 46800},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        EXPECT_EQ(ComputeClockOffset(), c.offset) << c.zone;
    }
}

TEST(ScheduleClock, NowIsUtcPlusOffset) {
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    // Read between two plain clock readings, so a second ticking over cannot fail the test.
    const std::int64_t now = ScheduleClockNow(7200);
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(now, before + 7200);
    EXPECT_LE(now, after + 7200);
}
