/*
 * Runs CSearchWnd searches end to end against local servers: two ResultService instances serve
 * result pages by offset, and a third loopback server answers rank queries. SetUp points the link
 * services and the rank endpoint at these servers and registers a notify target that records each
 * WM_LINK_FOUND notice. Each test sets pages, starts a search with short stop checks and a page
 * limit from Fast, and pumps the loop until no search window is live. It then checks the requests
 * per offset, the links in g_appData and the notices. TearDown wakes every stalled handler before
 * DestroyAll, and checks that the count of running jobs is back where it started.
 */
#include "quillmark/ui/SearchWnd.h"
#include "quillmark/core/LinkServices.h"
#include "quillmark/core/LinkWorkers.h"
#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "platform/BrowserAdapter.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"
#include "tests/platform/TempDir.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A result-page service: the page for each offset is set by the test; requests are counted by offset.
class ResultService {
public:
    // Registers the result handler on path. The page offset is read from the query parameter named
    // offsetParam, so each engine's own paging parameter can be used.
    ResultService(const std::string& path, const std::string& offsetParam) : m_offsetParam(offsetParam)
    {
        m_server.Server().Get(path, [this](const httplib::Request& req, httplib::Response& res) {
            // atoi yields 0 for a missing or non-numeric parameter, so such a request counts as
            // offset 0.
            const int offset = std::atoi(req.get_param_value(m_offsetParam.c_str()).c_str());
            std::string page;
            {
                // Counting and recording happen before the page is chosen, so a request that then
                // stalls is already counted; tests wait on Requests(0) == 1 for exactly this.
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_requests[offset];
                m_queries.push_back(req.target);
                auto it = m_pages.find(offset);
                page = it != m_pages.end() ? it->second : m_default;
            }
            // "STALL" holds the request without content until Release or 60 s. wait_for gives up
            // m_mutex while it waits, so SetPage, Requests and the other calls still go through.
            if (page == "STALL") {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait_for(lock, 60s, [this] { return m_released; });
                return;
            }
            if (page == "TRICKLE") {
                // A page that starts with an anchor and then comes at 2 bytes a second, never to end.
                res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
                    // The first call (offset 0) writes the opening anchor. Each later call waits
                    // up to 1 s and then writes 2 bytes, which gives the 2 bytes a second. A
                    // release, or a sink no longer writable, ends the stream.
                    if (offset == 0) {
                        const std::string start = "<html><body><a href=\"http://trickled.links.invalid/\">Early</a>";
                        return sink.write(start.data(), start.size());
                    }
                    std::unique_lock<std::mutex> lock(m_mutex);
                    if (m_cond.wait_for(lock, 1s, [this] { return m_released; }) || !sink.is_writable()) {
                        sink.done();
                        return true;
                    }
                    lock.unlock();
                    return sink.write("<p", 2);
                });
                return;
            }
            res.set_content(page, "text/html");
        });
        // Serves a page with its own anchor for FramesDoNotSkipPages, which checks that this
        // anchor never reaches the links and that loading it does not count as a result page.
        m_server.Server().Get("/frame", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><a href=\"http://framed.links.invalid/in-frame\">framed</a></body></html>",
                            "text/html");
        });
        // Started only after both routes are registered, so no request can arrive before its
        // handler exists.
        m_server.Start();
    }
    // The destructor body runs before any member is destroyed, so stalled handlers are woken
    // before m_server and the condition variable go away.
    ~ResultService() { Release(); }

    void SetPage(int offset, const std::string& html)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[offset] = html;
    }
    void SetDefault(const std::string& html)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_default = html;
    }
    // operator[] inserts a zero count for an offset never requested, which adds nothing to
    // TotalRequests.
    int Requests(int offset)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests[offset];
    }
    int TotalRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int total = 0;
        for (const auto& [offset, count] : m_requests)
            total += count;
        return total;
    }
    // Returns a copy of the request targets in arrival order, so the caller may read it without
    // the lock.
    std::vector<std::string> Queries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queries;
    }
    // m_released is a one-way latch: once set, every later STALL or TRICKLE request also ends at
    // once.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }
    // The base address with an empty path; tests append paths such as "/relative/page.html" to it.
    std::string Url() const { return m_server.Url(""); }
    LoopbackServer& Server() { return m_server; }

