// Hidden views in the one shared web process: what they share, what a process that ends takes with it,
// and the warm-up in idle time.

#include "platform/BrowserAdapter.h"
#include "platform/SharedWebProcess.h"

#include "tests/support/GuiTest.h"
#include "tests/support/LoopbackServer.h"

#include <wx/frame.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Kind = CBrowserAdapter::Kind;
using ProcessEnd = CBrowserAdapter::ProcessEnd;

class SharedWebProcessTest : public ::testing::Test {
protected:
    struct Browser {
        std::unique_ptr<CBrowserAdapter> adapter;
        int pages = 0;
        std::vector<ProcessEnd> ends;
    };

    void SetUp() override
    {
        for (LoopbackServer* server : {&m_server, &m_otherSite}) {
            server->Server().Get("/page", [](const httplib::Request& req, httplib::Response& res) {
                res.set_content("<html><body>Page " + req.get_param_value("n") + "</body></html>", "text/html");
            });
            server->Server().set_keep_alive_max_count(1);
        }
        // A page that leaves behind what a page can: its name, session storage, history entries, a title,
        // and a frame (the adapter's frame report).
        m_server.Server().Get("/state", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Site one</title></head><body>State"
                            "<iframe src='/page?n=frame'></iframe><script>"
                            "window.name = 'site one'; sessionStorage.setItem('left', 'site one');"
                            "history.pushState({}, '', '/pushed'); history.pushState({}, '', '/pushed2');"
                            "</script></body></html>",
                            "text/html");
        });
        // A page that answers only once the test lets it.
        m_server.Server().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_slowMutex);
            ++m_slowHits;
            m_slowRelease.wait(lock, [this] { return m_slowReleased; });
            res.set_content("<html><body>Slow</body></html>", "text/html");
            ++m_slowAnswered;
        });
        m_server.Start();
        m_otherSite.Start("127.0.0.2");
        m_frame = new wxFrame(nullptr, wxID_ANY, "shared process test", wxDefaultPosition, wxSize(400, 300));
        // Each case starts without a kept view.
        CSharedWebProcess::Release();
    }

    void TearDown() override
    {
        ReleaseSlow();
        m_browsers.clear();
        m_frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
        m_server.Stop();
        m_otherSite.Stop();
    }

    // A browser of the kind that has loaded a page of the site.
    Browser& Make(Kind kind, LoopbackServer& site)
    {
        m_browsers.push_back(std::make_unique<Browser>());
        Browser& b = *m_browsers.back();
        b.adapter = std::make_unique<CBrowserAdapter>(m_frame, kind);
        EXPECT_TRUE(b.adapter->IsOk());
        b.adapter->events.documentComplete = [&b](const std::string&, bool top) { b.pages += top; };
        b.adapter->events.processEnded = [&b](ProcessEnd reason) { b.ends.push_back(reason); };
        Load(b, site);
        return b;
    }
    Browser& Make(Kind kind) { return Make(kind, m_server); }

    void Load(Browser& b, LoopbackServer& site)
    {
        const int before = b.pages;
        b.adapter->Navigate(site.Url("/page?n=" + std::to_string(before)));
        EXPECT_TRUE(PumpUntil([&] { return b.pages > before; }));
    }

    static std::string Script(Browser& b, const std::string& body)
    {
        bool finished = false;
        std::string result;
        b.adapter->RunScript(body, [&](bool ok, const std::string& r) {
            finished = true;
            result = ok ? r : "failed: " + r;
        });
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        return result;
    }

    void ReleaseSlow()
    {
        {
            std::lock_guard<std::mutex> lock(m_slowMutex);
            m_slowReleased = true;
        }
        m_slowRelease.notify_all();
    }

    // Lets the adapter of a browser go; its view goes back to the shared process.
    void Drop(Browser& b)
    {
        for (auto& owned : m_browsers)
            if (owned.get() == &b)
                owned->adapter.reset();
    }

    std::mutex m_slowMutex;
    std::condition_variable m_slowRelease;
    bool m_slowReleased = false;
    std::atomic<int> m_slowHits{0};
    std::atomic<int> m_slowAnswered{0};
    LoopbackServer m_server;
    LoopbackServer m_otherSite;   // another site: another loopback address
    wxFrame* m_frame = nullptr;
    std::vector<std::unique_ptr<Browser>> m_browsers;
};

