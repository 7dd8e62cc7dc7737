#include "base/MinMaxEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace kelsit;

namespace {

ValueRange BruteForce(const std::vector<float>& values, std::size_t begin, std::size_t end) {
    ValueRange range;
    for (std::size_t i = begin; i < end && i < values.size(); ++i)
        range.Include(values[i]);
    return range;
}

void ExpectSame(const ValueRange& actual, const ValueRange& expected) {
    ASSERT_EQ(actual.empty, expected.empty);
    if (!expected.empty) {
        EXPECT_EQ(actual.min, expected.min);
        EXPECT_EQ(actual.max, expected.max);
    }
}

} // namespace

// Any index range, against a plain scan, for fan-outs and sizes around block edges.
TEST(MinMaxEnvelope, RangesMatchAPlainScan) {
    std::mt19937 random(5);
    std::normal_distribution<float> noise(-0.9f, 0.05f);
    for (std::size_t fanOut : {2u, 3u, 16u}) {
        for (std::size_t size : {0u, 1u, 2u, 15u, 16u, 17u, 256u, 257u, 5000u}) {
            SCOPED_TRACE(testing::Message() << "fan-out " << fanOut << ", size " << size);
            MinMaxEnvelope envelope(fanOut);
            std::vector<float> values;
            for (std::size_t i = 0; i < size; ++i) {
                values.push_back(i % 97 == 5 ? std::numeric_limits<float>::quiet_NaN() : noise(random));
                envelope.Append(values.back());
            }
            ASSERT_EQ(envelope.Size(), size);
            ExpectSame(envelope.Over(0, size), BruteForce(values, 0, size));
            std::uniform_int_distribution<std::size_t> index(0, size);
            for (int trial = 0; trial < 300; ++trial) {
                std::size_t a = index(random), b = index(random);
                if (a > b)
                    std::swap(a, b);
                ExpectSame(envelope.Over(a, b), BruteForce(values, a, b));
            }
        }
    }
}

// The levels add a twelfth to the values' own 4 bytes, not a fifth.
static_assert(sizeof(MinMaxEnvelope::Extremes) == 2 * sizeof(float));

// Every whole block of every level holds the extremes of exactly its values,
// and a level holds as many blocks as are complete.
TEST(MinMaxEnvelope, EveryLevelMatchesAPlainScan) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-5.0f, 5.0f);
    for (std::size_t fanOut : {2u, 3u, 16u}) {
        for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 255u, 256u, 4097u, 70000u}) {
            SCOPED_TRACE(testing::Message() << "fan-out " << fanOut << ", size " << size);
            MinMaxEnvelope envelope(fanOut);
            std::vector<float> values;
            for (std::size_t i = 0; i < size; ++i) {
                values.push_back(i % 13 == 4 ? std::numeric_limits<float>::quiet_NaN() : uniform(random));
                envelope.Append(values.back());
            }
            std::size_t blockSize = fanOut;
            for (std::size_t level = 0; level < envelope.LevelCount(); ++level, blockSize *= fanOut) {
                ASSERT_EQ(envelope.BlockSize(level), blockSize);
                ASSERT_EQ(envelope.BlockCount(level), size / blockSize);
                for (std::size_t b = 0; b < envelope.BlockCount(level); ++b)
                    ExpectSame(envelope.Block(level, b),
                               BruteForce(values, b * blockSize, (b + 1) * blockSize));
            }
            EXPECT_LT(size, blockSize) << "a level with a whole block is missing";
        }
    }
}

TEST(MinMaxEnvelope, GapsAreNeverExtremes) {
    MinMaxEnvelope envelope(2);
    const float gap = std::numeric_limits<float>::quiet_NaN();
    for (float v : {gap, gap, -0.5f, gap, -1.5f, gap})
        envelope.Append(v);
    EXPECT_TRUE(envelope.Over(0, 2).empty);
    const ValueRange all = envelope.Over(0, 6);
    EXPECT_FALSE(all.empty);
    EXPECT_EQ(all.min, -1.5f);
    EXPECT_EQ(all.max, -0.5f);
    EXPECT_GE(envelope.LevelCount(), 2u);
}

// One known spike of each sign in six million quiet values: at every zoom
// level, and whatever the view's offset, the column holding a spike shows it.
TEST(MinMaxEnvelope, SpikesSurviveEveryZoom) {
    constexpr std::size_t kCount = 6'000'000;
    constexpr std::size_t kLowSpike = 3'141'593;
    constexpr std::size_t kHighSpike = 3'141'600;
    MinMaxEnvelope envelope;
    envelope.Reserve(kCount);
    std::vector<double> xs(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        xs[i] = 1000.0 + 0.5 * static_cast<double>(i); // a half-second cycle
        float v = -0.9f + 0.01f * static_cast<float>(i % 7);
        if (i == kLowSpike)
            v = -7.25f;
        if (i == kHighSpike)
            v = 3.5f;
        envelope.Append(v);
    }
    constexpr std::size_t kColumns = 800;
    for (double span = xs.back() - xs.front() + 1; span > 2.0; span /= 3) {
        for (double shift : {0.0, 0.37, 0.81}) {
            SCOPED_TRACE(testing::Message() << "span " << span << " s, shift " << shift);
            const double x0 = std::max(xs.front(), xs[kLowSpike] - span * shift) - 0.25;
            const double x1 = x0 + span;
            const std::vector<ValueRange> columns = ColumnRanges(xs, envelope, x0, x1, kColumns);
            ASSERT_EQ(columns.size(), kColumns);
            ValueRange seen;
            for (const ValueRange& column : columns)
                seen.Include(column);
            EXPECT_EQ(seen.min, -7.25f);
            if (xs[kHighSpike] < x1) {
                EXPECT_EQ(seen.max, 3.5f);
            }
            // The low spike is in the column its position falls in.
            const auto column = static_cast<std::size_t>((xs[kLowSpike] - x0) / (span / kColumns));
            ASSERT_LT(column, kColumns);
            EXPECT_EQ(columns[column].min, -7.25f);
        }
    }
}

// Columns split the view exactly: the points on a column edge belong to the
// right-hand column, points outside the view to none.
TEST(MinMaxEnvelope, ColumnsCoverTheViewAndNothingElse) {
    MinMaxEnvelope envelope;
    const std::vector<double> xs = {0, 1, 2, 3, 4, 5};
    for (float v : {10.f, 1.f, 2.f, 3.f, 4.f, 20.f})
        envelope.Append(v);
    const std::vector<ValueRange> columns = ColumnRanges(xs, envelope, 1, 5, 2);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].min, 1.f);
    EXPECT_EQ(columns[0].max, 2.f);
    EXPECT_EQ(columns[1].min, 3.f);
    EXPECT_EQ(columns[1].max, 4.f);
    EXPECT_TRUE(ColumnRanges(xs, envelope, 6, 9, 3)[1].empty);
    EXPECT_TRUE(ColumnRanges(xs, envelope, 5, 5, 3)[0].empty);
}