private:
    std::string m_offsetParam;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_released = false;
    std::map<int, std::string> m_pages;
    std::map<int, int> m_requests;
    std::vector<std::string> m_queries;
    // Served for every offset without a page of its own; it has no anchors, so it counts as a page
    // that yields nothing.
    std::string m_default = "<html><body>No more results</body></html>";
    LoopbackServer m_server;
};

std::string Anchors(const std::vector<std::pair<std::string, std::string>>& anchors)
{
    std::string html = "<html><body>";
    for (const auto& [href, text] : anchors)
        html += "<a href=\"" + href + "\">" + text + "</a> ";
    return html + "</body></html>";
}

class SearchWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the configuration home at the test's temporary folder, so the service addresses
        // set below last only for this test.
        m_configHome = std::make_unique<ScopedConfigHome>(m_dir.Path());
        // A previous test may have left the stop event set
        // (StopDuringRankQueriesDropsTheRestOfThePage sets it).
        g_eventStop.Reset();
        // The rank handler stalls any query containing "slow" until it is released. Any other
        // query is answered with rank 8 if it contains "high", and 3 otherwise.
        m_rank.Server().Get("/tb/search", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            if (q.find("slow") != std::string::npos) {
                m_rankStalled = true;
                std::unique_lock<std::mutex> lock(m_rankMutex);
                m_rankCond.wait_for(lock, 60s, [this] { return m_rankReleased; });
                return;
            }
            res.set_content("Rank_1:1:" + std::string(q.find("high") != std::string::npos ? "8" : "3"), "text/plain");
        });
        m_rank.Start();
        ASSERT_TRUE(SetPageRankEndpoint(m_rank.Url("/tb/")));
        ASSERT_TRUE(SetLinkServiceAddress(LinkService::GoogleResults, m_google.Url()));
        ASSERT_TRUE(SetLinkServiceAddress(LinkService::YahooResults, m_yahoo.Url()));
        // Keeps only WM_LINK_FOUND notices: wParam is the first LINKINFO added and lParam is how
        // many were added with it. The lock guards m_found, which tests read after PumpPending.
        m_notifyId = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
            std::lock_guard<std::mutex> lock(m_foundMutex);
            if (message == WM_LINK_FOUND)
                m_found.push_back({static_cast<LINKINFO*>(wParam), static_cast<size_t>(lParam)});
        });
        // Baseline for the job count that TearDown expects to see again.
        m_runningBefore = RunningJobs();
    }

    void TearDown() override
    {
        {
            // Wakes any stalled rank query, and then any stalled result page, so their handlers
            // return before the windows are destroyed and the servers stopped.
            std::lock_guard<std::mutex> lock(m_rankMutex);
            m_rankReleased = true;
            m_rankCond.notify_all();
        }
        m_google.Release();
        m_yahoo.Release();
        CSearchWnd::DestroyAll();
        // Unregistered after DestroyAll, so any notice sent while the searches end still finds the
        // target.
        UnregisterNotifyTarget(m_notifyId);
        EXPECT_EQ(RunningJobs(), m_runningBefore);
        // g_appData owns its LINKINFO pointers, so each is deleted here before the vector is
        // cleared.
        for (LINKINFO* link : g_appData.m_arrLinks)
            delete link;
        g_appData.m_arrLinks.clear();
        g_eventStop.Reset();
        m_rank.Stop();
        m_configHome.reset();
    }

    // A zero-initialised job whose notices go to this fixture's notify target; site defaults to an
    // address with a host.
    SEARCHJOB Job(int engine, const char* site = "http://www.mysite.example/home")
    {
        SEARCHJOB job{};
        job.hlistwnd = m_notifyId;
        job.nengine = engine;
        CopyField(job.szsiteurl, site);
        return job;
    }

    // A 50 ms stop check lets a stop or DestroyAll take effect quickly. pageLimit bounds how many
    // pages follow the first one.
    CSearchWnd::Options Fast(int pageLimit = 8)
    {
        CSearchWnd::Options options;
        options.stopCheck = 50ms;
        options.pageLimit = pageLimit;
        return options;
    }

    // Copies the link addresses under the links mutex, so the search worker cannot change the
    // array while it is read.
    std::vector<std::string> Links()
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        std::vector<std::string> out;
        for (LINKINFO* link : g_appData.m_arrLinks)
            out.push_back(FieldText(link->m_szlink));
        return out;
    }

    bool AllEnded() { return CSearchWnd::GetLiveCount() == 0; }

    TempDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_configHome;
    ResultService m_google{"/search", "start"};
    ResultService m_yahoo{"/advsearch", "b"};
    LoopbackServer m_rank;
    std::mutex m_rankMutex;
    std::condition_variable m_rankCond;
    bool m_rankReleased = false;
    // Atomic because it is set on a server thread and read by the PumpUntil predicate on the test
    // thread.
    std::atomic<bool> m_rankStalled{false};
    uint32_t m_notifyId = 0;
    std::mutex m_foundMutex;
    // Each notice: the first link found and how many were found with it.
    std::vector<std::pair<LINKINFO*, size_t>> m_found;
    int m_runningBefore = 0;
};

