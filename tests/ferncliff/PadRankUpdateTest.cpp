#include "ferncliff/PadData.h"
#include "ferncliff/PadRankUpdate.h"
#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class PadRankUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDocumentData(data);
        for (PADSITE* site : data.m_arrSites)
            site->rank = 3;
    }
    void TearDown() override { ClearProjectData(data); }

    CPadData data;
    ManualResetEvent stop;
};

}  // namespace

TEST_F(PadRankUpdateTest, FailedQueriesKeepTheStoredRank)
{
    CPadRankUpdate update(data, stop);
    // Every other query fails; the others answer 8.
    std::atomic<int> calls{0};
    update.SetQuery([&](const char*, int* rank) {
        *rank = 0;  // as the service client leaves it on failure
        if (calls++ % 2 == 1)
            return -1;
        *rank = 8;
        return 0;
    });
    std::mutex mutex;
    std::vector<int> rows;
    stop.Set();  // Start resets it
    ASSERT_TRUE(update.Start([&](PADSITE*, int index) {
        std::lock_guard<std::mutex> lock(mutex);
        rows.push_back(index);
    }));
    update.Join();
    EXPECT_FALSE(update.IsRunning());
    ASSERT_EQ(rows.size(), data.m_arrSites.size());
    for (size_t i = 0; i < data.m_arrSites.size(); ++i) {
        EXPECT_EQ(rows[i], static_cast<int>(i));
        EXPECT_EQ(data.m_arrSites[i]->rank, i % 2 == 0 ? 8 : 3) << i;
    }
}

TEST_F(PadRankUpdateTest, StopEndsAfterTheRunningQueryAndASecondStartWaits)
{
    CPadRankUpdate update(data, stop);
    ManualResetEvent release;
    std::atomic<int> calls{0};
    update.SetQuery([&](const char*, int* rank) {
        ++calls;
        release.Wait(std::chrono::seconds(30));
        *rank = 1;
        return 0;
    });
    ASSERT_TRUE(update.Start({}));
    // The flag is up as soon as Start returns: a second start is refused.
    EXPECT_TRUE(update.IsRunning());
    EXPECT_FALSE(update.Start({}));
    while (calls.load() == 0)
        std::this_thread::yield();
    std::thread releaser([&] {
        stop.Wait(std::chrono::seconds(30));  // the query ends only once the stop is asked for
        release.Set();
    });
    update.Stop();  // waits for the query in hand, then the worker ends
    releaser.join();
    EXPECT_FALSE(update.IsRunning());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(stop.IsSet());
    EXPECT_EQ(data.m_arrSites[0]->rank, 1);
    EXPECT_EQ(data.m_arrSites[1]->rank, 3);
}
