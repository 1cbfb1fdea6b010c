#include "core/PageRankUpdate.h"
#include "core/Messages.h"
#include "core/WebQueries.h"
#include "platform/HttpClient.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"
#include "tests/platform/TempDir.h"
#include "tests/support/RankService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char kKey[] = "Software\\Corvessa\\RankUpdateTest";

// A record as both programs keep one: an address field and a rank.
struct Record {
    char szurl[64];
    int32_t rank;
};

// What the worker reports, in order.
class Notices {
public:
    void Row(void* record, size_t index)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.push_back({record, index});
    }
    void Done() { ++m_done; }
    std::vector<std::pair<void*, size_t>> Rows()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rows;
    }
    int DoneCount() const { return m_done.load(); }

private:
    std::mutex m_mutex;
    std::vector<std::pair<void*, size_t>> m_rows;
    std::atomic<int> m_done{0};
};

class PageRankUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        m_configHome = std::make_unique<ScopedConfigHome>(m_dir.Path());
        ASSERT_TRUE(SetPageRankEndpoint(kKey, m_service.Url()));
        // Only the overall time-out can end a trickle of 2 bytes a second.
        HttpClientOptions options;
        options.connectTimeoutMs = 5000;
        SetHttpClientOptions(options);
    }
    void TearDown() override
    {
        m_update.Stop();
        for (Record* r : m_records)
            delete r;
        SetHttpClientOptions(HttpClientOptions{});
    }

    Record* Add(const std::string& address, int32_t rank)
    {
        auto* r = new Record{};
        std::snprintf(r->szurl, sizeof r->szurl, "%s", address.c_str());
        r->rank = rank;
        m_records.push_back(r);
        return r;
    }

    bool Start()
    {
        return m_update.Start(
            CPageRankUpdate::SitesOf(m_records), [this](void* record, size_t index) { m_notices.Row(record, index); },
            [this] { m_notices.Done(); });
    }

    TempDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_configHome;
    RankService m_service;
    std::atomic<int32_t> m_running{0};
    ManualResetEvent m_stop;
    CPageRankUpdate m_update{kKey, m_running, m_stop};
    std::vector<Record*> m_records;
    Notices m_notices;
};

}  // namespace

TEST_F(PageRankUpdateTest, RanksFoundAreWrittenOnlyWhenTakenAndFailedQueriesKeepTheStoredRank)
{
    struct Case {
        const char* address;
        int32_t stored;
        bool found;
        int32_t after;
    };
    const Case cases[] = {
        {"http://rank-6.example.test/submit?x=1", 2, true, 6},
        {"http://status-500.example.test/", 4, false, 4},   // an error page is no answer
        {"http://broken.example.test/", 5, false, 5},       // the answer broke off
        {"http://rank-0.example.test/", 3, true, 0},        // a rank of 0 is a rank
        {"no address", 7, false, 7},                        // no host: nothing is asked
        {"http://rank-5.example.test/", 5, true, 5},        // found, and the same as stored
    };
    for (const Case& c : cases)
        Add(c.address, c.stored);
    m_records.insert(m_records.begin() + 1, nullptr);  // an empty slot is passed over, its index kept
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_running.load(), 1);
    EXPECT_FALSE(Start());  // one run at a time
    m_update.Join();
    EXPECT_EQ(m_running.load(), 0);
    EXPECT_EQ(m_notices.DoneCount(), 1);

    // The worker wrote nothing into the records; the ranks wait for the UI thread.
    const std::vector<std::pair<void*, size_t>> rows = m_notices.Rows();
    std::vector<std::pair<void*, size_t>> expected;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (!m_records[i])
            continue;
        const Case& c = cases[i == 0 ? 0 : i - 1];
        EXPECT_EQ(m_records[i]->rank, c.stored) << c.address;
        if (c.found)
            expected.push_back({m_records[i], i});
    }
    EXPECT_EQ(rows, expected);
    // Taking tells whether the record's rank changed: only then is the project changed.
    for (const auto& row : rows) {
        const Case& c = cases[row.second == 0 ? 0 : row.second - 1];
        bool changed = !(c.stored != c.after);
        EXPECT_TRUE(m_update.TakeRank(row.first, &changed));
        EXPECT_EQ(changed, c.stored != c.after) << c.address;
        EXPECT_FALSE(m_update.TakeRank(row.first));  // once
    }
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i]) {
            EXPECT_EQ(m_records[i]->rank, cases[i == 0 ? 0 : i - 1].after) << cases[i == 0 ? 0 : i - 1].address;
        }
    }

    // The host alone is asked, once per site with one.
    const std::vector<std::string> queries = m_service.Queries();
    ASSERT_EQ(queries.size(), 5u);
    EXPECT_EQ(queries[0], "info:rank-6.example.test");
}

