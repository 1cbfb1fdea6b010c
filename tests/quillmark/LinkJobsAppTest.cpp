// The link jobs through Quillmark's main window: back-link search, link checks, the links report and the
// page-rank update of the sites, their timers and messages, Stop, and New while they run.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "core/MessageBox.h"
#include "core/StopEvent.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "platform/ExternalOpen.h"
#include "platform/ManualResetEvent.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RankService.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/LinkListView.h"
#include "quillmark/core/LinkServices.h"
#include "quillmark/core/LinkWorkers.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"
#include "quillmark/ui/SearchWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// Result pages, the web search, the rank service and link pages on one loopback server. A query with
// "stall" in it is held until the test ends.
class Services {
public:
    // Registers three routes on one loopback server, so every link service, the web search and the
    // rank endpoint share one address and differ only by path.
    Services()
    {
        auto& srv = m_server.Server();
        srv.Get("/search", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            // Back-link queries start with "link:"; only these and rank queries are counted and
            // can be held. The first page (start=0) lists two links and any later page lists none,
            // so a search ends after one page of results.
            if (q.rfind("link:", 0) == 0) {
                Count(m_resultRequests);
                if (Stalling())
                    return Hold();
                const std::string start = req.get_param_value("start");
                res.set_content(start == "0" ? "<html><body><a href=\"http://alpha.links.invalid/\">Alpha</a>"
                                               "<a href=\"http://beta.links.invalid/page\">Beta</a></body></html>"
                                             : "<html><body>none</body></html>",
                                "text/html");
                return;
            }
            // Any other query is the web search used for e-mail addresses: the page carries
            // "webmaster@" followed by the query in bold, and the tests expect webmaster@ plus
            // each link's host.
            res.set_content("<html><body>Mail webmaster@<b>" + q + "</b> about anything at all, thank you</body></html>",
                            "text/html");
        });
        // The second engine pages with "b" rather than "start"; its first page shares alpha with
        // the first engine and adds gamma, which is why a search ends with three distinct links.
        srv.Get("/advsearch", [](const httplib::Request& req, httplib::Response& res) {
            const std::string start = req.get_param_value("b");
            res.set_content(start == "0" ? "<html><body><a href=\"http://alpha.links.invalid/\">Alpha</a>"
                                           "<a href=\"http://gamma.links.invalid/\">Gamma</a></body></html>"
                                         : "<html><body>none</body></html>",
                            "text/html");
        });
        // Any rank query mentioning alpha answers rank 6 and every other one rank 4.
        srv.Get("/tb/search", [this](const httplib::Request& req, httplib::Response& res) {
            Count(m_rankRequests);
            if (Stalling())
                return Hold();
            const std::string q = req.get_param_value("q");
            res.set_content(q.find("alpha") != std::string::npos ? "Rank_1:1:6" : "Rank_1:1:4", "text/plain");
        });
        m_server.Start();
    }
    // Releasing here lets handler threads still waiting in Hold return.
    ~Services() { Release(); }

    // Stalling is never switched off: once set, every later counted query is held.
    void StallFromNowOn() { m_stalling = true; }
    // Release is never undone: after it, Hold returns at once, so a test that releases early
    // cannot hold any more queries.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }
    bool Released()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_released;
    }
    // Counts holds ever begun and never goes down, so it shows how many queries arrived while
    // stalling, not how many still wait.
    int Held() const { return m_held.load(); }
    int RankRequests() const { return m_rankRequests.load(); }
    std::string Url(const std::string& path = "") const { return m_server.Url(path); }

private:
    bool Stalling() const { return m_stalling.load(); }
    void Count(std::atomic<int>& counter) { ++counter; }
    // The count rises before the wait, so a test that sees Held() > 0 knows a request is already
    // inside the handler. The 60-second limit bounds how long a handler thread waits if nothing
    // releases it.
    void Hold()
    {
        ++m_held;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, 60s, [this] { return m_released; });
    }

    LoopbackServer m_server;
    std::atomic<bool> m_stalling{false};
    std::atomic<int> m_held{0};
    std::atomic<int> m_resultRequests{0};
    std::atomic<int> m_rankRequests{0};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_released = false;
};

