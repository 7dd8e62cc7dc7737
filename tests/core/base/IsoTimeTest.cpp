#include "base/IsoTime.h"

#include <gtest/gtest.h>

using namespace kelsit;

TEST(IsoTimeTest, UtcTextWithMilliseconds) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "2000-01-01T00:00:00.000Z"},
        {86399999, "2000-01-01T23:59:59.999Z"},
        {451234567890, "2014-04-19T14:56:07.890Z"},
        {5097600000, "2000-02-29T00:00:00.000Z"},
        {3160857599999, "2100-02-28T23:59:59.999Z"},
        {3160857600000, "2100-03-01T00:00:00.000Z"},
        {12627921600000, "2400-02-29T12:00:00.000Z"},
        // Past the 32-bit Unix time of the CSV stamps.
        {1200798848000, "2038-01-19T03:14:08.000Z"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(IsoUtc(time), text) << time;
}

// ISO 8601 signs a year of five digits or more; XML Schema's dateTime, which
// the map formats hold, allows no sign and writes the digits alone.
TEST(IsoTimeTest, YearsAfter9999) {
    struct Case {
        std::uint64_t time;
        const char* iso;
        const char* xml;
    };
    const Case cases[] = {
        {252455615999999, "9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z"},
        {252455616000000, "+10000-01-01T00:00:00.000Z", "10000-01-01T00:00:00.000Z"},
        {18446744073709550615ull, "+584556049-04-02T14:25:50.615Z", "584556049-04-02T14:25:50.615Z"},
        {18446744073709551615ull, "+584556049-04-02T14:25:51.615Z", "584556049-04-02T14:25:51.615Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoUtc(c.time), c.iso) << c.time;
        EXPECT_EQ(XmlDateTime(c.time), c.xml) << c.time;
        char text[kMaxIsoTimeText];
        EXPECT_EQ(std::string(text, FormatIsoUtc(text, c.time)), c.iso) << c.time;
    }
}

TEST(IsoTimeTest, DurationText) {
    EXPECT_EQ(DurationText(0), "00:00:00");
    EXPECT_EQ(DurationText(3723999), "01:02:03");
    EXPECT_EQ(DurationText(2 * 86400000ull + 59000), "2d 00:00:59");
}
