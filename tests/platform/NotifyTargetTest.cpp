#include "platform/NotifyTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(NotifyTarget, PostsReachLiveTargetsAndAreDroppedAfterUnregister)
{
    std::vector<std::pair<uint32_t, intptr_t>> got;
    uint32_t id = RegisterNotifyTarget([&](uint32_t msg, void*, intptr_t l) { got.emplace_back(msg, l); });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(PostNotify(id, 3025, nullptr, 1));
    UnregisterNotifyTarget(id);
    EXPECT_FALSE(PostNotify(id, 3025, nullptr, 0));
    EXPECT_FALSE(PostNotify(0, 3025, nullptr, 0));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(uint32_t{3025}, intptr_t{1}));
}

TEST(NotifyTarget, UnregisterWaitsForARunningPost)
{
    // A worker posting while the window goes away must either finish its post before the
    // unregister returns or be dropped; the poster's captured state is checked for use after end.
    for (int round = 0; round < 50; ++round) {
        auto alive = std::make_shared<std::atomic<bool>>(true);
        std::atomic<int> badCalls{0};
        uint32_t id = RegisterNotifyTarget([alive, &badCalls](uint32_t, void*, intptr_t) {
            if (!alive->load())
                ++badCalls;
        });
        std::thread worker([id] {
            for (int i = 0; i < 200; ++i)
                PostNotify(id, 1, nullptr, 0);
        });
        UnregisterNotifyTarget(id);
        alive->store(false);
        worker.join();
        EXPECT_EQ(badCalls, 0);
    }
}
