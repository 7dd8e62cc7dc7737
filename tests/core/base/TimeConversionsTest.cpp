#include "base/TimeConversions.h"
#include "DataFileFixtures.h"
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

using namespace kelsit;

namespace {

std::string Serial(std::uint64_t time) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%#.8f", ToExcelDate(time));
    return buffer;
}

std::string Printed(std::uint32_t number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06lu", static_cast<unsigned long>(number));
    return buffer;
}

} // namespace

TEST(TimeConversions, StampsAtTheirLimits) {
    struct Case {
        std::uint64_t time;
        const char* serial;
        const char* date;
        const char* timeOfDay;
    };
    const Case cases[] = {
        {0, "36526.00000000", "010100", "000000"},
        {999, "36526.00001156", "010100", "000000"},
        {86399999, "36526.99999999", "010100", "235959"},
        {451234567890, "41748.62231354", "190414", "145607"},
        {451234566390, "41748.62229618", "190414", "145606"},  // 390 ms dropped, not rounded
        {1200798847999, "50424.13481480", "190138", "031407"}, // the last time a stamp can show
        {1200798848000, "50424.13481481", "000000", "000000"}, // 32-bit Unix time negative
        {3348282495999, "75279.26962962", "000000", "000000"},
        {3348282496000, "75279.26962963", "010100", "000000"}, // wraps to 1970-01-01, counted as 2000
        {3348282496000 + 86400000ull * 400 + 3723000, "75679.31271991", "050200",
         "010203"}, // 1971-02-05 01:02:03
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(Serial(c.time), c.serial);
        const UtcStamp stamp = MakeUtcStamp(c.time);
        EXPECT_EQ(Printed(stamp.date), c.date);
        EXPECT_EQ(Printed(stamp.time), c.timeOfDay);
    }
}

// A stamp maker keeps the date of the last day it saw: moving across
// midnight, back again, out of the showable range and in again.
TEST(TimeConversions, StampMakerFollowsEveryDayChange) {
    struct Case {
        std::uint64_t time;
        const char* date;
        const char* timeOfDay;
    };
    const Case cases[] = {
        {86399999, "010100", "235959"},      {86400000, "020100", "000000"},
        {86399000, "010100", "235959"},      {1200798848000, "000000", "000000"},
        {86400000, "020100", "000000"},      {451234567890, "190414", "145607"},
        {3348282496000, "010100", "000000"}, {451234567890 + 86400000ull * 366, "200415", "145607"},
    };
    UtcStampMaker maker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const UtcStamp stamp = maker.Make(c.time);
        EXPECT_EQ(Printed(stamp.date), c.date);
        EXPECT_EQ(Printed(stamp.time), c.timeOfDay);
    }
}

// Wherever the 32-bit Unix time is valid, the stamp is the C library's UTC
// breakdown, made afresh or by one maker over the whole run of times.
TEST(TimeConversions, UtcStampAgreesWithGmtime) {
    UtcStampMaker maker;
    for (std::uint64_t time = 0; time < 5000000000000ull; time += 86400000ull / 3 + 3601234) {
        const std::int32_t unixTime = LoggerUnixTime(time);
        const UtcStamp stamp = MakeUtcStamp(time);
        const UtcStamp made = maker.Make(time);
        ASSERT_EQ(made.date, stamp.date) << time;
        ASSERT_EQ(made.time, stamp.time) << time;
        if (unixTime < 0) {
            ASSERT_EQ(stamp.date, 0u);
            ASSERT_EQ(stamp.time, 0u);
            continue;
        }
        const std::time_t t = unixTime;
        std::tm tm{};
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        const int year = tm.tm_year + 1900;
        const std::uint32_t date = static_cast<std::uint32_t>(tm.tm_mday * 10000 + (tm.tm_mon + 1) * 100 +
                                                              (year < 2000 ? 0 : year - 2000));
        ASSERT_EQ(stamp.date, date) << time;
        ASSERT_EQ(stamp.time, static_cast<std::uint32_t>(tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec))
            << time;
    }
}

// The same instants in both zones on a computer at +05:30: local time moves
// every stamp, UTC none; a time the 32-bit Unix time cannot show is zeros in both.
TEST(TimeConversions, NameStampInEachZone) {
    UseTimeZonePlus0530();
    struct Case {
        std::uint64_t time;
        NameStampZone zone;
        const char* date;
        const char* timeOfDay;
    };
    constexpr NameStampZone kLocal = NameStampZone::Local;
    constexpr NameStampZone kUtc = NameStampZone::Utc;
    const Case cases[] = {
        {451234567890, kLocal, "20140419", "202607"},
        {451234567890, kUtc, "20140419", "145607"},
        {0, kLocal, "20000101", "053000"},
        {0, kUtc, "20000101", "000000"},
        {1200798847999, kLocal, "20380119", "084407"},
        {1200798847999, kUtc, "20380119", "031407"},
        {1200798848000, kLocal, "00000000", "000000"},
        {1200798848000, kUtc, "00000000", "000000"},
        {3348282496000, kLocal, "19700101", "053000"},
        {3348282496000, kUtc, "19700101", "000000"},
    };
    for (const Case& c : cases) {
        const NameStamp stamp = MakeNameStamp(c.time, c.zone);
        EXPECT_EQ(stamp.date, c.date) << c.time << (c.zone == kUtc ? " UTC" : " local");
        EXPECT_EQ(stamp.time, c.timeOfDay) << c.time << (c.zone == kUtc ? " UTC" : " local");
    }
}

// A UTC stamp never reads the computer's zone, so it cannot disturb a local
// stamp made after it (and the other way round).
TEST(TimeConversions, NameStampZonesDoNotLeakIntoEachOther) {
    UseTimeZonePlus0530();
    EXPECT_EQ(MakeNameStamp(0, NameStampZone::Local).time, "053000");
    EXPECT_EQ(MakeNameStamp(0, NameStampZone::Utc).time, "000000");
    EXPECT_EQ(MakeNameStamp(0, NameStampZone::Local).time, "053000");
}