class LinkJobs : public ::testing::Test {
protected:
    // Each test starts from a fresh first run with all services on the loopback server.
    void SetUp() override { StartWithServices(); }

    // A first run of the program, its link services and rank service on the loopback server.
    void StartWithServices()
    {
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
        // Marked unmodified after start, so later checks of IsModified see only what the test
        // itself did.
        Doc()->Modify(false);
        ASSERT_TRUE(SetPageRankEndpoint(m_services.Url("/tb/")));
        ASSERT_TRUE(SetLinkServiceAddress(LinkService::GoogleResults, m_services.Url()));
        ASSERT_TRUE(SetLinkServiceAddress(LinkService::YahooResults, m_services.Url()));
        ASSERT_TRUE(SetLinkServiceAddress(LinkService::WebSearch, m_services.Url()));
        ASSERT_TRUE(SetLinkSearchPageLimit(5));
        // Short timer periods make the job timers fire quickly; clearing the recorded messages and
        // opens leaves only those of the test.
        for (int timer : {TIMER_SEARCH_LINKS, TIMER_LINKS_REPORT, TIMER_LINK_CHECKS})
            Frame()->SetJobTimerPeriod(timer, 20ms);
        RecordedMessages().clear();
        RecordedOpens().clear();
    }
    void TearDown() override
    {
        // Held queries are released before quitting so no server thread stays blocked; the three
        // counts then check that every job, search window and worker has ended.
        m_services.Release();
        if (Frame())
            QuitProgram();
        EXPECT_EQ(RunningJobs(), 0);
        EXPECT_EQ(CSearchWnd::GetLiveCount(), 0u);
        EXPECT_EQ(CLinkWorkers::Count(), 0);
    }

    CLinkListView* LinkList() { return Frame()->GetItemView()->m_pLinkList; }

    std::string Cell(long row, int col) { return LinkList()->GetItemText(row, col).utf8_string(); }

    bool MessageShown() { return !RecordedMessages().empty(); }

    // The project saved under the name in the test folder: nothing left to save.
    void SaveProject(const std::string& name)
    {
        // Saving sets a baseline: afterwards the project has nothing to save and Save is disabled,
        // so any later change shows as one.
        ASSERT_TRUE(Doc()->SaveAsPath(wxString::FromUTF8(TestFolder() + "/" + name)));
        ASSERT_FALSE(Doc()->IsModified());
        ASSERT_FALSE(IsCommandEnabled(wxID_SAVE));
    }

    // The first twenty sites keep a site-rank run short.
    void KeepTwentySites()
    {
        // Entries past the twentieth are freed before the vector shrinks, since resize would drop
        // the pointers without releasing them; RecreateTabs rebuilds the list from the shortened
        // array.
        for (size_t i = 20; i < g_appData.m_arrEngines.size(); ++i)
            std::free(g_appData.m_arrEngines[i]);
        g_appData.m_arrEngines.resize(20);
        Frame()->GetItemView()->RecreateTabs();
        ASSERT_EQ(SiteList()->GetItemCount(), 20);
    }

    static int CountLinksRanked(int rank)
    {
        // The links lock is held because a rank worker may still write m_pagerank while the test
        // counts.
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        return static_cast<int>(std::count_if(g_appData.m_arrLinks.begin(), g_appData.m_arrLinks.end(),
                                              [rank](const LINKINFO* link) { return link->m_pagerank == rank; }));
    }