TEST_F(SearchWndTest, ReadsResultPagesFiltersAndPagesOnWhileTheyYield)
{
    // Page 0 shows the filters at work: a duplicate anchor, an anchor on the engine's own site, a
    // script anchor, and a relative address that is kept once resolved against the page's address.
    m_google.SetPage(0, Anchors({{"http://one.links.invalid/a", "One"},
                                 {"http://www.google.com/intl/en/about.html", "About"},
                                 {"http://one.links.invalid/a", "One again"},
                                 {"javascript:void(0)", "Script"},
                                 {"/relative/page.html", "Relative"}}));
    m_google.SetPage(300, Anchors({{"http://high.links.invalid/b", "Two"}}));
    m_google.SetPage(600, Anchors({{"http://three.links.invalid/c", "Three"}}));
    // Pages 100, 200, 400, 500 and 700 yield nothing.
    const int before = RunningJobs();
    CSearchWnd* window = CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RunningJobs(), before + 1);
    // The search window works hidden.
    EXPECT_FALSE(window->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));

    // Offsets 0 to 500 are always requested; 500 yields nothing, so 600 is not.
    EXPECT_EQ(m_google.Requests(0), 1);
    EXPECT_EQ(m_google.Requests(500), 1);
    EXPECT_EQ(m_google.Requests(600), 0);
    const std::string relative = m_google.Url() + "/relative/page.html";
    EXPECT_EQ(Links(), (std::vector<std::string>{"http://one.links.invalid/a", relative, "http://high.links.invalid/b"}));
    // The third link's rank query contains "high", so the rank handler answered 8.
    EXPECT_EQ(g_appData.m_arrLinks[2]->m_pagerank, 8);
    EXPECT_EQ(FieldText(g_appData.m_arrLinks[0]->m_szlinktext), "One");
    // The first query asks for links to the site's host only, 100 results a page, starting at
    // offset 0.
    EXPECT_EQ(m_google.Queries().front(), "/search?q=link%3Awww.mysite.example&num=100&newwindow=1&start=0&filter=0");
    // Delivers queued notices before m_found is read.
    PumpPending();
    std::lock_guard<std::mutex> lock(m_foundMutex);
    // One notice per page that yielded links, naming the first of them and their number.
    const std::vector<std::pair<LINKINFO*, size_t>> notices = {{g_appData.m_arrLinks[0], 2},
                                                               {g_appData.m_arrLinks[2], 1}};
    EXPECT_EQ(m_found, notices);
    EXPECT_EQ(RunningJobs(), before);
}