TEST_F(SharedWebProcessTest, HiddenViewsShareOneProcessThatIsReplacedOnceItEnds)
{
    // Pages of two sites, and a page that went on to another site.
    Browser& first = Make(Kind::Hidden);
    Browser& second = Make(Kind::Hidden, m_otherSite);
    Load(first, m_otherSite);
    Browser& shown = Make(Kind::Shown);
    EXPECT_TRUE(CSharedWebProcess::IsWarm());
    // Hidden views composite nothing.
    for (Browser* b : {&first, &second})
        EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(b->adapter->GetNativeView())),
                  WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // Ending the first one's process ends the second one's page too: it is the same process.
    webkit_web_view_terminate_web_process(first.adapter->GetNativeView());
    ASSERT_TRUE(PumpUntil([&] { return !first.ends.empty() && !second.ends.empty(); }));
    EXPECT_EQ(first.ends, std::vector<ProcessEnd>{ProcessEnd::Ended});
    EXPECT_EQ(second.ends, std::vector<ProcessEnd>{ProcessEnd::Ended});
    EXPECT_FALSE(CSharedWebProcess::IsWarm());
    // A shown view has a process of its own.
    EXPECT_EQ(Script(shown, "return 'shown';"), "shown");
    EXPECT_TRUE(shown.ends.empty());

    // The next hidden views get a new process, which they share again.
    Browser& third = Make(Kind::Hidden);
    Browser& fourth = Make(Kind::Hidden);
    EXPECT_TRUE(CSharedWebProcess::IsWarm());
    EXPECT_EQ(Script(third, "return document.body.innerText;"), "Page 0");
    webkit_web_view_terminate_web_process(fourth.adapter->GetNativeView());
    ASSERT_TRUE(PumpUntil([&] { return !third.ends.empty() && !fourth.ends.empty(); }));
    EXPECT_EQ(first.ends.size(), 1u);
    EXPECT_TRUE(shown.ends.empty());
}

TEST_F(SharedWebProcessTest, WarmsUpInIdleTimeOnceTheWindowHasBeenDrawn)
{
    CSharedWebProcess::WarmUpWhenIdle(m_frame);
    PumpPending();
    // The window is not on the screen yet.
    EXPECT_FALSE(CSharedWebProcess::IsWarm());
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::IsWarm(); }));
    // A hidden view made now works in the warm process.
    Browser& hidden = Make(Kind::Hidden);
    EXPECT_EQ(Script(hidden, "return document.body.innerText;"), "Page 0");
}

TEST_F(SharedWebProcessTest, AHiddenViewAskedForDuringTheIdleWarmUpSharesTheProcessOfLaterOnes)
{
    // The idle warm-up goes in steps; a view asked for after any number of them finishes it at once,
    // and the steps left over make no second process.
    for (int passes : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(passes);
        m_browsers.clear();
        CSharedWebProcess::Release();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "warm-up", wxDefaultPosition, wxSize(200, 100));
        CSharedWebProcess::WarmUpWhenIdle(frame);
        bool drawn = false;
        g_signal_connect_after(frame->GetHandle(), "draw",
                               G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) -> gboolean {
                                   *static_cast<bool*>(flag) = true;
                                   return FALSE;
                               }),
                               &drawn);
        frame->Show();
        ASSERT_TRUE(PumpUntil([&] { return drawn; }));
        for (int i = 0; i < passes; ++i)
            g_main_context_iteration(nullptr, FALSE);
        Browser& early = Make(Kind::Hidden);
        EXPECT_TRUE(CSharedWebProcess::IsWarm());
        PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        Browser& later = Make(Kind::Hidden);
        webkit_web_view_terminate_web_process(early.adapter->GetNativeView());
        ASSERT_TRUE(PumpUntil([&] { return !early.ends.empty() && !later.ends.empty(); }));
        frame->Destroy();
        PumpPending();
    }
}

