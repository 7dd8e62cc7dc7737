#include "base/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kelsit;

// The advice changes how the memory is backed, never what it holds: a
// reserved vector fills and reads back as any other, large or small.
TEST(HugePages, ReservedVectorsHoldWhatTheyAreGiven) {
    for (std::size_t count : {0u, 1u, 1000u, 3000000u}) {
        SCOPED_TRACE(count);
        std::vector<std::uint32_t> values{7, 8};
        ReserveOnHugePages(values, count);
        EXPECT_GE(values.capacity(), count);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], 7u);
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(static_cast<std::uint32_t>(i * 2654435761u));
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(values[i + 2], static_cast<std::uint32_t>(i * 2654435761u));
    }
}

// A range shorter than a huge page, or not aligned to one, is left alone.
TEST(HugePages, ShortAndUnalignedRangesAreHarmless) {
    std::vector<char> bytes(5000, 'x');
    AdviseHugePages(bytes.data() + 1, bytes.size() - 1);
    AdviseHugePages(nullptr, 0);
    EXPECT_EQ(bytes[4999], 'x');
}
