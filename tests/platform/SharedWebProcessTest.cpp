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

#include <memory>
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
        m_server.Start();
        m_otherSite.Start("127.0.0.2");
        m_frame = new wxFrame(nullptr, wxID_ANY, "shared process test", wxDefaultPosition, wxSize(400, 300));
        // Each case starts without a kept view.
        CSharedWebProcess::Release();
    }

    void TearDown() override
    {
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

} // namespace
