// The site list and the main window on the submission engine: sites opened in the browser pane for
// semi-automatic filling, automatic submission of selected sites end to end, and background work
// brought to rest before New, Open and exit release the project's records. Every site is a page of
// the loopback fixture.

#include "tests/quillmark/AppHarness.h"
#include "tests/core/EngineTestSupport.h"

#include "core/AutoSubmitDlg.h"
#include "core/IEView.h"
#include "platform/BrowserAdapter.h"
#include "platform/PageSnapshot.h"
#include "ui/BrowseView.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

// So long that the dispatcher's own timer never ticks: the test ticks by hand.
constexpr int kNoTick = 3600 * 1000;

class EngineWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        CIEView::SetDefaultTimerPeriods(std::chrono::milliseconds(600000), 100ms);
        ASSERT_TRUE(StartWithDefaultDetails());
        list = SiteList();
        PointAllSitesAtTheFixture();
        Doc()->Modify(false);
    }
    void TearDown() override
    {
        g_eventStop.Set();
        server.Release();
        EXPECT_TRUE(PumpUntil(AllJobsGone, 60s));
        if (Frame())
            QuitProgram();
        g_eventStop.Reset();
    }

    void PointAllSitesAtTheFixture()
    {
        for (size_t i = 0; i < g_appData.m_arrEngines.size(); ++i)
            CopyField(g_appData.m_arrEngines[i]->szurl, server.Url("/form/any?answer=ok&site=" + std::to_string(i)));
    }

    // Rows of sites that no per-site field map or answer word sets apart, with the wanted method test.
    std::vector<long> PlainRows(size_t count, bool automatic)
    {
        std::vector<long> rows;
        for (long row = 0; row < list->GetItemCount() && rows.size() < count; ++row) {
            const SEARCHENGINE* site = list->RowSite(row);
            const bool plain = !site->szfieldmap[0] && !site->szsuccess[0] && !site->szalready[0] && !site->sztrigger[0];
            if (plain && (automatic ? site->nmethod == SUBMIT_ANYBUTTON : site->nmethod == SUBMIT_MANUAL))
                rows.push_back(row);
        }
        return rows;
    }

    void SelectOnly(const std::vector<long>& rows)
    {
        for (long row : list->SelectedRows())
            list->SetRowSelected(row, false);
        for (long row : rows)
            list->SetRowSelected(row, true);
    }

    wxPoint CellCentre(long row, int col)
    {
        list->EnsureVisible(row);
        PumpPending();
        wxRect cell;
        list->GetSubItemRect(row, col, cell);
        return list->ItemPointToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    }

    CBrowseView* Pane() { return Frame()->GetBrowseView(); }

    FixtureServer server;
    CQuillmarkView* list = nullptr;
};

TEST_F(EngineWiring, ClicksAndStepsOpenSitesInTheBrowserPaneForFilling)
{
    const std::vector<long> rows = PlainRows(6, false);
    ASSERT_EQ(rows.size(), 6u);
    wxUIActionSimulator mouse;

    // A click with no tab opens the first one, filled from the website's details.
    mouse.MouseMove(CellCentre(rows[0], CQuillmarkView::COL_NAME));
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Pane()->GetTabCount() == 1; }, 10s));
    CIEView* tab = Pane()->GetSelectedView();
    EXPECT_EQ(tab->GetSiteRecord(), list->RowSite(rows[0]));
    ASSERT_TRUE(PumpUntil([&] { return FieldValue(tab, "url") == "http://www.shop.example.test/"; }));
    EXPECT_EQ(FieldValue(tab, "email"), "owner@shop.example.test");
    EXPECT_EQ(tab->m_nStep, STEP_ARMED);
    EXPECT_EQ(Frame()->GetActiveView(), list);  // the list keeps the commands

    // A click on another row reuses the selected tab.
    mouse.MouseMove(CellCentre(rows[1], CQuillmarkView::COL_COUNTRY));
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return tab->GetSiteRecord() == list->RowSite(rows[1]); }));
    EXPECT_EQ(Pane()->GetTabCount(), 1);
    EXPECT_TRUE(WaitLoaded(tab, list->RowSite(rows[1])->szurl)) << tab->GetBrowser()->GetCurrentUrl();

    // A double-click always opens a new tab.
    mouse.MouseMove(CellCentre(rows[2], CQuillmarkView::COL_NAME));
    mouse.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return Pane()->GetTabCount() == 2; }));
    CIEView* second = Pane()->GetSelectedView();
    EXPECT_NE(second, tab);
    EXPECT_EQ(second->GetSiteRecord(), list->RowSite(rows[2]));
    ASSERT_TRUE(PumpUntil([&] { return FieldValue(second, "url") == "http://www.shop.example.test/"; }));

    // Down selects the next row and shows it in the selected tab.
    SelectOnly({rows[3]});
    SendCommand(ID_DOWN);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{rows[3] + 1});
    EXPECT_EQ(second->GetSiteRecord(), list->RowSite(rows[3] + 1));
    EXPECT_EQ(Pane()->GetTabCount(), 2);

    // "Open in new window": one new tab per selected row, with the general rules only. The last site's
    // own field map would put the e-mail address into the "url" field.
    CopyField(list->RowSite(rows[5])->szfieldmap, "&url;EMAIL;");
    SelectOnly({rows[4], rows[5]});
    EXPECT_EQ(list->PrepareContextMenu(rows[5]), CQuillmarkView::MENU_SEMI);
    SelectOnly({rows[4], rows[5]});
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_IN_NEW_WINDOW);
    list->GetEventHandler()->ProcessEvent(open);
    ASSERT_EQ(Pane()->GetTabCount(), 4);
    EXPECT_EQ(Pane()->GetView(2)->GetSiteRecord(), list->RowSite(rows[4]));
    EXPECT_EQ(Pane()->GetView(3)->GetSiteRecord(), list->RowSite(rows[5]));
    EXPECT_EQ(Pane()->GetSelectedView(), Pane()->GetView(3));
    ASSERT_TRUE(PumpUntil([&] { return FieldValue(Pane()->GetView(3), "url") == "http://www.shop.example.test/"; }));

    // A double-click on the same site loads its field map.
    mouse.MouseMove(CellCentre(rows[5], CQuillmarkView::COL_NAME));
    mouse.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return Pane()->GetTabCount() == 5; }));
    EXPECT_TRUE(PumpUntil([&] { return FieldValue(Pane()->GetView(4), "url") == "owner@shop.example.test"; }));
}

