#include "jobs/StoreWithRetries.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace kelsit;

namespace {

struct Case {
    int failures; // attempts that fail before one stores the file
    bool stored;
    int attempts;
    int pauses;
};

} // namespace

// Up to three attempts, a pause between two of them and none after the last.
TEST(StoreWithRetries, PausesOnlyBetweenAttempts) {
    TempDir dir;
    const std::string source = dir.Prefix() + "DRVX0001.rkm";
    WriteBytes(source, {1, 2, 3});
    for (const Case& c : {Case{0, true, 1, 0}, Case{1, true, 2, 1}, Case{2, true, 3, 2}, Case{3, false, 3, 2},
                          Case{9, false, 3, 2}}) {
        SCOPED_TRACE(c.failures);
        int calls = 0;
        std::vector<int> pausedAfter;
        const StoreAttempts result = StoreWithRetries(
            source, [&] { return ++calls <= c.failures ? kCopyToLocalFailed : kConversionOk; },
            [&] { pausedAfter.push_back(calls); });
        EXPECT_EQ(result.stored, c.stored);
        EXPECT_EQ(result.attempts, c.attempts);
        EXPECT_EQ(calls, c.attempts);
        EXPECT_EQ(result.lastResult, c.stored ? kConversionOk : kCopyToLocalFailed);
        std::vector<int> expectedPauses;
        for (int i = 1; i <= c.pauses; ++i)
            expectedPauses.push_back(i);
        EXPECT_EQ(pausedAfter, expectedPauses);
        EXPECT_EQ(result.copied.has_value(), c.stored);
    }
}

// An attempt cut short by a stop (the program is being ended) is not tried
// again, and nothing may be deleted after it.
TEST(StoreWithRetries, AStoppedAttemptIsTheLast) {
    TempDir dir;
    const std::string source = dir.Prefix() + "DRVX0001.rkm";
    WriteBytes(source, {1, 2, 3});
    int calls = 0;
    int pauses = 0;
    const StoreAttempts result = StoreWithRetries(
        source, [&] { return ++calls == 1 ? kCopyToLocalFailed : kConversionStopped; }, [&] { ++pauses; });
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.lastResult, kConversionStopped);
    EXPECT_EQ(result.attempts, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(result.copied.has_value());
}

// The look that allows the delete is the one taken before the attempt that
// stored the file, not one from before an earlier, failed attempt.
TEST(StoreWithRetries, SnapshotIsTheOneBeforeTheStoringAttempt) {
    TempDir dir;
    const std::string source = dir.Prefix() + "DRVX0001.rkm";
    WriteBytes(source, {1, 2, 3});
    int calls = 0;
    const StoreAttempts result = StoreWithRetries(
        source,
        [&] {
            if (++calls > 1)
                return kConversionOk;
            WriteBytes(source, {1, 2, 3, 4, 5}); // the logger appended during the failed attempt
            return kCopyToLocalFailed;
        },
        [] {});
    ASSERT_TRUE(result.stored);
    ASSERT_TRUE(result.copied.has_value());
    EXPECT_EQ(result.copied->size, 5);
    EXPECT_EQ(result.copied, TakeSourceSnapshot(source));
}

// A stop set before or during the pause ends it at once; an hour's pause would
// otherwise hold the test far beyond its time-out.
TEST(StoreWithRetries, StopEndsThePauseAtOnce) {
    ManualResetEvent stop(true);
    const auto start = std::chrono::steady_clock::now();
    PauseUnlessStopped(stop, std::chrono::hours(1))();
    // Far below the hour asked for, however loaded the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
}
