// The auto-submit dispatcher over loopback sites.

#include "EngineTestSupport.h"
#include "RepeatedTextSupport.h"

#include "core/AutoSubmitDlg.h"
#include "core/IEView.h"
#include "core/MessageBox.h"
#include "core/quillmark/QuillmarkSite.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

// So long that the dialog's own timer never ticks during a test: the tests tick by hand.
constexpr int kNoTick = 3600 * 1000;

// Each test starts with the stop event clear and with a 600000 ms first timer period, so no site
// times out on its own; 100 ms is the stop poll that the cancel test relies on. Every read and
// write of m_messages holds m_mutex, and the sink that was in place before SetUp is put back in
// TearDown.
class AutoSubmitDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpWebsite();
        g_eventStop.Reset();
        CIEView::SetDefaultTimerPeriods(std::chrono::milliseconds(600000), 100ms);
        // SetMessageSink hands back the sink it replaces, so TearDown can restore it and leave
        // later tests unaffected.
        m_previousSink = SetMessageSink([this](const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(text);
        });
    }

    void TearDown() override
    {
        // The stop is set and the server released before waiting on the jobs. The stop is then
        // cleared again, because a test that leaves it set would stop the jobs of the next one.
        g_eventStop.Set();
        m_server.Release();
        EXPECT_TRUE(PumpUntil(AllJobsGone, 30s));
        g_eventStop.Reset();
        SetMessageSink(m_previousSink);
    }

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    // An id with no window gives "<missing>", so a failed lookup shows up as an unequal label
    // rather than a null dereference.
    static std::string Label(wxWindow& dialog, int id)
    {
        wxWindow* w = dialog.FindWindow(id);
        return w ? w->GetLabel().utf8_string() : std::string("<missing>");
    }

    FixtureServer m_server;
    // Records outlive the jobs: they go with the fixture, after TearDown has seen every job end.
    std::vector<SiteRecord> m_records;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    MessageSink m_previousSink;
};

