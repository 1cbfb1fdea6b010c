/*
 * Tests the link workers against a loopback web server and a rank service: checking links,
 * updating site ranks, and writing the links report, run either directly or on worker threads,
 * along with stopping. The fixture points the settings at both servers, fills the shared link and
 * site arrays, and frees them after StopAll has ended the workers. Posts to the notification
 * target are recorded through PostRecorder for inspection. In the m_arrLinks and m_arrEngines
 * arrays, the index of a record is the index carried by its post.
 */
#include "quillmark/core/LinkServices.h"
#include "quillmark/core/LinkWorkers.h"
#include "core/PageRankUpdate.h"
#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/ManualResetEvent.h"
#include "platform/NotifyTarget.h"
#include "tests/platform/TempDir.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RankService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One recorded post: the message, the record pointer passed as wParam, and the list index passed
// as lParam.
struct Posted {
    uint32_t message;
    void* record;
    intptr_t index;
};

// Records what the workers post to a notification target.
class PostRecorder {
public:
    PostRecorder()
    {
        // The callback can run on worker threads, so each post is appended under the mutex.
        m_id = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posts.push_back({message, wParam, lParam});
        });
    }
    // Unregistering in the destructor stops later posts from reaching an object that no longer
    // exists.
    ~PostRecorder() { UnregisterNotifyTarget(m_id); }
    uint32_t Id() const { return m_id; }
    // Returns a copy taken under the lock, so callers can read it while workers are still posting.
    std::vector<Posted> Posts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts;
    }

private:
    uint32_t m_id = 0;
    std::mutex m_mutex;
    std::vector<Posted> m_posts;
};

class LinkWorkersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_configHome = std::make_unique<ScopedConfigHome>(m_dir.Path());
        // The stop event is global, and a set event left over from another test would end every
        // worker here at once.
        g_eventStop.Reset();
        auto& srv = m_server.Server();
        // The web search marks the searched host up, as the result pages did.
        srv.Get("/search", [](const httplib::Request& req, httplib::Response& res) {
            // The searched host comes back marked up as "webmaster@<b>host</b>", so the e-mail
            // finder takes "webmaster@" plus the host; hosts containing "nowhere" get no address.
            const std::string host = req.get_param_value("q");
            if (host.find("nowhere") != std::string::npos) {
                res.set_content("<html><body>No results for " + host + "</body></html>", "text/html");
                return;
            }
            res.set_content("<html><body>Contact us at webmaster@<b>" + host +
                                "</b> for anything at all, any time</body></html>",
                            "text/html");
        });
        srv.Get(R"(/page/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            if (name == "links")
                res.set_content("<a href=\"HTTP://WWW.EXAMPLE.COM/\">our friend</a>", "text/html");
            else
                res.set_content("<a href=\"http://www.example.com\">no slash</a>", "text/html");
        });
        m_server.Start();
        ASSERT_TRUE(SetPageRankEndpoint(m_rank.Url()));
        // The web search service is pointed at the loopback server, so e-mail lookups reach the
        // /search route above.
        ASSERT_TRUE(SetLinkServiceAddress(LinkService::WebSearch, m_server.Url("")));
    }

    void TearDown() override
    {
        m_rank.Release();
        // Workers are stopped before the link and site records they read and write are freed.
        CLinkWorkers::StopAll();
        g_eventStop.Reset();
        for (LINKINFO* link : g_appData.m_arrLinks)
            delete link;
        g_appData.m_arrLinks.clear();
        // Sites are released with free because AddSite makes them with calloc.
        for (SEARCHENGINE* site : g_appData.m_arrEngines)
            std::free(site);
        g_appData.m_arrEngines.clear();
        m_server.Stop();
        m_configHome.reset();
    }

    // The fixture owns each link through m_arrLinks, and TearDown deletes it.
    LINKINFO* AddLink(const std::string& address, int rank = -1, const char* ip = "", const char* email = "")
    {
        auto* link = new LINKINFO();
        CopyField(link->m_szlink, address);
        CopyField(link->m_szlinktext, "Title of " + address);
        link->m_pagerank = rank;
        CopyField(link->m_ip, ip);
        CopyField(link->m_email, email);
        g_appData.m_arrLinks.push_back(link);
        return link;
    }

    SEARCHENGINE* AddSite(const std::string& address, int rank)
    {
        auto* site = static_cast<SEARCHENGINE*>(std::calloc(1, sizeof(SEARCHENGINE)));
        CopyField(site->szurl, address);
        site->rank = rank;
        g_appData.m_arrEngines.push_back(site);
        return site;
    }


    TempDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_configHome;
    LoopbackServer m_server;
    RankService m_rank;
};