// The notices posted to a window's notification target: a row for each rank found, then the end.
TEST_F(PageRankUpdateTest, PostedNoticesNameTheRowsFoundThenTheEnd)
{
    struct Post {
        uint32_t message;
        void* record;
        intptr_t index;
        bool operator==(const Post&) const = default;
    };
    std::mutex mutex;
    std::vector<Post> posts;
    const uint32_t target = RegisterNotifyTarget([&](uint32_t message, void* record, intptr_t index) {
        std::lock_guard<std::mutex> lock(mutex);
        posts.push_back({message, record, index});
    });
    Record* failed = Add("http://status-500.example.test/", 4);
    Record* found = Add("http://rank-6.example.test/", 2);
    ASSERT_TRUE(m_update.StartPosting(CPageRankUpdate::SitesOf(m_records), target));
    m_update.Join();
    UnregisterNotifyTarget(target);
    EXPECT_EQ(posts, (std::vector<Post>{{WM_ROW_UPDATED, found, 1}, {WM_RANK_UPDATE_DONE, nullptr, 0}}));
    EXPECT_TRUE(m_update.TakeRank(found));
    EXPECT_EQ(found->rank, 6);
    EXPECT_FALSE(m_update.TakeRank(failed));
    EXPECT_EQ(failed->rank, 4);
}

TEST_F(PageRankUpdateTest, AServiceThatNeverAnswersOrTricklesIsAbandonedAtOnce)
{
    struct Case {
        const char* host;
        bool stop;  // Stop (records about to go) or Cancel (the stop command)
    };
    const Case cases[] = {
        {"stall", false}, {"stall", true}, {"trickle", false}, {"trickle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.stop ? " / Stop" : " / Cancel"));
        Record* first = Add("http://rank-6.example.test/", 1);
        Record* held = Add(std::string("http://") + c.host + ".example.test/", 5);
        Add("http://rank-2.example.test/", 1);
        const size_t queriesBefore = m_service.Queries().size();
        const int heldBefore = m_service.Held();
        m_stop.Reset();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(m_service.WaitForHeld(heldBefore + 1));
        if (c.stop) {
            m_update.Stop();
        } else {
            m_update.Cancel();
            EXPECT_TRUE(m_stop.IsSet());
            m_update.Join();
        }
        // The worker ended while the service was still holding its answer.
        EXPECT_FALSE(m_update.IsRunning());
        EXPECT_EQ(m_service.HeldToTheEnd(), 0);
        EXPECT_EQ(m_service.Queries().size(), queriesBefore + 2);  // the third site was never asked
        // A rank found before the Cancel is still taken; Stop drops it with the records.
        EXPECT_EQ(m_update.TakeRank(first), !c.stop);
        EXPECT_EQ(first->rank, c.stop ? 1 : 6);
        EXPECT_FALSE(m_update.TakeRank(held));
        EXPECT_EQ(held->rank, 5);

        m_service.Release();
        for (Record* r : m_records)
            delete r;
        m_records.clear();
    }
    EXPECT_EQ(m_notices.DoneCount(), 4);
}

TEST_F(PageRankUpdateTest, TheOverallTimeOutEndsATrickledAnswer)
{
    HttpClientOptions options = GetHttpClientOptions();
    options.totalTimeoutMs = 300;
    SetHttpClientOptions(options);
    Record* trickled = Add("http://trickle.example.test/", 5);
    Record* next = Add("http://rank-3.example.test/", 1);
    ASSERT_TRUE(Start());
    m_update.Join();  // no stop: the query gives up by itself
    EXPECT_EQ(m_service.HeldToTheEnd(), 0);
    EXPECT_FALSE(m_update.TakeRank(trickled));
    EXPECT_EQ(trickled->rank, 5);
    EXPECT_TRUE(m_update.TakeRank(next));
    EXPECT_EQ(next->rank, 3);
}