    void SearchLinks()
    {
        // Expects exactly one message, "Search complete!", then clears it so the caller's next
        // wait starts from an empty record.
        SendCommand(ID_SEARCH_LINKS);
        ASSERT_TRUE(PumpUntil([this] { return MessageShown(); }));
        ASSERT_EQ(RecordedMessages(), std::vector<std::string>{"Search complete!"});
        RecordedMessages().clear();
    }

    Services m_services;
};

TEST_F(LinkJobs, SearchFillsTheLinkListOnceFromBothEnginesThenChecksUpdateTheRows)
{
    ASSERT_TRUE(IsCommandEnabled(ID_SEARCH_LINKS));
    SearchLinks();
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_EQ(LinkList()->GetItemCount(), 3);
    // Row order is not assumed, so the addresses are sorted before comparing. Three rows means
    // alpha, found by both engines, appears once.
    std::vector<std::string> addresses;
    for (long row = 0; row < 3; ++row)
        addresses.push_back(Cell(row, 0));
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"http://alpha.links.invalid/", "http://beta.links.invalid/page",
                                                   "http://gamma.links.invalid/"}));
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), "Ready");

    // Found links have their rank; "Get All" adds the e-mail addresses (their hosts do not resolve),
    // shown once their column is.
    LinkList()->ToggleColumn(CLinkListView::COL_EMAIL);
    SendCommand(ID_LINKS_GET_ALL);
    ASSERT_TRUE(PumpUntil([this] { return MessageShown(); }));
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Update complete!"});
    for (long row = 0; row < 3; ++row) {
        auto* link = static_cast<LINKINFO*>(LinkList()->RowRecord(row));
        const std::string host = Cell(row, 0).substr(7, Cell(row, 0).find('/', 7) - 7);
        // Column 2 holds the rank from the rank route (6 for alpha, 4 otherwise); column 4 and the
        // record's m_email hold the address from the web search page.
        EXPECT_EQ(Cell(row, 2), host == "alpha.links.invalid" ? "6" : "4");
        EXPECT_EQ(Cell(row, 4), "webmaster@" + host);
        EXPECT_EQ(FieldText(link->m_email), "webmaster@" + host);
    }
}

TEST_F(LinkJobs, StopDuringLinkChecksDoesNotWaitForTheStalledQuery)
{
    SearchLinks();
    // Stalling only after the search means the search was answered normally and only the rank
    // query is held.
    m_services.StallFromNowOn();
    SendCommand(ID_LINKS_GET_RANK);
    ASSERT_TRUE(PumpUntil([this] { return m_services.Held() > 0; }));
    SendCommand(ID_LINKS_STOP);
    ASSERT_TRUE(PumpUntil([this] { return MessageShown(); }));
    // The cancel message arrives while the server still holds the query, so Stop did not wait for
    // it; Held equal to 1 shows no second query was sent.
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Update canceled!"});
    EXPECT_FALSE(m_services.Released());
    EXPECT_EQ(m_services.Held(), 1);
}

TEST_F(LinkJobs, NewDuringASearchAndLinkChecksBringsThemToRestFirst)
{
    SearchLinks();
    // Get All and a second search both start while stalling, and waiting for two holds ensures
    // each has a query in flight before New.
    m_services.StallFromNowOn();
    SendCommand(ID_LINKS_GET_ALL);
    SendCommand(ID_SEARCH_LINKS);
    ASSERT_TRUE(PumpUntil([this] { return m_services.Held() >= 2; }));
    EXPECT_EQ(RunningJobs(), 3);

    WebsiteDetails next;
    next.url = "http://next.example.test/";
    {
        // The domain dialog gets wxID_NONE so it stays open and is filled and confirmed later
        // through CallAfter; any other dialog, the save question, gets No.
        DialogAnswerer answers([next](wxDialog* dialog) {
            if (dynamic_cast<CDomainDlg*>(dialog)) {
                dialog->CallAfter([dialog, next] { FillDetailsAndPressOk(dialog, next); });
                return int(wxID_NONE);
            }
            return int(wxID_NO);   // the save question
        });
        SendCommand(wxID_NEW);
    }
    // As soon as New returns, every job, search window and worker is gone although the held
    // queries were never released, so New did not wait for the server.
    EXPECT_EQ(RunningJobs(), 0);
    EXPECT_EQ(CSearchWnd::GetLiveCount(), 0u);
    EXPECT_EQ(CLinkWorkers::Count(), 0);
    EXPECT_FALSE(m_services.Released());
    EXPECT_TRUE(g_appData.m_arrLinks.empty());
    EXPECT_EQ(LinkList()->GetItemCount(), 0);
    // Messages of the stopped jobs that were still queued touch nothing of the new project.
    PumpPending();
    EXPECT_EQ(LinkList()->GetItemCount(), 0);
}