// The duplicate test asks the project's index of addresses: a page of 20,000 anchors, most of them links
// the project has, adds only its new links, each once, in page order and in one notice. The page is
// read and filtered on the search's worker, which holds the links lock across no rank query and adds
// the page's links only when all of them have their rank.
TEST_F(SearchWndTest, APageOfThousandsOfKnownAnchorsAddsOnlyItsNewLinks)
{
    // With kKnown / kNew = 500, each i divisible by 500 (0, 500, …, 19500) adds one new link
    // twice, 40 in all.
    constexpr int kKnown = 20000, kNew = 40;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        for (int i = 0; i < kKnown; ++i) {
            auto* link = new LINKINFO();
            CopyField(link->m_szlink, "http://known.links.invalid/" + std::to_string(i));
            g_appData.m_arrLinks.push_back(link);
        }
    }
    std::vector<std::pair<std::string, std::string>> anchors;
    std::vector<std::string> expected;
    for (int i = 0; i < kKnown; ++i) {
        anchors.push_back({"http://known.links.invalid/" + std::to_string(i), "Known"});
        if (i % (kKnown / kNew) == 0) {
            // The rank query of the first new link stalls until it is released.
            const std::string fresh = i == 0 ? "http://slow.links.invalid/" : "http://new.links.invalid/" + std::to_string(i);
            anchors.push_back({fresh, "New"});
            anchors.push_back({fresh, "New again"});
            expected.push_back(fresh);
        }
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(kNew));
    m_google.SetPage(0, Anchors(anchors));
    // Fast(1) allows a single page after the first. That page has no links, so only page 0
    // contributes.
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast(1)), nullptr);

    ASSERT_TRUE(PumpUntil([&] { return m_rankStalled.load(); }));
    // While a rank query of the page is stalled, none of its new links have been added yet.
    EXPECT_EQ(Links().size(), static_cast<size_t>(kKnown));
    {
        // try_to_lock succeeding shows the links mutex is free during the stalled rank query.
        std::unique_lock<std::mutex> links(g_appData.m_mutexLinks, std::try_to_lock);
        EXPECT_TRUE(links.owns_lock());
    }
    {
        std::lock_guard<std::mutex> lock(m_rankMutex);
        m_rankReleased = true;
        m_rankCond.notify_all();
    }
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));

    const std::vector<std::string> links = Links();
    ASSERT_EQ(links.size(), static_cast<size_t>(kKnown + kNew));
    EXPECT_EQ(std::vector<std::string>(links.begin() + kKnown, links.end()), expected);
    EXPECT_EQ(FieldText(g_appData.m_arrLinks[kKnown]->m_szlinktext), "New");
    PumpPending();
    std::lock_guard<std::mutex> lock(m_foundMutex);
    // All 40 new links are reported in one notice naming the first of them.
    EXPECT_EQ(m_found, (std::vector<std::pair<LINKINFO*, size_t>>{{g_appData.m_arrLinks[kKnown], size_t{kNew}}}));
}

TEST_F(SearchWndTest, PagingGoesOnWhilePagesYieldUpToTheLimit)
{
    // Every offset from 0 to 1900 has a page with one link, so paging would go on without a limit.
    for (int i = 0; i < 20; ++i)
        m_google.SetPage(i * 100, Anchors({{"http://site" + std::to_string(i) + ".links.invalid/", "S"}}));
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast(7)), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    // The first page and seven more.
    EXPECT_EQ(m_google.TotalRequests(), 8);
    EXPECT_EQ(Links().size(), 8u);
}