// "Open in new window" chosen from the real context menu: the list stays the view that the list
// commands act on, as after a click.
TEST_F(EngineWiring, OpenInNewWindowFromTheContextMenuKeepsTheListActive)
{
    const std::vector<long> rows = PlainRows(1, false);
    ASSERT_EQ(rows.size(), 1u);
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, 10s));
    wxUIActionSimulator input;
    // The menu has the one entry of manual sites; the keyboard picks it once the menu is up.
    list->Bind(wxEVT_MENU_OPEN, [&input](wxMenuEvent& event) {
        event.Skip();
        if (event.IsPopup())
            wxTheApp->CallAfter([&input] {
                input.Char(WXK_DOWN);
                input.Char(WXK_RETURN);
            });
    });
    input.MouseMove(CellCentre(rows[0], CQuillmarkView::COL_NAME));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return Pane()->GetTabCount() == 1; }, 20s));
    CIEView* tab = Pane()->GetSelectedView();
    EXPECT_EQ(tab->GetSiteRecord(), list->RowSite(rows[0]));
    ASSERT_TRUE(PumpUntil([&] { return FieldValue(tab, "url") == "http://www.shop.example.test/"; }));

    EXPECT_EQ(Frame()->GetActiveView(), list);
    for (int id : std::initializer_list<int>{int(wxID_FIND), ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION, ID_UP, ID_DOWN})
        EXPECT_TRUE(IsCommandEnabled(id)) << id;
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), "Ready");
}

TEST_F(EngineWiring, BrowserButtonsActOnTheSelectedTab)
{
    for (int id : std::initializer_list<int>{ID_BROWSER_BACK, ID_BROWSER_FORWARD, ID_BROWSER_STOP, ID_BROWSER_REFRESH})
        EXPECT_FALSE(IsCommandEnabled(id));
    SEARCHENGINE* first = g_appData.m_arrEngines[0];
    SEARCHENGINE* second = g_appData.m_arrEngines[1];
    Frame()->OpenSiteInBrowser(first, false, true);
    CIEView* tab = Pane()->GetSelectedView();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(WaitLoaded(tab, first->szurl));
    EXPECT_TRUE(IsCommandEnabled(ID_BROWSER_STOP));
    EXPECT_TRUE(IsCommandEnabled(ID_BROWSER_REFRESH));
    Frame()->OpenSiteInBrowser(second, false, true);
    ASSERT_TRUE(WaitLoaded(tab, second->szurl));
    ASSERT_TRUE(IsCommandEnabled(ID_BROWSER_BACK));
    SendCommand(ID_BROWSER_BACK);
    EXPECT_TRUE(WaitLoaded(tab, first->szurl));
    EXPECT_TRUE(PumpUntil([] { return IsCommandEnabled(ID_BROWSER_FORWARD); }));
    SendCommand(ID_BROWSER_FORWARD);
    EXPECT_TRUE(WaitLoaded(tab, second->szurl));

    // Print preview belongs to the active view: the site list, or the browser pane's tab once a click
    // into the page makes the tab the active view.
    EXPECT_EQ(Frame()->GetActiveView(), list);
    EXPECT_TRUE(IsCommandEnabled(wxID_PREVIEW));
    EXPECT_TRUE(IsCommandEnabled(wxID_FIND));
    wxUIActionSimulator mouse;
    mouse.MouseMove(tab->GetScreenRect().GetPosition() + wxPoint(300, 400));
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->GetActiveView() == Pane(); }, 20s));
    EXPECT_TRUE(IsCommandEnabled(wxID_PREVIEW));
    EXPECT_FALSE(IsCommandEnabled(wxID_FIND));
    // A click into the list gives it the commands back.
    mouse.MouseMove(CellCentre(2, CQuillmarkView::COL_RANK));
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->GetActiveView() == list; }, 20s));
    EXPECT_TRUE(IsCommandEnabled(wxID_FIND));
}