TEST_F(LinkJobs, LinksReportIsWrittenAndOpened)
{
    SearchLinks();
    // The default report name starts with the site's host followed by a dash.
    EXPECT_EQ(CMainFrame::LinksReportFileName().rfind("www.shop.example.test-", 0), 0u);
    const std::string path = TestFolder() + "/links.html";
    Frame()->StartLinksReport(path);
    ASSERT_TRUE(PumpUntil([this] { return MessageShown() && !RecordedOpens().empty(); }));
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Check complete!"});
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{path});
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The report holds the site address followed by two spaces, and a link to gamma, one of the
    // found links.
    EXPECT_NE(text.str().find("http://www.shop.example.test/  "), std::string::npos);
    EXPECT_NE(text.str().find("<a href=\"http://gamma.links.invalid/\">"), std::string::npos);
}

// As the other reports: a file that cannot be written says so and opens nothing; a report that no
// application opens says where it was saved.
TEST_F(LinkJobs, LinksReportThatCannotBeWrittenOrOpenedSaysSo)
{
    SearchLinks();
    // One outcome, one message (the failure instead of "Check complete!"), and the status bar back.
    const auto ended = [this] {
        return MessageShown() && !Frame()->IsJobTimerRunning(TIMER_LINKS_REPORT);
    };
    Frame()->StartLinksReport(TestFolder() + "/no-such-folder/links.html");
    ASSERT_TRUE(PumpUntil(ended));
    PumpPending();
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Create file error!"});
    EXPECT_TRUE(RecordedOpens().empty());
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), "Ready");

    RecordedMessages().clear();
    const std::string path = TestFolder() + "/unopened-links.html";
    // A launcher that always fails stands for no application able to open the file; the previous
    // one is restored before the assertions so a failing check cannot leave it set.
    const ExternalLauncher previous = SetExternalLauncher([](ExternalKind, const std::string&) { return false; });
    Frame()->StartLinksReport(path);
    ASSERT_TRUE(PumpUntil(ended));
    PumpPending();
    SetExternalLauncher(previous);
    EXPECT_EQ(RecordedMessages(),
              std::vector<std::string>{"The report was saved as \"" + path + "\", but no application could open it."});
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), "Ready");
}

