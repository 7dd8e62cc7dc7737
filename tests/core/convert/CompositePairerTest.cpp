/*
 * Feeds data points to the pairer and compares the composite CSV it writes, in which each row
 * joins the two points of one cycle. A helper takes the pairer through its whole life, Start,
 * Create, feeding and Close, and returns the file's text for the tests to compare. The header
 * decides whether the on or the off reading comes first, and its offsets are taken from the point
 * times for the date and time columns. The last tests cover a pairer without a file and batches
 * that split a cycle.
 */
#include "convert/CompositePairer.h"
#include "DataFileFixtures.h"
#include "ExpectedCsvText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

using namespace kelsit;

namespace {

// Runs the pairer over points, one at a time or in batches of batchPoints,
// and gives the file's text.
std::string Composite(const HeaderRecord& header, const std::vector<DataPointRecord>& points,
                      std::size_t batchPoints = 0) {
    // Zero batchPoints feeds through Feed; any other size goes through FeedAll, so a batch of 1
    // still tests the batch path.
    TempDir dir;
    const std::string path = dir.Prefix() + "x_COMPOSITE.CSV";
    CompositePairer pairer;
    pairer.Start(header);
    EXPECT_TRUE(pairer.Create(path, header));
    if (batchPoints == 0) {
        for (const DataPointRecord& point : points)
            pairer.Feed(point);
    } else {
        // The last batch takes what is left: 12305 points in batches of 4096 end with one of 17.
        for (std::size_t at = 0; at < points.size(); at += batchPoints)
            pairer.FeedAll(std::span(points).subspan(at, std::min(batchPoints, points.size() - at)));
    }
    EXPECT_TRUE(pairer.Close());
    return ReadText(path);
}

// The flags are assigned, not added, so the cycle-on-first flag of the sample header is gone and
// the off reading leads.
HeaderRecord OffFirstHeader() {
    HeaderRecord h = SampleHeader();
    h.HeaderFlags = kFlagExtendedLowRange;
    h.offOffset = 1500;
    h.onOffset = 1200;
    return h;
}

// With the offsets above, the off point at 14:56:07.890 less 1500 ms is stamped 145606, and the on
// point at 14:56:10.890 less 1200 ms is stamped 145609. The raw millisecond and serial date
// columns keep the times without the offset.
const DataPointRecord kOff{451234567890, -10, -850};
const DataPointRecord kOn{451234570890, 12, -1200};

} // namespace

TEST(CompositePairer, PreambleAndColumnsOfAnOnFirstFile) {
    // Even without points the file holds its preamble and column line.
    EXPECT_EQ(Composite(SampleHeader(), {}), std::string(kSamplePreamble) + kOnFirstColumns);
}