// The job is run directly on the test thread, so every update and post is done by the time
// CheckLinksProc returns.
TEST_F(LinkWorkersTest, GetAllWritesChangedValuesAndPostsOncePerChangedLink)
{
    LINKINFO* fresh = AddLink("http://127.0.0.1/rank-4/", -1);
    // The null slot takes index 1, so "same" and "gone" sit at indexes 2 and 3.
    g_appData.m_arrLinks.push_back(nullptr);   // empty slots are passed over
    LINKINFO* same = AddLink("http://127.0.0.1/rank-3/", 3, "127.0.0.1", "webmaster@127.0.0.1");
    LINKINFO* gone = AddLink("http://nowhere.invalid/broken/", 6, "10.0.0.1", "old@nowhere.invalid");
    PostRecorder posts;
    // The fields are the IP, rank and e-mail switches followed by the notification target, as the
    // cases of the next test show.
    LINKCHECKJOB job{1, 1, 1, posts.Id()};
    CheckLinksProc(&job, nullptr);

    EXPECT_EQ(fresh->m_pagerank, 4);
    EXPECT_STREQ(fresh->m_ip, "127.0.0.1");
    EXPECT_STREQ(fresh->m_email, "webmaster@127.0.0.1");
    EXPECT_EQ(same->m_pagerank, 3);
    // A host that does not resolve, a rank query that breaks off, a search without an address: every
    // stored value stays.
    EXPECT_EQ(gone->m_pagerank, 6);
    EXPECT_STREQ(gone->m_ip, "10.0.0.1");
    EXPECT_STREQ(gone->m_email, "old@nowhere.invalid");

    const std::vector<Posted> got = posts.Posts();
    // Only "fresh" changes: "same" already holds its values, "gone" keeps its own, and the null
    // slot is skipped, giving one post.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_ROW_UPDATED);
    EXPECT_EQ(got[0].record, fresh);
    EXPECT_EQ(got[0].index, 0);
}

TEST_F(LinkWorkersTest, EachCommandRunsOnlyItsOwnQueries)
{
    struct Case {
        LINKCHECKJOB flags;
        bool ip, rank, email;
    };
    // Each case turns on one switch, and only the matching field changes.
    const Case cases[] = {
        {{0, 1, 0, 0}, false, true, false},
        {{1, 0, 0, 0}, true, false, false},
        {{0, 0, 1, 0}, false, false, true},
    };
    for (const Case& c : cases) {
        LINKINFO* link = AddLink("http://127.0.0.1/rank-2/", 7);
        PostRecorder posts;
        LINKCHECKJOB job = c.flags;
        job.hlistwnd = posts.Id();
        CheckLinksProc(&job, nullptr);
        EXPECT_EQ(link->m_pagerank, c.rank ? 2 : 7);
        EXPECT_STREQ(link->m_ip, c.ip ? "127.0.0.1" : "");
        EXPECT_STREQ(link->m_email, c.email ? "webmaster@127.0.0.1" : "");
        // One post per case, since the link's single enabled value changes from 7 or from empty.
        EXPECT_EQ(posts.Posts().size(), 1u);
        // The link is deleted and the array cleared in each round, so the next round starts with
        // one link at index 0.
        delete link;
        g_appData.m_arrLinks.clear();
    }
}

TEST_F(LinkWorkersTest, AFailedRankQueryKeepsTheRankAndARankOfZeroIsWritten)
{
    LINKINFO* broken = AddLink("http://127.0.0.1/broken/", 5);
    LINKINFO* zero = AddLink("http://127.0.0.1/rank-0/", 5);
    LINKINFO* errorPage = AddLink("http://127.0.0.1/status-500/", 5);
    PostRecorder posts;
    LINKCHECKJOB job{0, 1, 0, posts.Id()};
    CheckLinksProc(&job, nullptr);
    EXPECT_EQ(broken->m_pagerank, 5);
    // A rank of 0 is a real answer and is written, unlike the failed and error-page queries.
    EXPECT_EQ(zero->m_pagerank, 0);
    EXPECT_EQ(errorPage->m_pagerank, 5);
    const std::vector<Posted> got = posts.Posts();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].record, zero);
    // Index 1 is the position of "zero" in m_arrLinks.
    EXPECT_EQ(got[0].index, 1);
}