TEST_F(LinkJobs, PageRankUpdateOfTheSites)
{
    KeepTwentySites();

    EXPECT_TRUE(IsCommandEnabled(ID_PAGERANK_START));
    EXPECT_FALSE(IsCommandEnabled(ID_PAGERANK_STOP));
    SendCommand(ID_PAGERANK_START);
    // While the update runs, Start is disabled and Stop enabled; the end message turns them back.
    EXPECT_FALSE(IsCommandEnabled(ID_PAGERANK_START));
    EXPECT_TRUE(IsCommandEnabled(ID_PAGERANK_STOP));
    // Saves while the worker runs read every site's rank, as the list does.
    const wxString path = wxString::FromUTF8(TestFolder() + "/ranks.qmk");
    bool saved = true;
    ASSERT_TRUE(PumpUntil([&] {
        // The save is called first on every pump, so saves keep racing the worker even after one
        // fails, and && keeps any failure in saved.
        saved = Doc()->OnSaveDocument(path) && saved;
        return MessageShown();
    }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Page Rank update finished!"});
    EXPECT_TRUE(IsCommandEnabled(ID_PAGERANK_START));
    // One rank query per site, twenty in all, and each site ends with rank 4 both in the list and
    // in the array.
    EXPECT_EQ(m_services.RankRequests(), 20);
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        ASSERT_EQ(SiteList()->GetItemText(row, CQuillmarkView::COL_RANK), "4") << row;
    for (const SEARCHENGINE* site : g_appData.m_arrEngines)
        ASSERT_EQ(site->rank, 4) << site->szname;
}

// Ranks an update writes into the project are a change like any other: Save is enabled, closing the
// window asks, and "Yes" there keeps them for the next start. The sites' update and the links' alike.
TEST_F(LinkJobs, RanksOfAnUpdateAreSavedThroughTheExitQuestion)
{
    struct Case {
        const char* what;
        int command;
        const char* endMessage;
    };
    const Case cases[] = {
        {"sites", ID_PAGERANK_START, "Page Rank update finished!"},
        {"links", ID_LINKS_GET_RANK, "Update complete!"},
    };
    // A separate rank service answering 4 replaces the loopback rank route for both cases.
    RankService ranks;
    ranks.SetAnswer(RankService::Answer::Rank4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case quit the program, so each later case starts it again.
        if (!Frame())
            StartWithServices();
        const bool sites = c.command == ID_PAGERANK_START;
        std::vector<std::string> names;
        // Site ranks are set to 0 and names kept, so after restart sites are found by name rather
        // than position and a rank of 4 can only come from the saved update.
        if (sites) {
            KeepTwentySites();
            for (SEARCHENGINE* site : g_appData.m_arrEngines) {
                site->rank = 0;
                names.push_back(site->szname);
            }
        } else {
            SearchLinks();
            std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
            for (LINKINFO* link : g_appData.m_arrLinks)
                link->m_pagerank = 0;
        }
        // Saved before the update, so the modified flag checked afterwards comes from the ranks
        // alone.
        SaveProject(std::string("ranks-") + c.what + ".qmk");
        ASSERT_TRUE(SetPageRankEndpoint(ranks.Url()));

        SendCommand(c.command);
        ASSERT_TRUE(PumpUntil([this] { return MessageShown(); }));
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{c.endMessage});
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_TRUE(IsCommandEnabled(wxID_SAVE));
        std::vector<std::string> asked;
        // Yes at the single exit question saves; the next run, not a first run and with no dialog
        // allowed, must load the ranks without asking anything.
        ASSERT_TRUE(CloseMainWindow(wxID_YES, &asked));
        EXPECT_EQ(asked, std::vector<std::string>{GetMessageCaption()});

        BeginNewRun(false);
        DialogAnswerer none(nullptr);  // no dialog may open
        ASSERT_TRUE(StartProgram());
        EXPECT_FALSE(Doc()->IsModified());
        if (sites) {
            for (const std::string& name : names) {
                auto it = std::find_if(g_appData.m_arrEngines.begin(), g_appData.m_arrEngines.end(),
                                       [&](const SEARCHENGINE* site) { return site && name == site->szname; });
                ASSERT_NE(it, g_appData.m_arrEngines.end()) << name;
                EXPECT_EQ((*it)->rank, 4) << name;
            }
        } else {
            EXPECT_EQ(g_appData.m_arrLinks.size(), 3u);
            EXPECT_EQ(CountLinksRanked(4), 3);
        }
        ASSERT_TRUE(QuitProgram());
    }
}

// Cancel at the save question of a closing window is a choice to stay: the link check goes on to its
// end. No and Yes let the window close: the check stops at once, and Yes saves what it had found.
TEST_F(LinkJobs, CancelAtTheExitQuestionLeavesTheLinkCheckRunning)
{
    RankService ranks;
    // The rank service holds every answer, so the check stays on its first link while the window
    // is asked to close.
    ranks.SetAnswer(RankService::Answer::Stall);
    SearchLinks();
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        for (LINKINFO* link : g_appData.m_arrLinks)
            link->m_pagerank = 0;
    }
    ASSERT_TRUE(Doc()->IsModified());  // the links found
    ASSERT_TRUE(SetPageRankEndpoint(ranks.Url()));
    SendCommand(ID_LINKS_GET_RANK);
    ASSERT_TRUE(ranks.WaitForHeld(1));

    std::vector<std::string> asked;
    // Cancel keeps the window: CloseMainWindow reports false, the stop event stays unset and the
    // check is still the one running job.
    EXPECT_FALSE(CloseMainWindow(wxID_CANCEL, &asked));
    EXPECT_EQ(asked, std::vector<std::string>{GetMessageCaption()});
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(g_eventStop.IsSet());
    EXPECT_EQ(RunningJobs(), 1);

    // The held answer ends; the check goes on with the other two links.
    ranks.SetAnswer(RankService::Answer::Rank4);
    ranks.Release();
    ASSERT_TRUE(PumpUntil([this] { return MessageShown(); }));
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Update complete!"});
    EXPECT_EQ(ranks.Queries().size(), 3u);
    // All three links were queried, and two of them end with rank 4.
    EXPECT_EQ(CountLinksRanked(4), 2);
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), "Ready");
    ASSERT_TRUE(QuitProgram());

    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        StartWithServices();
        // Each answer gets its own project file, saved before the search, so the search's links
        // are unsaved when the window closes.
        SaveProject(answer == wxID_YES ? "closed-yes.qmk" : "closed-no.qmk");
        SearchLinks();  // the links found are a change to save
        ASSERT_TRUE(SetPageRankEndpoint(ranks.Url()));
        ranks.SetAnswer(RankService::Answer::Stall);
        // Holds from earlier rounds stay counted, so the wait is for one more hold than before
        // this round.
        const int held = ranks.Held();
        SendCommand(ID_LINKS_GET_RANK);
        ASSERT_TRUE(ranks.WaitForHeld(held + 1));

        ASSERT_TRUE(CloseMainWindow(answer, &asked));
        EXPECT_EQ(asked, std::vector<std::string>{GetMessageCaption()});
        // The window went with the check stopped, while the service still held its answer.
        EXPECT_EQ(RunningJobs(), 0);
        EXPECT_EQ(CLinkWorkers::Count(), 0);
        EXPECT_EQ(ranks.HeldToTheEnd(), 0);

        BeginNewRun(false);
        DialogAnswerer none(nullptr);
        ASSERT_TRUE(StartProgram());
        // Yes saved the three links found; No left the file as saved before the search, with none.
        EXPECT_EQ(g_appData.m_arrLinks.size(), answer == wxID_YES ? 3u : 0u);
        ASSERT_TRUE(QuitProgram());
        // Releasing at the end of each round frees the held query before the next round sets Stall
        // again.
        ranks.Release();
    }
}

TEST_F(LinkJobs, StopUpdateEndsTheRankUpdate)
{
    // Stalling from the start holds the first rank query of the update.
    m_services.StallFromNowOn();
    SendCommand(ID_PAGERANK_START);
    ASSERT_TRUE(PumpUntil([this] { return m_services.Held() > 0; }));
    SendCommand(ID_PAGERANK_STOP);
    ASSERT_TRUE(PumpUntil([this] { return MessageShown(); }));
    // Stop ends with the same message as a finished update; a single rank request shows no further
    // site was queried after Stop.
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Page Rank update finished!"});
    EXPECT_FALSE(m_services.Released());
    EXPECT_EQ(m_services.RankRequests(), 1);
}

}  // namespace
