/*
 * Checks that a set event stays set through repeated polls and waits until Reset, and that one Set
 * releases two waiting threads.
 */
#include "base/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kelsit;
using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSignalledForEveryPollUntilReset) {
    ManualResetEvent event(false);
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait(0ms));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(ManualResetEvent(true).IsSet());
}

// Set may run before or after either thread starts to wait; both must return true in either order.
// The joins make the flags ready to read.
TEST(ManualResetEvent, WakesEveryWaiterOfAnotherThread) {
    ManualResetEvent event(false);
    bool woke[2] = {false, false};
    std::thread first([&] { woke[0] = event.Wait(std::chrono::milliseconds::max()); });
    std::thread second([&] { woke[1] = event.Wait(std::chrono::milliseconds::max()); });
    event.Set();
    first.join();
    second.join();
    EXPECT_TRUE(woke[0]);
    EXPECT_TRUE(woke[1]);
}