TEST_F(LinkWorkersTest, IpChangeWithTheSameEmailPostsOnce)
{
    LINKINFO* link = AddLink("http://127.0.0.1/x/", 1, "10.1.1.1", "webmaster@127.0.0.1");
    PostRecorder posts;
    // Both the IP and e-mail checks run, but only the IP changes, and the link is posted once, not
    // once per query.
    LINKCHECKJOB job{1, 0, 1, posts.Id()};
    CheckLinksProc(&job, nullptr);
    EXPECT_STREQ(link->m_ip, "127.0.0.1");
    EXPECT_EQ(posts.Posts().size(), 1u);
}

TEST_F(LinkWorkersTest, SiteRanksKeepFailedOnesAndEndWithDone)
{
    SEARCHENGINE* a = AddSite("http://rank-6.example.test/submit", 2);
    SEARCHENGINE* b = AddSite("http://broken.example.test/", 4);
    SEARCHENGINE* c = AddSite("http://rank-0.example.test/", 3);
    SEARCHENGINE* d = AddSite("http://status-500.example.test/", 5);
    PostRecorder posts;
    ASSERT_TRUE(CLinkWorkers::StartSiteRankUpdate(posts.Id()));
    // Join waits for the worker thread, so every post has been recorded before it is read.
    CLinkWorkers::SiteRankUpdate().Join();
    const std::vector<Posted> got = posts.Posts();
    // a and c get answers; b and d fail and are not posted; the done message comes last.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_ROW_UPDATED);
    EXPECT_EQ(got[0].record, a);
    EXPECT_EQ(got[1].record, c);
    EXPECT_EQ(got[1].index, 2);
    EXPECT_EQ(got[2].message, WM_RANK_UPDATE_DONE);
    EXPECT_EQ(g_appData.m_bRankUpdating.load(), 0);
    // The list's handler takes each posted rank into its record on the UI thread.
    EXPECT_EQ(a->rank, 2);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(CLinkWorkers::SiteRankUpdate().TakeRank(got[i].record));
    EXPECT_EQ(a->rank, 6);
    EXPECT_EQ(b->rank, 4);
    EXPECT_EQ(c->rank, 0);
    EXPECT_EQ(d->rank, 5);
    // The host alone is queried.
    EXPECT_EQ(m_rank.Queries().front(), "info:rank-6.example.test");
}

TEST_F(LinkWorkersTest, AnEmptySiteListPostsOnlyDone)
{
    PostRecorder posts;
    ASSERT_TRUE(CLinkWorkers::StartSiteRankUpdate(posts.Id()));
    CLinkWorkers::SiteRankUpdate().Join();
    const std::vector<Posted> got = posts.Posts();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_RANK_UPDATE_DONE);
}

TEST_F(LinkWorkersTest, LinksReportStatesAndOpening)
{
    AddLink(m_server.Url("/page/links"), 3);
    AddLink(m_server.Url("/page/other"), 0);
    // This host does not resolve, so its row gets the client's own error text rather than a fixed
    // message.
    AddLink("http://nowhere.invalid/", -1);
    const std::string path = m_dir / "report.html";
    std::vector<std::string> opened;
    // The callback gets the path and whether it was written, which lets the caller open only a
    // report that exists.
    CreateLinksReportProc(path, "http://www.example.com/", nullptr, [&](const std::string& p, bool written) {
        if (written)
            opened.push_back(p);
    });
    ASSERT_EQ(opened, std::vector<std::string>{path});
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    EXPECT_NE(html.find("<td >3</td><td >OK</td>"), std::string::npos);
    EXPECT_NE(html.find("<td >0</td><td >Link URL Removed!</td>"), std::string::npos);
    const size_t last = html.find("<td >-1</td><td >");
    ASSERT_NE(last, std::string::npos);
    // The fixed message is absent: the failed row shows the client's error text, and the address
    // follows it.
    EXPECT_EQ(html.find("Connect the Url error!"), std::string::npos);   // the client's own text is shown
    EXPECT_NE(html.find("nowhere.invalid", last), std::string::npos);
}

TEST_F(LinkWorkersTest, AnEmptyLinkListGivesAReportWithTheHeaderOnly)
{
    const std::string path = m_dir / "empty.html";
    std::vector<std::pair<std::string, bool>> done;
    auto record = [&](const std::string& p, bool written) { done.emplace_back(p, written); };
    CreateLinksReportProc(path, "http://www.example.com/", nullptr, record);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<td >State</td></tr>\r\n</TABLE>"), std::string::npos);

    // A report that cannot be written is handed over as such, for the window to say so.
    const std::string unwritable = m_dir / "no/such/folder.html";
    CreateLinksReportProc(unwritable, "http://www.example.com/", nullptr, record);
    // Both runs report their path: true for the written file, false for the one in a missing
    // folder.
    EXPECT_EQ(done, (std::vector<std::pair<std::string, bool>>{{path, true}, {unwritable, false}}));
}

