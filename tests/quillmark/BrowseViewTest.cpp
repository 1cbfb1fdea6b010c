// The browser pane: tabs of browse-mode engine views, semi-automatic filling, new windows.

#include "tests/core/EngineTestSupport.h"

#include "core/IEView.h"
#include "quillmark/core/QuillmarkSite.h"
#include "platform/BrowserAdapter.h"
#include "platform/PageSnapshot.h"
#include "ui/BrowseView.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

// The main window as the pane sees it.
class StatusFrame : public wxFrame, public IPageStatusSink {
public:
    // The frame doubles as the pane's status sink, so the progress and status texts that the pane
    // passes up land in the two recording vectors instead of a status bar.
    StatusFrame() : wxFrame(nullptr, wxID_ANY, "Kestry", wxDefaultPosition, wxSize(900, 700))
    {
        // The pane is a child of the frame, so wx destroys it together with the frame in TearDown
        // and no delete is needed.
        pane = new CBrowseView(this);
    }
    // Reports are appended, never replaced, so a test can look back over the whole sequence, such
    // as the reset to zero at the start of each navigation.
    void SetPageProgress(int position, int maximum) override { progress.emplace_back(position, maximum); }
    void ShowStatusText(const std::string& text) override { statusTexts.push_back(text); }

    CBrowseView* pane = nullptr;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> statusTexts;
};

class BrowseViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpWebsite();
        // g_eventStop is shared global state that a test may leave set, so it is cleared before
        // the frame and any view exist.
        g_eventStop.Reset();
        m_frame = new StatusFrame;
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy on a top-level window is deferred by wx, so the fixture pumps events until no
        // top-level window is left, giving up after 10 seconds.
        m_frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, 10s);
    }

    StatusFrame* m_frame = nullptr;
    FixtureServer m_server;
    StatusRecorder m_recorder;
};

TEST_F(BrowseViewTest, TabsFollowTheirPagesAndClose)
{
    CBrowseView* pane = m_frame->pane;
    // With no tab open, the pane reports no selected view.
    EXPECT_EQ(pane->GetSelectedView(), nullptr);
    // OpenNewTab returns and selects the new view at once, but the page loads asynchronously, so
    // its URL is polled by pumping events.
    CIEView* first = pane->OpenNewTab(m_server.Url("/form/any"));
    ASSERT_NE(first, nullptr);
    // A tab opened this way is not in automatic mode.
    EXPECT_FALSE(first->m_bAuto);
    EXPECT_EQ(pane->GetTabCount(), 1);
    EXPECT_EQ(pane->GetSelectedView(), first);
    ASSERT_TRUE(PumpUntil([&] { return first->m_strCurrentURL == m_server.Url("/form/any"); }));

    CIEView* second = pane->OpenNewTab(m_server.Url("/answer/ok"));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitLoaded(second, m_server.Url("/answer/ok")));
    EXPECT_EQ(pane->GetTabCount(), 2);
    EXPECT_EQ(pane->GetSelectedView(), second);
    EXPECT_EQ(second->GetId(), 59648 + 1);

    // The page's links lead elsewhere: the caption follows the navigation.
    second->Navigate(m_server.Url("/answer/already"));
    ASSERT_TRUE(WaitLoaded(second, m_server.Url("/answer/already")));
    EXPECT_EQ(second->m_strCurrentURL, m_server.Url("/answer/already"));
    EXPECT_TRUE(second->CanGoBack());
    second->OnGoBack();
    // Going back changes the current URL only once the history navigation has finished, hence the
    // poll.
    ASSERT_TRUE(PumpUntil([&] { return second->m_strCurrentURL == m_server.Url("/answer/ok"); }));

    // Each navigation of the selected tab sets the bar back to 0.
    EXPECT_NE(std::find(m_frame->progress.begin(), m_frame->progress.end(), std::make_pair(0, 10000)), m_frame->progress.end());
    // Every report must keep its position within its maximum; the reset at each navigation shows
    // up as the pair (0, 10000).
    for (const auto& [position, maximum] : m_frame->progress)
        EXPECT_LE(position, maximum);

    // CloseTab takes an index: closing 0 moves the second view down to index 0, and an index
    // beyond the tab count returns false and closes nothing.
    EXPECT_TRUE(pane->CloseTab(0));
    EXPECT_EQ(pane->GetTabCount(), 1);
    EXPECT_EQ(pane->GetView(0), second);
    EXPECT_FALSE(pane->CloseTab(5));
}