TEST(CompositePairer, PreambleOfAnOffFirstExtendedRangeFile) {
    HeaderRecord h = OffFirstHeader();
    h.tvx1FirmwareVersion = 0; // as the companion-field rule leaves an out-of-range version
    h.utcOffset = 0;
    h.gpsType = 0;
    const std::string text = Composite(h, {});
    EXPECT_NE(text.find("Meter Range(0=12V 1=20V 2=60V 3=150V),2\r\n"), std::string::npos);
    EXPECT_NE(text.find("Extended Low Range,1\r\nCycle On First,0\r\nTVX1 Firmware Version,0.00\r\n"
                        "UTC Offset,0\r\nGPS Type,0\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - std::string(kOffFirstColumns).size()), kOffFirstColumns);
}

TEST(CompositePairer, WorkedOffFirstExample) {
    const std::string text = Composite(OffFirstHeader(), {kOff, kOn});
    const std::string row =
        "-850,-1200,190414,145606,145609,-10,12,451234567890,451234570890,41748.62231354,41748.62234826\r\n";
    EXPECT_EQ(text.substr(text.size() - row.size() - std::string(kOffFirstColumns).size()),
              std::string(kOffFirstColumns) + row);
}

// Rows that each sequence gives, after the column line, in both cycle orders.
TEST(CompositePairer, PairsByFileOrderInBothCycleOrders) {
    // The points are one second apart, and each reading ends in its point's number, so a row shows
    // which two were paired.
    const DataPointRecord p1{451234567890, 1, -801};
    const DataPointRecord p2{451234568890, 2, -1202};
    const DataPointRecord p3{451234569890, 3, -803};
    const DataPointRecord p4{451234570890, 4, -1204};
    struct Case {
        const char* name;
        bool onFirst;
        std::vector<DataPointRecord> points;
        std::string rows;
    };
    // On-first: on offset 1200; off-first: off offset 1500 for the first point.
    const Case cases[] = {
        {"on-first P1 P2 P3: P1 skipped, (P2 on, P3 off)",
         true,
         {p1, p2, p3},
         "-1202,-803,190414,145607,145608,2,3,451234568890,451234569890,41748.62232512,41748.62233669\r\n"},
        {"on-first P1 P2: no row", true, {p1, p2}, ""},
        {"on-first nothing", true, {}, ""},
        {"off-first P1 P2 P3: (P1 off, P2 on), P3 dropped",
         false,
         {p1, p2, p3},
         "-801,-1202,190414,145606,145607,1,2,451234567890,451234568890,41748.62231354,41748.62232512\r\n"},
        {"off-first P1 P2 P3 P4: two rows",
         false,
         {p1, p2, p3, p4},
         "-801,-1202,190414,145606,145607,1,2,451234567890,451234568890,41748.62231354,41748.62232512\r\n"
         "-803,-1204,190414,145608,145609,3,4,451234569890,451234570890,41748.62233669,41748.62234826\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderRecord h = SampleHeader();
        // Replaces all flags, so the two orders differ in this one bit.
        h.HeaderFlags = c.onFirst ? kFlagCycleOnFirst : 0u;
        const std::string text = Composite(h, c.points);
        const std::string columns = c.onFirst ? kOnFirstColumns : kOffFirstColumns;
        const std::size_t rowsStart = text.find(columns) + columns.size();
        // Compares everything after the column line, so a surplus row fails as well as a wrong
        // one.
        EXPECT_EQ(text.substr(rowsStart), c.rows);
    }
}

TEST(CompositePairer, PointBeforeItsOffsetHasNoStamp) {
    // 1000 - 1500 is below zero, so the first point has no stamp, and the row's date, which
    // follows that point, is zeros too. The second point's 000000 is a real time: 2000 - 1200 =
    // 800 ms past midnight.
    const std::string text = Composite(OffFirstHeader(), {{1000, 5, -900}, {2000, 6, -1100}});
    // First point: 1000 ms with a 1500 ms off offset; second: 2000 ms with 1200 ms on offset.
    const std::string row = "-900,-1100,000000,000000,000000,5,6,1000,2000,36526.00001157,36526.00002315\r\n";
    EXPECT_EQ(text.substr(text.size() - row.size()), row);
}

TEST(CompositePairer, PairsWithoutAFileWriteNothing) {
    CompositePairer pairer;
    // Create is not called, so there is no file; feeding points must then not count as a failure.
    pairer.Start(SampleHeader());
    pairer.Feed(kOff);
    pairer.Feed(kOn);
    EXPECT_FALSE(pairer.IsOpen());
    EXPECT_FALSE(pairer.Failed());
}

// A batch may end between the two points of a cycle: the pairing carries over.
TEST(CompositePairer, BatchesGiveTheRowsOfPointsFedOneByOne) {
    // An on-first file skips its first point, so pairs are points 2 and 3, 4 and 5, and so on.
    // Batches of 4096 therefore part points 4096 and 4097, and batches of 3 part 6 and 7.
    std::vector<DataPointRecord> points;
    for (std::uint64_t i = 0; i < 3 * 4096 + 17; ++i)
        points.push_back({451234567890 + 500 * i, static_cast<std::int32_t>(i % 97) - 40,
                          -900 - static_cast<std::int32_t>(i % 301)});
    const std::string oneByOne = Composite(SampleHeader(), points);
    // Keeps the comparisons below from passing on empty texts.
    EXPECT_GT(oneByOne.size(), 1000u);
    for (const std::size_t batch : {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
        EXPECT_EQ(Composite(SampleHeader(), points, batch), oneByOne) << "batches of " << batch;
}