TEST_F(EngineWiring, AutoSubmitOfTwelveSelectedSitesShowsTheirNewStates)
{
    const std::vector<long> rows = PlainRows(12, true);
    ASSERT_EQ(rows.size(), 12u);
    std::vector<SEARCHENGINE*> sites;
    for (size_t i = 0; i < rows.size(); ++i) {
        SEARCHENGINE* site = list->RowSite(rows[i]);
        const char* answer = (i == 4 || i == 9) ? "notfound" : "ok";
        CopyField(site->szurl, server.Url(std::string("/form/any?answer=") + answer));
        sites.push_back(site);
    }
    // One manual row in the selection is left out of the run.
    const long manual = PlainRows(1, false).front();
    std::vector<long> selection = rows;
    selection.push_back(manual);
    SelectOnly(selection);

    std::string total;
    int processed = -1;
    DialogAnswerer answers([&](wxDialog* dialog) {
        auto* dispatcher = dynamic_cast<CAutoSubmitDlg*>(dialog);
        if (!dispatcher) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return int(wxID_CANCEL);
        }
        dispatcher->SetTickPeriod(20);
        dispatcher->CallAfter([&, dispatcher] {
            total = dispatcher->FindWindow(IDC_AUTOSUBMIT_TOTAL)->GetLabel().utf8_string();
            dispatcher->OnBnClickedStart();
            PumpUntil([&] { return dispatcher->m_nProcessed == 12; }, 180s);
            processed = dispatcher->m_nProcessed;
            dispatcher->OnBnClickedStart();  // "OK" once the run has finished
        });
        return int(wxID_NONE);
    });
    SendCommand(ID_AUTO_SUBMIT_SELECTED);  // the context menu's "Auto Submit", through the active view

    EXPECT_EQ(total, "12");
    EXPECT_EQ(processed, 12);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Submit finished, 10 sucessed, 2 error."});
    EXPECT_TRUE(Doc()->IsModified());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string expected = (i == 4 || i == 9) ? "Submit-Error" : "Submit-OK";
        EXPECT_EQ(list->GetItemText(rows[i], CQuillmarkView::COL_STATE).utf8_string(), expected) << sites[i]->szname;
        EXPECT_EQ(State(sites[i]), expected);
    }
    EXPECT_EQ(list->GetItemText(manual, CQuillmarkView::COL_STATE), "");
    EXPECT_EQ(server.Answers("ok"), 10);
    EXPECT_EQ(server.Answers("notfound"), 2);
    EXPECT_TRUE(PumpUntil(AllJobsGone, 60s));
}

TEST_F(EngineWiring, AutoSubmitCommandsOfTheMainWindowTakeTheirSitesAndRefreshStates)
{
    // Ten automatic sites are already through; one state changed behind the list's back.
    int marked = 0;
    for (SEARCHENGINE* site : g_appData.m_arrEngines)
        if (site->nmethod != SUBMIT_MANUAL && marked < 10 && ++marked)
            CopyField(site->szstate, "Submit-OK");
    const long manual = PlainRows(1, false).front();
    CopyField(list->RowSite(manual)->szstate, "Submit-Error");

    std::vector<std::string> totals;
    DialogAnswerer answers([&](wxDialog* dialog) {
        auto* dispatcher = dynamic_cast<CAutoSubmitDlg*>(dialog);
        if (!dispatcher)
            return int(wxID_CANCEL);
        dispatcher->CallAfter([&, dispatcher] {
            totals.push_back(dispatcher->FindWindow(IDC_AUTOSUBMIT_TOTAL)->GetLabel().utf8_string());
            dispatcher->OnBnClickedCancel();
        });
        return int(wxID_NONE);
    });
    ASSERT_TRUE(IsCommandEnabled(ID_AUTO_SUBMIT_ALL));
    SendCommand(ID_AUTO_SUBMIT_ALL);
    EXPECT_EQ(list->GetItemText(manual, CQuillmarkView::COL_STATE), "Submit-Error");
    EXPECT_TRUE(Doc()->IsModified());
    SendCommand(ID_AUTO_SUBMIT_UNSUCCESSFUL);
    EXPECT_EQ(totals, (std::vector<std::string>{"171", "161"}));
    EXPECT_EQ(CMainFrame::SitesToSubmit(true).size(), 161u);

    // Every automatic site through: the dialog opens with no site.
    for (SEARCHENGINE* site : g_appData.m_arrEngines)
        CopyField(site->szstate, "Submit-OK");
    SendCommand(ID_AUTO_SUBMIT_UNSUCCESSFUL);
    EXPECT_EQ(totals.back(), "0");
}