TEST_F(LinkWorkersTest, StopAbandonsAStalledRankQueryAndEveryJobIsUncountedOnce)
{
    AddLink("http://127.0.0.1/stall/", 5);
    AddLink("http://127.0.0.1/rank-1/", 5);
    // RunningJobs is read first because other jobs may still count, and the test compares against
    // this value.
    const int before = RunningJobs();
    PostRecorder posts;
    ASSERT_TRUE(CLinkWorkers::StartLinkChecks(LINKCHECKJOB{0, 1, 0, posts.Id()}));
    // Counted before its thread runs.
    EXPECT_EQ(RunningJobs(), before + 1);
    ASSERT_TRUE(m_rank.WaitForHeld());
    // Setting the event, cancelling downloads, then stopping: the stalled rank query is abandoned,
    // and StopAll can join the thread.
    g_eventStop.Set();
    CLinkWorkers::CancelDownloads();
    CLinkWorkers::StopAll();
    // The stalled answer never came: the worker gave it up.
    EXPECT_EQ(m_rank.HeldToTheEnd(), 0);
    EXPECT_EQ(RunningJobs(), before);
    EXPECT_EQ(CLinkWorkers::Count(), 0);
    // Neither rank changes: the first query was given up, and the run ended without checking the
    // second link.
    EXPECT_EQ(g_appData.m_arrLinks[0]->m_pagerank, 5);
    EXPECT_EQ(g_appData.m_arrLinks[1]->m_pagerank, 5);   // the run ended with the stopped link
    EXPECT_TRUE(posts.Posts().empty());
}

TEST_F(LinkWorkersTest, OneRankUpdateAtATimeAndStopEndsIt)
{
    AddSite("http://stall.example.test/", 1);
    AddSite("http://rank-2.example.test/", 1);
    PostRecorder posts;
    ASSERT_TRUE(CLinkWorkers::StartSiteRankUpdate(posts.Id()));
    EXPECT_EQ(g_appData.m_bRankUpdating.load(), 1);
    // A second start is refused while m_bRankUpdating is 1.
    EXPECT_FALSE(CLinkWorkers::StartSiteRankUpdate(posts.Id()));
    ASSERT_TRUE(m_rank.WaitForHeld());
    CLinkWorkers::StopAll();
    EXPECT_EQ(m_rank.HeldToTheEnd(), 0);
    EXPECT_EQ(g_appData.m_bRankUpdating.load(), 0);
    EXPECT_EQ(g_appData.m_arrEngines[0]->rank, 1);
    EXPECT_EQ(g_appData.m_arrEngines[1]->rank, 1);
    const std::vector<Posted> got = posts.Posts();
    ASSERT_EQ(got.size(), 1u);
    // The stopped update still posts its done message and nothing else.
    EXPECT_EQ(got[0].message, WM_RANK_UPDATE_DONE);
}

TEST_F(LinkWorkersTest, StopDuringTheLinksReportWritesTheLinksSoFar)
{
    AddLink(m_server.Url("/page/links"), 3);
    // This address is served by the rank service and stalls, so the run can be stopped partway
    // through the report.
    AddLink(m_rank.Url() + "search?q=stall", 1);
    AddLink(m_server.Url("/page/other"), 0);
    const std::string path = m_dir / "stopped.html";
    std::vector<std::string> opened;
    std::mutex openedMutex;
    const int before = RunningJobs();
    ASSERT_TRUE(CLinkWorkers::StartLinksReport(path, "http://www.example.com/", [&](const std::string& p, bool written) {
        std::lock_guard<std::mutex> lock(openedMutex);
        if (written)
            opened.push_back(p);
    }));
    ASSERT_TRUE(m_rank.WaitForHeld());
    // StopAll returns only after the report has been written and its callback has run, so opened
    // can be read without waiting.
    CLinkWorkers::StopAll();
    EXPECT_EQ(RunningJobs(), before);
    ASSERT_EQ(opened.size(), 1u);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    EXPECT_NE(html.find("<td >OK</td>"), std::string::npos);
    EXPECT_NE(html.find("stall"), std::string::npos);
    // The third link comes after the stop and is not in the report, so "Link URL Removed!" never
    // appears.
    EXPECT_EQ(html.find("Link URL Removed!"), std::string::npos);   // the link after the stop is not checked
}

}  // namespace
