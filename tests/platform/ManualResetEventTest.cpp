/*
 * Checks that a manual-reset event starts unset, releases every waiter on one Set, stays set for
 * later zero-timeout waits, and clears only on Reset.
 */
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ManualResetEvent, StaysSetUntilResetAndWakesEveryWaiter)
{
    ManualResetEvent ev;
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.Wait(std::chrono::milliseconds(0)));

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            ev.Wait();
            ++woken;
        });
    // Set may run before some threads reach Wait; either order must still wake all four, since the
    // event stays set until Reset.
    ev.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 4);
    EXPECT_TRUE(ev.IsSet());
    EXPECT_TRUE(ev.Wait(std::chrono::milliseconds(0)));
    ev.Reset();
    EXPECT_FALSE(ev.IsSet());
}