TEST_F(BrowseViewTest, AttachedSiteIsFilledOnEveryPageAndNothingIsPressed)
{
    CBrowseView* pane = m_frame->pane;
    CIEView* view = pane->OpenNewTab(m_server.Url("/answer/quiet"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return view->m_strCurrentURL == m_server.Url("/answer/quiet"); }));

    // As the site list attaches a site to the selected tab.
    SiteRecord site = MakeSite("Semi", m_server.Url("/form/any"), SUBMIT_MANUAL);
    // The recorder is attached to the record before the site reaches the view, so every progress
    // text reported for it is captured.
    m_recorder.Attach(site.get());
    view->SetSite(MakeQuillmarkSite(site.get()), true);
    view->Navigate(m_server.Url("/form/any"));
    ASSERT_TRUE(WaitLoaded(view, m_server.Url("/form/any")));
    // Filling runs after the page has loaded, so field values are polled rather than read right
    // after WaitLoaded.
    ASSERT_TRUE(PumpUntil([&] { return FieldValue(view, "url") == "http://127.0.0.1/mysite/"; }));
    EXPECT_EQ(FieldValue(view, "email"), "owner@mysite.test");
    // The site is manual, so after filling, the view waits in the armed step instead of pressing
    // anything.
    EXPECT_EQ(view->m_nStep, STEP_ARMED);

    // A second page under the same site is filled again.
    view->Navigate(m_server.Url("/form/caption"));
    ASSERT_TRUE(WaitLoaded(view, m_server.Url("/form/caption")));
    ASSERT_TRUE(PumpUntil([&] { return FieldValue(view, "url") == "http://127.0.0.1/mysite/"; }));
    EXPECT_EQ(view->m_nStep, STEP_ARMED);
    // Across both fills there is one progress text, no end report and no answer from the fixture,
    // which shows that nothing was submitted.
    EXPECT_EQ(m_recorder.Progress(site.get()), std::vector<std::string>{"Post data."});
    EXPECT_EQ(m_recorder.TotalEnds(), 0);
    EXPECT_EQ(m_server.Answers("ok"), 0);

    // New and Open let go of the records first.
    pane->DetachAllSites();
    // Once the records are detached, the view holds none, and the next page keeps its fields
    // empty.
    EXPECT_EQ(view->GetSiteRecord(), nullptr);
    view->Navigate(m_server.Url("/form/any"));
    ASSERT_TRUE(WaitLoaded(view, m_server.Url("/form/any")));
    EXPECT_EQ(FieldValue(view, "url"), "");
}

TEST_F(BrowseViewTest, NewWindowOpensATabAndStatusTextsFollowTheRules)
{
    CBrowseView* pane = m_frame->pane;
    CIEView* view = pane->OpenNewTab(m_server.Url("/frame"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitLoaded(view, m_server.Url("/frame")));

    // The status texts as the browser reports them.
    auto& status = view->GetBrowser()->events.statusText;
    // The first text only sets the hover link and does not reach the frame; the URL is stored and
    // passed on; "Done" clears the hover link and is passed on as well.
    status("Shortcut to Help.lnk");
    EXPECT_EQ(view->m_strHoverLink, "Shortcut to Help.lnk");
    EXPECT_TRUE(m_frame->statusTexts.empty());
    status("http://127.0.0.1/x");
    EXPECT_EQ(view->m_strHoverLink, "http://127.0.0.1/x");
    status("Done");
    EXPECT_EQ(view->m_strHoverLink, "");
    EXPECT_EQ(m_frame->statusTexts, (std::vector<std::string>{"http://127.0.0.1/x", "Done"}));

    // A link with a target of its own opens in a new tab, which is selected.
    bool clicked = false;
    // The script adds a link with target _blank and clicks it; the browser's new-window request
    // becomes a second, selected tab, while the first tab stays on its page.
    view->GetBrowser()->RunScript(
        "const a = document.createElement('a'); a.href = '/answer/ok'; a.target = '_blank'; a.textContent = 'x';"
        "document.body.appendChild(a); a.click(); return '';",
        [&](bool, const std::string&) { clicked = true; });
    // The test waits on the tab count, not on the script's completion flag.
    ASSERT_TRUE(PumpUntil([&] { return pane->GetTabCount() == 2; }));
    CIEView* opened = pane->GetSelectedView();
    ASSERT_NE(opened, view);
    ASSERT_TRUE(PumpUntil([&] { return opened->m_strCurrentURL == m_server.Url("/answer/ok"); }));
    EXPECT_EQ(view->m_strCurrentURL, m_server.Url("/frame"));
}

} // namespace
