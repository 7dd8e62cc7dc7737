#include "base/CoreClaim.h"
#include "CorePinning.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kelsit;

// A job's own thread always holds a core; a spare one is had only while the
// cores the caller may run on outnumber those held, and comes back with the claim.
TEST(CoreClaim, SpareCoresOnlyWhileSomeAreLeft) {
    {
        CorePinning one(1);
        ASSERT_TRUE(one.Pinned());
        const CoreClaim job = CoreClaim::First();
        EXPECT_FALSE(CoreClaim::Spare());
    }
    CorePinning two(2);
    if (!two.Pinned())
        GTEST_SKIP() << "one core only";
    {
        const CoreClaim job = CoreClaim::First();
        std::optional<CoreClaim> spare = CoreClaim::Spare();
        EXPECT_TRUE(spare);
        EXPECT_FALSE(CoreClaim::Spare());
        spare.reset();
        EXPECT_TRUE(CoreClaim::Spare());
    }
    {
        // Two conversions side by side keep to a core each.
        const CoreClaim first = CoreClaim::First();
        const CoreClaim second = CoreClaim::First();
        EXPECT_FALSE(CoreClaim::Spare());
    }
    const CoreClaim job = CoreClaim::First();
    EXPECT_TRUE(CoreClaim::Spare()); // the claims above are all given back
}