// Yahoo results arrive wrapped in redirect addresses that carry the target percent-encoded after
// "**". The shared link must be found once across both engines.
TEST_F(SearchWndTest, YahooLinksAreUnwrappedAndBothEnginesShareTheDuplicateTest)
{
    m_google.SetPage(0, Anchors({{"http://shared.links.invalid/page", "Shared"}}));
    m_yahoo.SetPage(0, Anchors({{"http://rds.yahoo.com/_ylt=A/**http%3A%2F%2Fshared.links.invalid%2Fpage", "Shared"},
                                {"http://rds.yahoo.com/_ylt=A/**http%3A%2F%2Fyonly.links.invalid%2F", "Yahoo only"},
                                {"http://rds.yahoo.com/_ylt=A/**http%3A%2F%2Fcached.links.invalid%2F", "Cached"},
                                {"http://siteexplorer.search.yahoo.com/x", "Explorer"}}));
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast(5)), nullptr);
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_YAHOO), Fast(5)), nullptr);
    // Both searches run at once.
    EXPECT_EQ(CSearchWnd::GetLiveCount(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    std::vector<std::string> links = Links();
    EXPECT_EQ(std::count(links.begin(), links.end(), "http://shared.links.invalid/page"), 1);
    EXPECT_EQ(std::count(links.begin(), links.end(), "http://yonly.links.invalid/"), 1);
    // Of the four Yahoo anchors, only the unwrapped shared and Yahoo-only addresses may be kept,
    // and the shared one only once.
    EXPECT_EQ(links.size(), 2u);
    // Unlike the other engine's query, the Yahoo query carries the whole site address,
    // percent-encoded, with paging parameter b.
    EXPECT_EQ(m_yahoo.Queries().front(), "/advsearch?p=http%3A%2F%2Fwww.mysite.example&b=0&bwm=i&bwmo=&bwmf=u");
}

TEST_F(SearchWndTest, FramesDoNotSkipPages)
{
    m_google.SetPage(0, "<html><body><iframe src=\"/frame\"></iframe><iframe src=\"/frame?2\"></iframe>"
                        "<a href=\"http://top.links.invalid/\">Top</a></body></html>");
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast(5)), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    // Loading the two frames does not advance the paging: each offset from 0 to 500 is requested
    // once.
    for (int offset = 0; offset <= 500; offset += 100)
        EXPECT_EQ(m_google.Requests(offset), 1) << offset;
    EXPECT_EQ(Links(), std::vector<std::string>{"http://top.links.invalid/"});
}

TEST_F(SearchWndTest, APageThatCannotLoadCountsAsAPageWithoutLinks)
{
    // The result service is gone: every page fails to load, and the search still ends by its paging rule.
    m_google.Server().Stop();
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast(5)), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    EXPECT_TRUE(Links().empty());
}

TEST_F(SearchWndTest, APageWhoseProcessEndsCountsAsAPageWithoutLinks)
{
    // The first page never comes; its web process ends while it waits, and the search goes on.
    m_google.SetPage(0, "STALL");
    m_google.SetPage(100, Anchors({{"http://after.links.invalid/", "After"}}));
    CSearchWnd* window = CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast(5));
    ASSERT_NE(window, nullptr);
    // The web process is ended only once the stalled request has reached the server.
    ASSERT_TRUE(PumpUntil([&] { return m_google.Requests(0) == 1; }));
    // Ending the web process cuts the stalled page-0 load short; page 100 must still be read.
    webkit_web_view_terminate_web_process(window->GetBrowser()->GetNativeView());
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    for (int offset = 0; offset <= 500; offset += 100)
        EXPECT_EQ(m_google.Requests(offset), 1) << offset;
    EXPECT_EQ(Links(), std::vector<std::string>{"http://after.links.invalid/"});
}