TEST_F(SharedWebProcessTest, AKeptViewCarriesNothingOfItsLastPageToTheNext)
{
    // The first page leaves its state behind, its owner changes the view as a browser may, and a load
    // is under way when the owner lets go.
    Browser& first = Make(Kind::Hidden);
    first.adapter->Navigate(m_server.Url("/state"));
    ASSERT_TRUE(PumpUntil([&] { return first.pages == 2; }));
    EXPECT_EQ(Script(first, "return window.name + '|' + sessionStorage.getItem('left') + '|' + history.length;"),
              "site one|site one|4");
    WebKitWebView* view = first.adapter->GetNativeView();
    webkit_web_view_set_zoom_level(view, 2.0);
    webkit_settings_set_enable_javascript(webkit_web_view_get_settings(view), FALSE);
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new("document.documentElement.setAttribute('data-left', 'site one');",
                                                      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    first.adapter->Navigate(m_server.Url("/slow"));
    ASSERT_TRUE(PumpUntil([&] { return m_slowHits == 1; }));
    Drop(first);
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::ReadyViewCount() == 1; }));

    // The next hidden page gets the same view, cleared.
    Browser& second = Make(Kind::Hidden);
    ASSERT_EQ(second.adapter->GetNativeView(), view);
    EXPECT_EQ(CSharedWebProcess::KeptViewCount(), 0u);
    std::vector<std::string> urls;
    second.adapter->events.documentComplete = [&](const std::string& url, bool top) {
        urls.push_back(url);
        second.pages += top;
    };
    // The load that was under way answers now; the next page with a frame loads after it.
    ReleaseSlow();
    ASSERT_TRUE(PumpUntil([&] { return m_slowAnswered == 1; }));
    second.adapter->Navigate(m_server.Url("/state"));
    ASSERT_TRUE(PumpUntil([&] { return second.pages == 2; }));
    // One report of each document of its own: its frame once, and nothing of the first one's load.
    const std::vector<std::string> expected{m_server.Url("/page?n=frame"), m_server.Url("/pushed2")};
    EXPECT_EQ(urls, expected);
    EXPECT_EQ(second.adapter->GetCurrentUrl(), m_server.Url("/pushed2"));
    EXPECT_EQ(Script(second, "return String(document.documentElement.getAttribute('data-left'));"), "null");
    EXPECT_EQ(webkit_web_view_get_zoom_level(view), 1.0);
    EXPECT_TRUE(webkit_settings_get_enable_javascript(webkit_web_view_get_settings(view)));
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)),
              WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    EXPECT_TRUE(second.ends.empty());
}

TEST_F(SharedWebProcessTest, AKeptViewStartsWithNoNameStorageOrHistory)
{
    Browser& first = Make(Kind::Hidden);
    first.adapter->Navigate(m_server.Url("/state"));
    ASSERT_TRUE(PumpUntil([&] { return first.pages == 2; }));
    WebKitWebView* view = first.adapter->GetNativeView();
    Drop(first);
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::ReadyViewCount() == 1; }));

    Browser& second = Make(Kind::Hidden);
    ASSERT_EQ(second.adapter->GetNativeView(), view);
    // A page of the same origin finds nothing of the first one's, and no way back to it: only the blank
    // page stands before it.
    EXPECT_EQ(Script(second, "return JSON.stringify([window.name, sessionStorage.getItem('left'), history.length]);"),
              "[\"\",null,2]");
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view);
    GList* backList = webkit_back_forward_list_get_back_list(history);
    EXPECT_EQ(g_list_length(backList), 1u);
    g_list_free(backList);
    WebKitBackForwardListItem* back = webkit_back_forward_list_get_back_item(history);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(webkit_back_forward_list_item_get_uri(back), "about:blank");
    EXPECT_FALSE(webkit_web_view_can_go_forward(view));
}

TEST_F(SharedWebProcessTest, AViewWhosePagesWentToTwoOriginsIsClosedNotKept)
{
    Browser& first = Make(Kind::Hidden);
    Load(first, m_otherSite);
    WebKitWebView* view = first.adapter->GetNativeView();
    Drop(first);
    PumpPending();
    EXPECT_EQ(CSharedWebProcess::KeptViewCount(), 0u);
    Browser& second = Make(Kind::Hidden);
    EXPECT_NE(second.adapter->GetNativeView(), view);
    EXPECT_EQ(Script(second, "return document.body.innerText;"), "Page 0");
}

TEST_F(SharedWebProcessTest, AKeptViewWhoseProcessEndsIsNotHandedOut)
{
    Browser& running = Make(Kind::Hidden);
    Browser& finished = Make(Kind::Hidden);
    WebKitWebView* kept = finished.adapter->GetNativeView();
    Drop(finished);
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::ReadyViewCount() == 1; }));

    // The shared process ends while the view is kept: the running page reports it, the kept view goes.
    webkit_web_view_terminate_web_process(running.adapter->GetNativeView());
    ASSERT_TRUE(PumpUntil([&] { return !running.ends.empty(); }));
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::KeptViewCount() == 0; }));

    // The next hidden page gets a new view in a new process, which works.
    Browser& next = Make(Kind::Hidden);
    EXPECT_NE(next.adapter->GetNativeView(), kept);
    EXPECT_TRUE(CSharedWebProcess::IsWarm());
    EXPECT_EQ(Script(next, "return document.body.innerText;"), "Page 0");
    EXPECT_TRUE(next.ends.empty());

    // A view handed back after its process ended is not kept either.
    Browser& other = Make(Kind::Hidden);
    webkit_web_view_terminate_web_process(other.adapter->GetNativeView());
    ASSERT_TRUE(PumpUntil([&] { return !other.ends.empty() && !next.ends.empty(); }));
    Drop(other);
    Drop(next);
    PumpPending();
    EXPECT_EQ(CSharedWebProcess::KeptViewCount(), 0u);
}

} // namespace