// There are eleven gated form sites plus one HTTP GET site, which makes twelve. Sites 3 and 8
// answer with the not-found page, so the run should end with 10 succeeded and 2 failed.
TEST_F(AutoSubmitDlgTest, TwelveSitesAtMostFiveJobsOneStartPerTick)
{
    std::vector<SEARCHENGINE*> sites;
    for (int i = 0; i < 11; ++i) {
        // Two of the sites answer with an error page.
        const char* answer = (i == 3 || i == 8) ? "notfound" : "ok";
        m_records.push_back(MakeSite("Site" + std::to_string(i), m_server.Url(std::string("/gated?answer=") + answer), SUBMIT_ANYBUTTON));
        sites.push_back(m_records.back().get());
    }
    // The GET site submits through the %URL% template, and the server should count exactly one GET
    // for it at the end.
    m_records.push_back(MakeSite("Getter", "http://127.0.0.1/", SUBMIT_HTTPGET, m_server.Url("/get?u=%URL%")));
    sites.push_back(m_records.back().get());

    auto* dlg = new CAutoSubmitDlg(QuillmarkSites(sites), nullptr);
    dlg->SetTickPeriod(kNoTick);
    dlg->Show();
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_TOTAL), "12");
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_START), "START");

    // The frame counter is static, so the check at the end is relative. It should advance once per
    // tick, modulo 6: from frame 4 and 8 ticks, (4 + 8) % 6 = 0.
    const int animFrame = CAutoSubmitDlg::m_nAnimFrame;
    int ticks = 0;
    int maxJobs = 0;
    auto tick = [&] {
        // A tick may add at most one row, so comparing row counts across each tick proves one
        // start per tick. The running-job count is checked against the cap of five after every
        // tick.
        const int rowsBefore = dlg->GetList()->GetItemCount();
        dlg->Tick();
        ++ticks;
        EXPECT_LE(dlg->GetList()->GetItemCount(), rowsBefore + 1);
        maxJobs = std::max(maxJobs, RunningJobs());
        EXPECT_LE(RunningJobs(), 5);
    };

    dlg->OnBnClickedStart();
    EXPECT_FALSE(dlg->FindWindow(IDC_AUTOSUBMIT_START)->IsEnabled());
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_TIME), "00:00:00");
    // The pages are held back: five jobs start, then the ticks start nothing.
    for (int i = 0; i < 8; ++i)
        tick();
    EXPECT_EQ(dlg->GetList()->GetItemCount(), 5);
    EXPECT_EQ(RunningJobs(), 5);
    EXPECT_EQ(dlg->GetList()->GetItemText(0, 1).utf8_string(), "Connect to 127.0.0.1");
    // Only started sites carry the dialog's notify id. Site 5 has not started behind the five held
    // jobs, so its id is still 0.
    EXPECT_EQ(sites[0]->hnotify, dlg->GetNotifyId());
    EXPECT_EQ(sites[5]->hnotify, 0u);

    m_server.OpenGate();
    // Ticks are driven by hand until all 12 sites are processed. Between ticks the event loop runs
    // for 20 ms so the jobs can move on.
    ASSERT_TRUE(PumpUntil([&] {
        if (dlg->m_nProcessed < 12) {
            tick();
            PumpUntil([] { return false; }, 20ms);   // pacing only
        }
        return dlg->m_nProcessed == 12;
    }, 120s));
    EXPECT_EQ(maxJobs, 5);

    EXPECT_EQ(dlg->m_nSucceeded, 10);
    EXPECT_EQ(dlg->m_nFailed, 2);
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_PROCESSED), "12");
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_SUCCEEDED), "10");
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_FAILED), "2");
    EXPECT_TRUE(std::regex_match(Label(*dlg, IDC_AUTOSUBMIT_TIME), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_START), "OK");
    EXPECT_TRUE(dlg->FindWindow(IDC_AUTOSUBMIT_START)->IsEnabled());
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Submit finished, 10 sucessed, 2 error."});
    EXPECT_EQ(CAutoSubmitDlg::m_nAnimFrame, (animFrame + ticks) % 6);
    EXPECT_EQ(m_server.Gets(), 1);

    wxListCtrl* list = dlg->GetList();
    ASSERT_EQ(list->GetItemCount(), 12);
    for (int row = 0; row < 12; ++row) {
        // Each row's item data is the site pointer. Image 1 marks a Submit-OK state and image 2
        // any other end.
        auto* site = reinterpret_cast<SEARCHENGINE*>(list->GetItemData(row));
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        const bool ok = State(site) == "Submit-OK";
        EXPECT_EQ(item.GetImage(), ok ? 1 : 2) << Message(site);
        EXPECT_EQ(list->GetItemText(row, 0).utf8_string(), site->szname);
        EXPECT_EQ(list->GetItemText(row, 1).utf8_string(), Message(site));
    }
    EXPECT_EQ(Message(sites[3]), "Error 404:Object not found!");
    EXPECT_EQ(Message(sites[11]), "Submit-OK");

    // OK ends the dialog.
    dlg->OnBnClickedStart();
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dlg->IsShown());
    dlg->Destroy();
}

// Three ticks start three of the four jobs before OK closes the modal dialog. OK must not set the
// stop event, and the fourth site is never started, so it stays Un-Submit.
TEST_F(AutoSubmitDlgTest, IdokDuringARunLeavesTheJobsRunning)
{
    std::vector<SEARCHENGINE*> sites;
    for (int i = 0; i < 4; ++i) {
        m_records.push_back(MakeSite("Site" + std::to_string(i), m_server.Url("/gated?answer=ok"), SUBMIT_ANYBUTTON));
        sites.push_back(m_records.back().get());
    }
    int result = 0;
    {
        CAutoSubmitDlg dlg(QuillmarkSites(sites), nullptr);
        dlg.SetTickPeriod(kNoTick);
        // The modal loop runs the dialog as the program does; the steps run from inside it.
        dlg.CallAfter([&dlg] {
            dlg.OnBnClickedStart();
            for (int i = 0; i < 3; ++i)
                dlg.Tick();
            dlg.OnOK();
        });
        result = dlg.ShowModal();
        // This count is taken after ShowModal returns, so it shows the three jobs still running
        // once the dialog has closed.
        EXPECT_EQ(RunningJobs(), 3);
    }
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FALSE(g_eventStop.IsSet());

    // The jobs go on after the dialog is gone, write their records, and their reports are dropped.
    m_server.OpenGate();
    ASSERT_TRUE(PumpUntil(AllJobsGone, 60s));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(State(sites[i]), "Submit-OK");
        EXPECT_EQ(Message(sites[i]), "Submit-OK");
    }
    EXPECT_EQ(State(sites[3]), "Un-Submit");
    // The jobs end after the dialog is gone, so no finish message reaches the sink.
    EXPECT_TRUE(Messages().empty());
}