// A run whose dispatcher ended with OK while its job still waits for a page, and a browser tab that
// fills a site: both hold records of the project.
class BackgroundWork : public EngineWiring {
protected:
    void StartHangingJobAndFillingTab()
    {
        job = list->RowSite(PlainRows(1, true).front());
        CopyField(job->szurl, server.Url("/hang"));
        std::vector<SEARCHENGINE*> sites{job};
        DialogAnswerer answers([&](wxDialog* dialog) {
            auto* dispatcher = dynamic_cast<CAutoSubmitDlg*>(dialog);
            if (!dispatcher)
                return int(wxID_CANCEL);
            dispatcher->SetTickPeriod(kNoTick);
            dispatcher->CallAfter([&, dispatcher] {
                dispatcher->OnBnClickedStart();
                dispatcher->Tick();
                PumpUntil([&] { return server.Hangs() == 1; });
                dispatcher->OnOK();  // the dialog goes, the job runs on
            });
            return int(wxID_NONE);
        });
        Frame()->RunAutoSubmitDialog(sites);
        ASSERT_EQ(RunningJobs(), 1);
        ASSERT_EQ(CSubmitWnd::GetLiveCount(), 1);

        filled = g_appData.m_arrEngines[0];
        Frame()->OpenSiteInBrowser(filled, true, true);
        tab = Pane()->GetSelectedView();
        ASSERT_NE(tab, nullptr);
        ASSERT_EQ(tab->GetSiteRecord(), filled);
        g_eventStop.Reset();
    }

    void ExpectEverythingLetGo()
    {
        EXPECT_EQ(RunningJobs(), 0);
        EXPECT_EQ(CSubmitWnd::GetLiveCount(), 0);
        EXPECT_EQ(tab->GetSiteRecord(), nullptr);
        EXPECT_TRUE(g_eventStop.IsSet());
    }

    SEARCHENGINE* job = nullptr;
    SEARCHENGINE* filled = nullptr;
    CIEView* tab = nullptr;
};

TEST_F(BackgroundWork, NewBringsItToRestOnlyOnceConfirmed)
{
    StartHangingJobAndFillingTab();
    {
        DialogAnswerer answers([](wxDialog* dialog) {
            return dynamic_cast<CDomainDlg*>(dialog) ? int(wxID_CANCEL) : int(wxID_NO);
        });
        SendCommand(wxID_NEW);
    }
    // Cancelled: nothing was released, so nothing had to let go.
    EXPECT_EQ(RunningJobs(), 1);
    EXPECT_EQ(tab->GetSiteRecord(), filled);
    EXPECT_FALSE(g_eventStop.IsSet());

    {
        DialogAnswerer answers([](wxDialog* dialog) {
            if (!dynamic_cast<CDomainDlg*>(dialog))
                return int(wxID_NO);
            dialog->CallAfter([dialog] { FillDetailsAndPressOk(dialog); });
            return int(wxID_NONE);
        });
        SendCommand(wxID_NEW);
    }
    ExpectEverythingLetGo();
    EXPECT_EQ(SiteList()->GetItemCount(), 339);
    EXPECT_EQ(SiteList()->RowSite(0), g_appData.m_arrEngines[0]);
}

TEST_F(BackgroundWork, OpenBringsItToRest)
{
    const std::string path = TestFolder() + "/rest.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(path)));
    StartHangingJobAndFillingTab();
    ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
    ExpectEverythingLetGo();
    EXPECT_EQ(SiteList()->GetItemCount(), 339);
}

TEST_F(BackgroundWork, ExitBringsItToRest)
{
    StartHangingJobAndFillingTab();
    ASSERT_TRUE(QuitProgram(wxID_NO));
    EXPECT_EQ(RunningJobs(), 0);
    EXPECT_EQ(CSubmitWnd::GetLiveCount(), 0);
}

}  // namespace