TEST_F(SearchWndTest, TheTimeOutEndsAStalledSearch)
{
    m_google.SetPage(0, "STALL");
    CSearchWnd::Options options = Fast();
    options.timeout = 300ms;
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), options), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    // At most one request is made before the 300 ms timeout ends the search.
    EXPECT_LE(m_google.TotalRequests(), 1);
    EXPECT_TRUE(Links().empty());
}

// A result page still loading at its limit is given up as a page without links (what came of it is not
// read), and the search goes on with the next page.
TEST_F(SearchWndTest, APageStillLoadingAtItsLimitCountsAsAPageWithoutLinks)
{
    m_google.SetPage(0, Anchors({{"http://before.links.invalid/", "Before"}}));
    m_google.SetPage(100, "TRICKLE");
    m_google.SetPage(200, Anchors({{"http://after.links.invalid/", "After"}}));
    // A first search (of the other engine, on pages without links) starts the shared web process, so
    // that the limit below is many times what a page of this machine takes to load.
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_YAHOO), Fast(1)), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    CSearchWnd::Options options = Fast(5);
    options.pageLoad = 3s;
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), options), nullptr);
    // The 30 s pump gives room for the 3 s page limit plus the remaining pages.
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }, 30s));
    for (int offset = 0; offset <= 500; offset += 100)
        EXPECT_EQ(m_google.Requests(offset), 1) << offset;
    // The anchor the trickling page sent before its limit is not among the links.
    EXPECT_EQ(Links(), (std::vector<std::string>{"http://before.links.invalid/", "http://after.links.invalid/"}));
}

TEST_F(SearchWndTest, StopDuringRankQueriesDropsTheRestOfThePage)
{
    m_google.SetPage(0, Anchors({{"http://first.links.invalid/", "First"},
                                 {"http://slow.links.invalid/", "Slow"},
                                 {"http://after.links.invalid/", "After"}}));
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast()), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_rankStalled.load(); }));
    // The stop is set while the second link's rank query is stalled.
    g_eventStop.Set();
    ASSERT_TRUE(PumpUntil([&] { return AllEnded(); }));
    // The stalled query was abandoned, not waited for.
    EXPECT_FALSE(m_rankReleased);
    // Only the link ahead of the stalled one is kept; "after" is dropped and no second page is
    // requested.
    EXPECT_EQ(Links(), std::vector<std::string>{"http://first.links.invalid/"});
    EXPECT_EQ(m_google.TotalRequests(), 1);
}

TEST_F(SearchWndTest, DestroyAllEndsEverySearchAndUncountsItOnce)
{
    m_google.SetPage(0, "STALL");
    m_yahoo.SetPage(0, "STALL");
    const int before = RunningJobs();
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE), Fast()), nullptr);
    ASSERT_NE(CSearchWnd::Start(Job(LINKSEARCH_YAHOO), Fast()), nullptr);
    EXPECT_EQ(RunningJobs(), before + 2);
    // The result is not checked; it only gives both searches time to reach their stalled first
    // page.
    PumpUntil([&] { return m_google.TotalRequests() > 0 && m_yahoo.TotalRequests() > 0; });
    // Must end both stalled searches at once, since nothing releases their pages before it
    // returns.
    CSearchWnd::DestroyAll();
    EXPECT_EQ(CSearchWnd::GetLiveCount(), 0u);
    EXPECT_EQ(RunningJobs(), before);
    // Pumping pending messages after DestroyAll must not lower the job count a second time.
    PumpPending();
    EXPECT_EQ(RunningJobs(), before);
}

TEST_F(SearchWndTest, AWebsiteWithoutAHostStartsNoSearch)
{
    const int before = RunningJobs();
    // A site address without a host starts nothing: no window, no job counted, nothing live.
    EXPECT_EQ(CSearchWnd::Start(Job(LINKSEARCH_GOOGLE, "not an address"), Fast()), nullptr);
    EXPECT_EQ(RunningJobs(), before);
    EXPECT_EQ(CSearchWnd::GetLiveCount(), 0u);
}

}  // namespace