// Both sites load a page that never answers. Waiting until the server counts two hangs makes sure
// both hidden windows are mid-request when Cancel is pressed.
TEST_F(AutoSubmitDlgTest, CancelStopsTheHiddenWindows)
{
    std::vector<SEARCHENGINE*> sites;
    for (int i = 0; i < 2; ++i) {
        m_records.push_back(MakeSite("Site" + std::to_string(i), m_server.Url("/hang"), SUBMIT_ANYBUTTON));
        sites.push_back(m_records.back().get());
    }
    auto* dlg = new CAutoSubmitDlg(QuillmarkSites(sites), nullptr);
    dlg->SetTickPeriod(kNoTick);
    dlg->Show();
    dlg->OnBnClickedStart();
    dlg->Tick();
    dlg->Tick();
    ASSERT_TRUE(PumpUntil([&] { return m_server.Hangs() == 2; }));

    // Cancel sets the stop event, and the jobs close on their next stop poll. Neither site writes
    // a result, so both stay Un-Submit and no message is sent.
    dlg->OnBnClickedCancel();
    EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(g_eventStop.IsSet());
    dlg->Destroy();
    // Within the stop poll (100 ms here) the windows close; the limit is only a safety net.
    ASSERT_TRUE(PumpUntil(AllJobsGone, 30s));
    for (SEARCHENGINE* site : sites)
        EXPECT_EQ(State(site), "Un-Submit");
    EXPECT_TRUE(Messages().empty());
}

// Texts the pressed page showed already are no answer, though the site shows them again: a notice above
// the form, the tips of its fields, a login form; what the answer adds decides, in the text or the title.
TEST_F(AutoSubmitDlgTest, TextsThePressedPageShowedAreNoAnswer)
{
    // Every case's pressed page shares this address field. The answer page then repeats or adds
    // text, and the expected end says whether the added text decides.
    repeated_text::Server server("<p>Address <input type='text' name='url'></p>");
    const std::vector<repeated_text::Case> cases = {
        {"shortform", "Time out!"},
        {"captcha", "Time out!"},
        {"thanks", "Submit-OK"},
        {"login", "Submit-OK"},
        {"title", "Submit-OK"},
        {"titletip", "Time out!"},
    };
    std::vector<SEARCHENGINE*> sites;
    for (const auto& c : cases) {
        m_records.push_back(MakeSite(c.shape, server.Url(std::string("/form/") + c.shape), SUBMIT_ANYBUTTON));
        sites.push_back(m_records.back().get());
    }
    // The shared helper runs the dispatcher over all six sites. The helper then checks each site's
    // end against its case.
    CAutoSubmitDlg* dlg = repeated_text::RunDispatcher(QuillmarkSites(sites));
    repeated_text::ExpectEnds(*dlg, server, cases, sites);
    dlg->Destroy();
}

// With an empty list, Start finishes straight away. The button reads OK, no rows appear, and the
// finish message reports zero for both counts.
TEST_F(AutoSubmitDlgTest, AListWithNothingToSubmitFinishesAtOnce)
{
    std::vector<SEARCHENGINE*> sites;
    auto* dlg = new CAutoSubmitDlg(QuillmarkSites(sites), nullptr);
    dlg->SetTickPeriod(kNoTick);
    dlg->Show();
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_TOTAL), "0");
    dlg->OnBnClickedStart();
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_EQ(dlg->GetList()->GetItemCount(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Submit finished, 0 sucessed, 0 error."});
    EXPECT_EQ(Label(*dlg, IDC_AUTOSUBMIT_START), "OK");
    dlg->Destroy();
}

} // namespace
