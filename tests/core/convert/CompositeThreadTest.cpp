#include "convert/CompositeThread.h"
#include "DataFileFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace kelsit;

namespace {

// The COMPOSITE file's text for points fed directly or through the thread.
std::string Composite(const std::vector<DataPointRecord>& points, bool throughThread) {
    TempDir dir;
    const std::string path = dir.Prefix() + "x_COMPOSITE.CSV";
    const HeaderRecord header = SampleHeader();
    CompositePairer pairer;
    pairer.Start(header);
    EXPECT_TRUE(pairer.Create(path, header));
    if (throughThread) {
        CompositeThread thread(pairer);
        for (const DataPointRecord& point : points)
            thread.Feed(point);
        thread.Finish();
        EXPECT_FALSE(thread.Failed());
    } else {
        for (const DataPointRecord& point : points)
            pairer.Feed(point);
    }
    EXPECT_TRUE(pairer.Close());
    return ReadText(path);
}

} // namespace

TEST(CompositeThread, RowsEqualThoseOfThePairerFedDirectly) {
    std::vector<DataPointRecord> points;
    for (std::uint64_t i = 0; i < 3 * CompositeThread::kBatchPoints + 17; ++i)
        points.push_back({451234567890 + 500 * i, static_cast<std::int32_t>(i % 97) - 40,
                          -900 - static_cast<std::int32_t>(i % 301)});
    const std::string direct = Composite(points, false);
    EXPECT_GT(direct.size(), 1000u);
    EXPECT_EQ(Composite(points, true), direct);
}

// The reading thread writes the filling batch for every point while the other
// thread reads the pairer: the object must start on a cache line of its own
// so that its aligned members do not share one.
TEST(CompositeThread, KeepsItsMembersOnCacheLinesOfTheirOwn) {
    EXPECT_GE(alignof(CompositeThread), 64u);
}
