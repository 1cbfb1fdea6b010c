// The main window: menus and keys, toolbar, status bar, command routing and the job timers.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "platform/ExternalOpen.h"
#include "platform/ManualResetEvent.h"
#include "tests/support/FileDialogProbe.h"
#include "tests/support/MainFrameChecks.h"
#include "quillmark/ui/AboutDlg.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/DomainDlg.h"
#include "ui/InternetOptionDlg.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/PPCView.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"
#include "ui/TabWidths.h"
#include "ui/BrowseView.h"

#include <wx/accel.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <map>

namespace {

// Each test starts a new run, starts up with the default project details and begins from an
// unmodified document; TearDown quits the program only while a main frame still exists.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside SetUp makes gtest skip the test body, so no test runs against a
        // program whose start-up failed.
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
        // Clearing the modified flag means any later change to the document comes from the test
        // itself.
        Doc()->Modify(false);
    }
    void TearDown() override
    {
        // Frame() can be null when start-up failed or the program has already quit, and
        // QuitProgram is called only when it is not.
        if (Frame())
            QuitProgram();
    }
};

// The menu labels show shortcut text after a tab. The next test checks separately which of those
// shortcuts are bound in the accelerator table.
TEST_F(MainWindow, MenusHoldEveryItemWithItsTextAndShowShortcutsThatDoNotBindKeys)
{
    const int sep = wxID_SEPARATOR;
    // Each entry names a command id, the title of the menu that holds it, and its full label with
    // any shortcut after the tab. New and Find Next both show Ctrl+N, and Invert Selection shows
    // Ctrl+I.
    const std::vector<MenuEntryCase> entries = {
        {wxID_NEW, "&Project", "&New\tCtrl+N"},
        {ID_EDIT_WEBSITE_INFO, "&Project", "&Edit website info\tCtrl+E"},
        {wxID_OPEN, "&Project", "&Open...\tCtrl+O"},
        {wxID_SAVE, "&Project", "&Save\tCtrl+S"},
        {wxID_SAVEAS, "&Project", "Save &As..."},
        {sep, "&Project", "-"},
        {wxID_PRINT, "&Project", "&Print...\tCtrl+P"},
        {wxID_PREVIEW, "&Project", "Print Pre&view"},
        {wxID_PRINT_SETUP, "&Project", "P&rint Setup..."},
        {sep, "&Project", "-"},
        {ID_RECENT_FILE_NONE, "&Project", "Recent File"},
        {sep, "&Project", "-"},
        {wxID_EXIT, "&Project", "E&xit"},
        {wxID_CUT, "&Edit", "Cu&t\tCtrl+X"},
        {wxID_COPY, "&Edit", "&Copy\tCtrl+C"},
        {wxID_PASTE, "&Edit", "&Paste\tCtrl+V"},
        {sep, "&Edit", "-"},
        {wxID_FIND, "&Edit", "&Find\tCtrl+F"},
        {ID_EDIT_FINDNEXT, "&Edit", "Find &Next\tCtrl+N"},
        {sep, "&Edit", "-"},
        {ID_EDIT_SELECTALL, "&Edit", "Select &All\tCtrl+A"},
        {ID_EDIT_INVERTSELECTION, "&Edit", "&Invert Selection\tCtrl+I"},
        {sep, "&Edit", "-"},
        {ID_UP, "&Edit", "Up"},
        {ID_DOWN, "&Edit", "Down"},
        {ID_AUTO_SUBMIT_ALL, "Search Engine Submit", "Auto Submit To All Sites"},
        {ID_AUTO_SUBMIT_UNSUCCESSFUL, "Search Engine Submit", "Auto Submit To Unsuccessful Sites"},
        {sep, "Search Engine Submit", "-"},
        {ID_CREATE_SUBMIT_REPORT, "Search Engine Submit", "Create Submit Report"},
        {ID_PAGERANK_START, "Page Rank", "Start Update"},
        {ID_PAGERANK_STOP, "Page Rank", "Stop Update"},
        {sep, "Search Engine Submit", "-"},
        {ID_INTERNET_OPTION, "Search Engine Submit", "Internet Option"},
        {ID_SEARCH_LINKS, "Link Popularity", "Search Links To My Website"},
        {ID_LINKS_REPORT, "Link Popularity", "Create Links Report"},
        {ID_LINKS_GET_ALL, "Update My Link Info", "Get All"},
        {ID_LINKS_GET_RANK, "Update My Link Info", "Get Page Rank"},
        {ID_LINKS_GET_IP, "Update My Link Info", "Get IP Address"},
        {ID_LINKS_GET_EMAIL, "Update My Link Info", "Get Email Address"},
        {ID_LINKS_STOP, "Link Popularity", "Stop"},
        {sep, "Link Popularity", "-"},
        {ID_IMPORT_LINKS, "Link Popularity", "Import Links From File"},
        {ID_OUTPUT_LINKS, "Link Popularity", "Output Links  To File"},
        {ID_VIEW_TOOLBAR, "&View", "&Toolbar"},
        {ID_VIEW_STATUS_BAR, "&View", "&Status Bar"},
        {ID_VIEW_ITEM_SITES, "Item", "Search Engine Submit"},
        {ID_VIEW_ITEM_PPC, "Item", "PPC Manage"},
        {ID_VIEW_ITEM_LINKS, "Item", "Link To My Website"},
        {ID_ROI_CALCULATOR, "Tool", "ROI Calculator"},
        {wxID_ABOUT, "&Help", "&About Kestry..."},
    };
    // The list gives the seven top-level titles in bar order. CMainFrame::MenuText is passed
    // together with the expected entries.
    ExpectMenuBar(Frame()->GetMenuBar(),
                  {"&Project", "&Edit", "Search Engine Submit", "Link Popularity", "&View", "Tool", "&Help"}, entries,
                  CMainFrame::MenuText);
}

// Builds a bare key-down event with only the key code and Control set, which is enough for
// wxAcceleratorTable::GetCommand to look it up.
wxKeyEvent CtrlKey(int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(true);
    return event;
}

// The accelerator table is tested in two ways: by lookups for every Ctrl+letter and for F6, and by
// a real key press that goes through focus handling.
TEST_F(MainWindow, OnlyTheListedCommandsActOnAKey)
{
    // The test stops here if the frame has no valid accelerator table, because every lookup below
    // would be meaningless.
    const wxAcceleratorTable* table = Frame()->GetAcceleratorTable();
    ASSERT_TRUE(table && table->IsOk());
    const std::map<int, int> acting = {
        {'N', wxID_NEW},  {'O', wxID_OPEN}, {'S', wxID_SAVE},  {'P', wxID_PRINT},         {'F', wxID_FIND},
        {'X', wxID_CUT},  {'C', wxID_COPY}, {'V', wxID_PASTE}, {'A', ID_EDIT_SELECTALL}, {'E', ID_EDIT_WEBSITE_INFO},
    };
    for (int key = 'A'; key <= 'Z'; ++key) {
        const auto it = acting.find(key);
        // The letter is streamed into the failure message, so a failing expectation names the key.
        EXPECT_EQ(table->GetCommand(CtrlKey(key)), it != acting.end() ? it->second : -1) << char(key);
    }
    // No key moves between the panes.
    for (bool shift : {false, true}) {
        // F6, with and without Shift, must not be bound to any command.
        wxKeyEvent f6(wxEVT_KEY_DOWN);
        f6.m_keyCode = WXK_F6;
        f6.SetShiftDown(shift);
        EXPECT_EQ(table->GetCommand(f6), -1) << shift;
    }

    // A real Ctrl+N reaches New (whose details dialog is cancelled), not Find Next.
    SiteList()->SetFocus();
    // Pending events are processed so the focus change has taken effect before the simulated key
    // is sent.
    PumpPending();
    int detailsDialogs = 0;
    // Every dialog is answered with Cancel. Only project-details dialogs (CDomainDlg), which New
    // opens, are counted.
    DialogAnswerer answers([&](wxDialog* dialog) {
        detailsDialogs += dynamic_cast<CDomainDlg*>(dialog) != nullptr;
        return int(wxID_CANCEL);
    });
    // wxUIActionSimulator sends the key through the platform, so it passes through focus and
    // accelerator handling, unlike the table lookups above.
    wxUIActionSimulator keys;
    keys.Char('n', wxMOD_CONTROL);
    // Events are pumped for up to ten seconds until the details dialog has appeared.
    PumpUntil([&] { return detailsDialogs > 0; }, std::chrono::seconds(10));
    EXPECT_EQ(detailsDialogs, 1);
    // No find dialog on the site list shows that the key did not take the Find Next route.
    EXPECT_EQ(SiteList()->GetFindDialog(), nullptr);
}

TEST_F(MainWindow, ToolbarHoldsSixteenEntriesAndThePageProgressBar)
{
    wxToolBar* bar = Frame()->GetToolBar();
    ASSERT_NE(bar, nullptr);
    // The sixteen positions are nine buttons (0–8), a separator (9), four browser buttons (10–13)
    // and the page gauge at 15.
    ASSERT_EQ(bar->GetToolsCount(), 16u);
    // These are the expected id and label for positions 0 to 8, in order.
    const std::vector<std::pair<int, std::string>> buttons = {
        {wxID_NEW, "New"},       {wxID_OPEN, "Open"},        {wxID_SAVE, "Save"},
        {ID_CREATE_SUBMIT_REPORT, "Report"}, {ID_AUTO_SUBMIT_ALL, "Submit"}, {wxID_PRINT, "Print"},
        {wxID_ABOUT, "About"},   {ID_UP, "UP"},              {ID_DOWN, "DOWN"},
    };
    for (size_t i = 0; i < buttons.size(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        EXPECT_EQ(tool->GetId(), buttons[i].first);
        EXPECT_EQ(tool->GetLabel().utf8_string(), buttons[i].second);
    }
    EXPECT_TRUE(bar->GetToolByPos(9)->IsSeparator());
    // The browser buttons' labels are compared exactly as the toolbar shows them.
    const std::vector<std::pair<int, std::string>> browser = {
        {ID_BROWSER_BACK, "Back"}, {ID_BROWSER_FORWARD, "Forwad"}, {ID_BROWSER_STOP, "STOP"}, {ID_BROWSER_REFRESH, "REFRESH"}};
    for (size_t i = 0; i < browser.size(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(10 + i));
        EXPECT_EQ(tool->GetId(), browser[i].first);
        EXPECT_EQ(tool->GetLabel().utf8_string(), browser[i].second);
    }
    // The last position holds a control rather than a button, and that control must be the frame's
    // page progress gauge.
    const wxToolBarToolBase* progress = bar->GetToolByPos(15);
    ASSERT_TRUE(progress->IsControl());
    EXPECT_EQ(progress->GetControl(), Frame()->GetPageProgress());
    EXPECT_EQ(Frame()->GetPageProgress()->GetId(), ID_PAGE_PROGRESS);
    EXPECT_EQ(Frame()->GetPageProgress()->GetRange(), 100);
    EXPECT_EQ(Frame()->GetPageProgress()->GetValue(), 0);

    // SetPageProgress(40, 200) leaves value 40 on a range of 200, so the second argument becomes
    // the gauge's range.
    Frame()->SetPageProgress(40, 200);
    EXPECT_EQ(Frame()->GetPageProgress()->GetRange(), 200);
    EXPECT_EQ(Frame()->GetPageProgress()->GetValue(), 40);

    // Without a browser tab the browser buttons are disabled.
    for (const auto& [id, caption] : browser)
        EXPECT_FALSE(IsCommandEnabled(id)) << caption;
}

TEST_F(MainWindow, StatusBarHasThreePanesAndTheJobProgressBar)
{
    wxStatusBar* bar = Frame()->GetStatusBar();
    // The three fields are: field 0 for messages, field 1 about 250 pixels wide and field 2 about
    // 150 pixels wide. A difference of up to 4 pixels is accepted.
    ASSERT_EQ(bar->GetFieldsCount(), 3);
    EXPECT_EQ(bar->GetStatusText(0), "Ready");
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(1, field));
    EXPECT_NEAR(field.width, 250, 4);
    ASSERT_TRUE(bar->GetFieldRect(2, field));
    EXPECT_NEAR(field.width, 150, 4);
    // After the second GetFieldRect, `field` holds field 2, so the job gauge is a child of the
    // status bar whose top-left corner lies in field 2.
    EXPECT_EQ(Frame()->GetJobProgress()->GetParent(), bar);
    EXPECT_TRUE(field.Contains(Frame()->GetJobProgress()->GetRect().GetTopLeft()));
    // ShowStatusText writes into field 0, where "Ready" stood.
    Frame()->ShowStatusText("Loading page");
    EXPECT_EQ(bar->GetStatusText(0), "Loading page");

    // The View menu shows and hides both bars.
    EXPECT_TRUE(bar->IsShown());
    // Each View command toggles its bar, so sending it twice restores the shown state.
    SendCommand(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(bar->IsShown());
    SendCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(bar->IsShown());
    SendCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Frame()->GetToolBar()->IsShown());
    SendCommand(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(Frame()->GetToolBar()->IsShown());
}

TEST_F(MainWindow, CommandsReachTheActiveViewAndUnbuiltOnesStayDisabled)
{
    // Parts of the program still to come: in the menu, disabled.
    for (int id : std::initializer_list<int>{int(wxID_PASTE), ID_PAGERANK_STOP, ID_RECENT_FILE_NONE})
        EXPECT_FALSE(IsCommandEnabled(id)) << id;
    // These commands stay enabled no matter which view is active.
    for (int id : std::initializer_list<int>{int(wxID_NEW), int(wxID_OPEN), ID_EDIT_WEBSITE_INFO, ID_INTERNET_OPTION, ID_LINKS_STOP,
                   int(wxID_ABOUT), int(wxID_EXIT), ID_ROI_CALCULATOR, ID_IMPORT_LINKS, ID_OUTPUT_LINKS,
                   ID_PAGERANK_START, ID_SEARCH_LINKS, ID_LINKS_REPORT,
                   ID_LINKS_GET_ALL, ID_LINKS_GET_RANK, ID_LINKS_GET_IP, ID_LINKS_GET_EMAIL})
        EXPECT_TRUE(IsCommandEnabled(id)) << id;

    // The site list is the active view after start-up: its list commands are enabled and act on it.
    ASSERT_EQ(Frame()->GetActiveView(), SiteList());
    // With the site list active, its list commands plus Print and Print Preview are enabled, while
    // Cut, Copy and Find Next are not.
    for (int id : std::initializer_list<int>{int(wxID_FIND), ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION, ID_UP, ID_DOWN,
                                             int(wxID_PRINT), int(wxID_PREVIEW)})
        EXPECT_TRUE(IsCommandEnabled(id)) << id;
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_FINDNEXT));
    for (int id : std::initializer_list<int>{int(wxID_CUT), int(wxID_COPY)})
        EXPECT_FALSE(IsCommandEnabled(id)) << id;
    SendCommand(ID_EDIT_SELECTALL);
    // Select All selects every row, so 339 is the site list's row count after start-up with the
    // default details.
    EXPECT_EQ(SiteList()->GetSelectedItemCount(), 339);

    // Choosing the pay-per-click tab makes its list the active view: the list commands act on it.
    SendCommand(ID_VIEW_ITEM_PPC);
    // The tab indices are 0 for sites, 1 for pay-per-click and 2 for links, as the selections
    // checked here show.
    EXPECT_EQ(Frame()->GetItemView()->GetTabStrip()->GetSelection(), 1);
    CPPCView* ppc = Frame()->GetItemView()->m_pPPCList;
    EXPECT_EQ(Frame()->GetActiveView(), ppc);
    for (int id : std::initializer_list<int>{int(wxID_FIND), ID_EDIT_SELECTALL, int(wxID_COPY), ID_UP, ID_DOWN})
        EXPECT_TRUE(IsCommandEnabled(id)) << id;
    // In the pay-per-click list the enabled set differs from the site list's: Copy is on, while
    // Print, Preview and Cut are off.
    for (int id : std::initializer_list<int>{int(wxID_CUT), int(wxID_PRINT), int(wxID_PREVIEW)})
        EXPECT_FALSE(IsCommandEnabled(id)) << id;
    // Invert Selection acts only on the active view. The site list keeps its 339 selected rows.
    // The pay-per-click list ends fully selected, which an inversion gives only when nothing was
    // selected before.
    SendCommand(ID_EDIT_INVERTSELECTION);
    EXPECT_EQ(SiteList()->GetSelectedItemCount(), 339);
    EXPECT_EQ(ppc->GetSelectedItemCount(), ppc->GetItemCount());

    SendCommand(ID_VIEW_ITEM_LINKS);
    EXPECT_EQ(Frame()->GetItemView()->GetTabStrip()->GetSelection(), 2);
    SendCommand(ID_VIEW_ITEM_SITES);
    EXPECT_EQ(Frame()->GetActiveView(), SiteList());
    // Back on the site list, inverting 339 selected rows out of 339 leaves none selected.
    SendCommand(ID_EDIT_INVERTSELECTION);
    EXPECT_EQ(SiteList()->GetSelectedItemCount(), 0);
}

TEST_F(MainWindow, StopCommandsSetTheStopEvent)
{
    // The event is reset first, so its state after each command comes from that command alone.
    g_eventStop.Reset();
    SendCommand(ID_PAGERANK_STOP);  // no page-rank update runs: nothing to stop
    EXPECT_FALSE(g_eventStop.IsSet());
    SendCommand(ID_LINKS_STOP);
    EXPECT_TRUE(g_eventStop.IsSet());

    g_eventStop.Reset();
    // Marking a rank update as running enables Stop Update and lets it set the stop event. The
    // flag is cleared at the end so later tests do not see an update in progress.
    g_appData.m_bRankUpdating = 1;
    EXPECT_TRUE(IsCommandEnabled(ID_PAGERANK_STOP));
    SendCommand(ID_PAGERANK_STOP);
    EXPECT_TRUE(g_eventStop.IsSet());
    g_appData.m_bRankUpdating = 0;
}

// Writes the running-job count while holding g_appData.m_mutexJobs, so the write is ordered with
// any reader that takes the same lock.
void SetRunningJobs(int n)
{
    std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
    g_appData.m_nRunningJobs = n;
}

TEST_F(MainWindow, JobTimerAnimatesUntilTheJobsEndThenReportsCompletion)
{
    wxStatusBar* bar = Frame()->GetStatusBar();
    // While one job runs, ticks only animate the display. The count is set to zero later to make a
    // tick finish the jobs.
    SetRunningJobs(1);
    g_eventStop.Reset();
    // Two timers are started, but ticks are delivered by hand to the search timer only. That one
    // tick later stops both timers.
    Frame()->StartJobTimer(TIMER_SEARCH_LINKS);
    Frame()->StartJobTimer(TIMER_LINK_CHECKS);

    // The text changes on every second tick, in a cycle of ten ticks.
    const char* const texts[] = {"Ready",       "Searching .", "Searching .",    "Searching ..", "Searching ..",
                                 "Searching ...", "Searching ...", "Searching ....", "Searching ....", "Searching "};
    // Ten ticks step the gauge by ten each, so after the loop it reads 100.
    for (const char* text : texts) {
        Frame()->OnJobTimerTick(TIMER_SEARCH_LINKS);
        EXPECT_EQ(bar->GetStatusText(0), text);
    }
    EXPECT_EQ(Frame()->GetJobProgress()->GetValue(), 100);  // ten steps of ten
    // The eleventh tick would step the gauge past 100, so it wraps back to 0.
    Frame()->OnJobTimerTick(TIMER_SEARCH_LINKS);
    EXPECT_EQ(Frame()->GetJobProgress()->GetValue(), 0);  // a step past the end starts again
    // No message is shown while a job is still running.
    EXPECT_TRUE(RecordedMessages().empty());

    SetRunningJobs(0);
    // With no running jobs, a single tick reports completion, stops both timers, and puts back
    // "Ready" and an empty gauge.
    Frame()->OnJobTimerTick(TIMER_SEARCH_LINKS);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Search complete!"});
    EXPECT_FALSE(Frame()->IsJobTimerRunning(TIMER_SEARCH_LINKS));
    EXPECT_FALSE(Frame()->IsJobTimerRunning(TIMER_LINK_CHECKS));
    EXPECT_EQ(bar->GetStatusText(0), "Ready");
    EXPECT_EQ(Frame()->GetJobProgress()->GetValue(), 0);
}

TEST_F(MainWindow, StoppedJobsAreReportedCanceledByTheTickingTimerOnly)
{
    SetRunningJobs(2);
    g_eventStop.Reset();
    // Only the links-report timer gets a 5 ms period, so it ticks on its own while the event loop
    // is pumped. The search timer is ticked by hand below.
    Frame()->SetJobTimerPeriod(TIMER_LINKS_REPORT, std::chrono::milliseconds(5));
    Frame()->StartJobTimer(TIMER_SEARCH_LINKS);
    Frame()->StartJobTimer(TIMER_LINKS_REPORT);
    // Stop sets g_eventStop, and setting the count to zero then acts as if the jobs had quit.
    SendCommand(ID_LINKS_STOP);
    SetRunningJobs(0);
    // The links report's timer ticks by itself and reports the cancellation; the other keeps running.
    ASSERT_TRUE(PumpUntil([] { return !RecordedMessages().empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(RecordedMessages().front(), "Check canceled!");
    EXPECT_FALSE(Frame()->IsJobTimerRunning(TIMER_LINKS_REPORT));
    EXPECT_TRUE(Frame()->IsJobTimerRunning(TIMER_SEARCH_LINKS));
    // The search timer, ticked by hand, then reports its own cancellation, so each timer reports
    // for its own job.
    Frame()->OnJobTimerTick(TIMER_SEARCH_LINKS);
    EXPECT_EQ(RecordedMessages().back(), "Search canceled!");
    EXPECT_FALSE(Frame()->IsJobTimerRunning(TIMER_SEARCH_LINKS));
}

// The file dialogs of projects and reports keep the filter texts the user sees, and their file
// choosers list the files of each filter whatever the letter case of their extensions.
TEST_F(MainWindow, FileDialogFiltersMatchTheirExtensionsInAnyCase)
{
    // The probes vary the case of each extension. "report.html.bak" ends in a different extension,
    // so only the all-files filter may list it.
    const std::vector<std::string> probes = {"site.qmk", "SITE.QMK", "Site.Qmk", "report.htm", "REPORT.HTM",
                                             "report.Html", "report.HTML", "notes.txt", "report.html.bak"};
    // Each of these vectors parallels `probes` and says whether a filter must list that file.
    const std::vector<bool> project = {true, true, true, false, false, false, false, false, false};
    const std::vector<bool> everything(probes.size(), true);
    const std::vector<bool> html = {false, false, false, true, true, true, true, false, false};
    // Each case gives the command that opens a dialog, the filter texts it shows, and one
    // inclusion vector per filter. The HTML filter must list report.htm and REPORT.HTM as well as
    // the .html names.
    const std::vector<FileDialogCase> cases = {
        {wxID_OPEN, {"Kestry File (*.qmk)", "All files (*)"}, {project, everything}},
        {wxID_SAVEAS, {"Kestry File (*.qmk)", "All files (*)"}, {project, everything}},
        {ID_CREATE_SUBMIT_REPORT, {"HTML (*.HTML)"}, {html}},
        {ID_LINKS_REPORT, {"HTML (*.HTML)"}, {html}},
    };
    // SendCommand is the action used to open each case's dialog.
    ExpectFileDialogFilters<DialogAnswerer>(cases, probes, SendCommand);
}

TEST_F(MainWindow, AboutBoxAndInternetOption)
{
    std::vector<std::string> links;
    std::string about;
    std::string options;
    std::string intro;
    // One answerer handles both dialogs inside their modal loops, records what the test checks,
    // and closes each with OK.
    DialogAnswerer answers([&](wxDialog* dialog) {
        if (dynamic_cast<CAboutDlg*>(dialog)) {
            about = dialog->GetTitle().utf8_string();
            // On a desktop with no browser and no mail program each link gives the program's own message.
            const ExternalLauncher recorder = SetExternalLauncher([](ExternalKind, const std::string&) { return false; });
            for (int id : std::initializer_list<int>{int(CAboutDlg::IDC_MAKER_WEBSITE), int(CAboutDlg::IDC_SUPPORT_EMAIL)})
                if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(dialog->FindWindow(id))) {
                    links.push_back(link->GetURL().utf8_string());
                    // The hyperlink event is sent straight to the link's own handler, just as a
                    // click would be.
                    wxHyperlinkEvent click(link, id, link->GetURL());
                    link->GetEventHandler()->ProcessEvent(click);
                }
            SetExternalLauncher(recorder);
        }
        if (dynamic_cast<CInternetOptionDlg*>(dialog)) {
            options = dialog->GetTitle().utf8_string();
            intro = dialog->FindWindow(CInternetOptionDlg::IDC_INTRO)->GetLabel().utf8_string();
        }
        return int(wxID_OK);
    });
    // Earlier messages are cleared so that only the two "No application could open" messages from
    // the About box remain.
    RecordedMessages().clear();
    SendCommand(wxID_ABOUT);
    EXPECT_EQ(about, "About Kestry");
    // The support link's URL is "mailto:" followed by the support address.
    EXPECT_EQ(links, (std::vector<std::string>{CAboutDlg::kMakerWebsite, std::string("mailto:") + CAboutDlg::kSupportEmail}));
    EXPECT_EQ(RecordedMessages(),
              (std::vector<std::string>{"No application could open \"" + std::string(CAboutDlg::kMakerWebsite) + "\".",
                                        "No application could open \"mailto:" + std::string(CAboutDlg::kSupportEmail) + "\"."}));

    // The proxy variable is set before the dialog opens. It is unset before the assertions below,
    // so a failing ASSERT cannot leave it set for later tests.
    setenv("https_proxy", "http://127.0.0.1:3128", 1);
    SendCommand(ID_INTERNET_OPTION);
    EXPECT_EQ(options, "Internet Option");
    EXPECT_EQ(intro, "Quillmark connects directly unless these proxy settings of the environment say otherwise:");
    const auto settings = CInternetOptionDlg::ProxySettings();
    unsetenv("https_proxy");
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].value, "(not set)");
    // The second setting reports the https_proxy value set above.
    EXPECT_EQ(settings[1].value, "http://127.0.0.1:3128");
}

// Real keys in the About box: it starts on OK, so Enter closes it and opens nothing; a link the
// keyboard moves onto opens through the program's opener.
TEST_F(MainWindow, AboutBoxStartsOnOkAndItsLinksOpenThroughTheOpener)
{
    using namespace std::chrono_literals;
    // RecordedOpens collects whatever the program's opener was asked to open.
    RecordedOpens().clear();
    // A negative key in `keys` stands for that key pressed with Shift. `opened` lists the
    // addresses the step must open.
    struct Step {
        std::vector<int> keys;
        std::vector<std::string> opened;
    };
    const Step steps[] = {
        {{WXK_RETURN}, {}},
        // Shift+Tab from OK is the support address; Enter opens it, Esc then closes the box.
        {{-WXK_TAB, WXK_RETURN, WXK_ESCAPE}, {std::string("mailto:") + CAboutDlg::kSupportEmail}},
    };
    for (const Step& step : steps) {
        // The trace carries the step's key count, which tells the two steps apart in failure
        // output.
        SCOPED_TRACE(step.keys.size());
        RecordedOpens().clear();
        bool closedByKeys = false;
        std::string focusedFirst;
        DialogAnswerer answers([&](wxDialog* dialog) {
            if (!dynamic_cast<CAboutDlg*>(dialog)) {
                ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
                return int(wxID_CANCEL);
            }
            // The key work is queued with CallAfter so it runs from the event loop while the
            // dialog is showing. wxID_NONE is returned in place of an answer.
            dialog->CallAfter([&, dialog] {
                dialog->Raise();
                // The dialog is raised and must become active before any keys are sent, so the
                // simulated keys reach it and not the main window.
                if (PumpUntil([dialog] { return dialog->IsActive(); }, 10s)) {
                    PumpPending();
                    wxWindow* focus = wxWindow::FindFocus();
                    // The label of whichever control has focus at the start is recorded. The test
                    // expects "OK".
                    focusedFirst = focus ? focus->GetLabel().utf8_string() : std::string();
                    wxUIActionSimulator keys;
                    for (int key : step.keys) {
                        if (key < 0)
                            keys.Char(-key, wxMOD_SHIFT);
                        else
                            keys.Char(key);
                        PumpPending();
                    }
                    // closedByKeys is true only if the keys themselves ended the modal loop within
                    // ten seconds.
                    closedByKeys = PumpUntil([dialog] { return !dialog->IsModal(); }, 10s);
                }
                // Never left waiting for a user.
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            });
            return int(wxID_NONE);
        });
        SendCommand(wxID_ABOUT);
        EXPECT_EQ(focusedFirst, "OK");
        EXPECT_TRUE(closedByKeys);
        EXPECT_EQ(RecordedOpens(), step.opened);
    }
}

}  // namespace

// The message pane shows "Ready" again once a menu has closed or the pointer has left a toolbar
// button, also when the page in the browser had left it blank before.
// A start-up given up destroys the main window after its document manager: until the window is gone,
// the commands and update events that still reach it leave the manager alone.
TEST(MainWindowGivenUp, LeavesTheDocumentManagerAloneOnItsWayOut)
{
    BeginNewRun(true);
    // Cancelling the project-details dialog makes start-up give up. Any other dialog is answered
    // with OK.
    DialogAnswerer answers([](wxDialog* dialog) {
        return dynamic_cast<CDomainDlg*>(dialog) ? int(wxID_CANCEL) : int(wxID_OK);
    });
    // A start-up that was given up returns false and leaves no document manager.
    ASSERT_FALSE(App().StartUp({}));
    EXPECT_EQ(App().GetDocManager(), nullptr);
    CMainFrame* frame = nullptr;
    // The frame is found among the top-level windows. If several match, the last one is kept.
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* main = dynamic_cast<CMainFrame*>(top))
            frame = main;
    ASSERT_NE(frame, nullptr);
    // The frame is only scheduled for destruction, so commands and update events can still reach
    // it.
    ASSERT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    // Save, Print, Preview, the first file-history entry and Up are each sent together with their
    // update events while the manager is gone.
    SendCommandsWithTheirUpdates(frame, {wxID_SAVE, wxID_PRINT, wxID_PREVIEW, wxID_FILE1, ID_UP});
    // Pumping lets the scheduled destruction run, after which no top-level window remains.
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10)));
}

TEST_F(MainWindow, MessagePaneReturnsToReadyAfterMenusAndToolbarButtons)
{
    CheckMessagePaneReturnsToReady(Frame());
}

// Where each tab of a strip starts and how wide it is (its caption's space), once all are laid out;
// a tab scrolled out of the row has none.
std::vector<wxRect> TabCaptions(wxNotebook* strip)
{
    std::vector<wxRect> rects;
    // On GTK the strip's handle is a GtkNotebook, which is queried directly for each page's tab
    // label.
    GtkNotebook* notebook = GTK_NOTEBOOK(strip->GetHandle());
    // Captions are placed in the window the strip draws in, as the strip itself is.
    GtkAllocation area{};
    // The strip's allocation is subtracted from each caption's, so positions are relative to the
    // strip. For example, a caption at x 312 in a strip at x 300 gives 12.
    gtk_widget_get_allocation(strip->GetHandle(), &area);
    for (size_t i = 0; i < strip->GetPageCount(); ++i) {
        GtkWidget* caption = gtk_notebook_get_tab_label(notebook, strip->GetPage(i)->GetHandle());
        GtkAllocation a{};
        // Only a caption that is mapped and visible as a child gets its allocation. A tab scrolled
        // out of the row gets width 0, which TabPitches then skips.
        if (caption && gtk_widget_get_mapped(caption) && gtk_widget_get_child_visible(caption))
            gtk_widget_get_allocation(caption, &a);
        else
            a.width = 0;
        rects.emplace_back(a.x - area.x, a.y - area.y, a.width, a.height);
    }
    return rects;
}

// The distance from each tab's start to the next one's, of neighbours both in the row: the tab's
// whole width.
std::vector<int> TabPitches(const std::vector<wxRect>& captions)
{
    // A pitch is counted only between neighbours that both have a width. For example, captions at
    // x 0, 160 and 320 give the pitches 160 and 160.
    std::vector<int> pitches;
    for (size_t i = 0; i + 1 < captions.size(); ++i)
        if (captions[i].width > 0 && captions[i + 1].width > 0)
            pitches.push_back(captions[i + 1].x - captions[i].x);
    return pitches;
}

TEST(TabWidths, RowsShrinkTheWidestTabsFirstAndNeverBelowTheLeast)
{
    struct Case {
        const char* label;
        // In these cases a true third field (lists) lets a caption narrower than its share keep
        // its own width, while false (pages) gives every tab the same width.
        TABWIDTHS rule;
        int available;
        std::vector<int> captions;
        std::vector<int> widths;
    };
    const TABWIDTHS lists{160, 40, true};
    const TABWIDTHS pages{220, 100, false};
    // Traced cases: at 392 the 112 caption stays whole and the remaining 280 is split into 140 and
    // 140. At 420 the 150 caption fits its share of 154 and stays whole, and the 173 caption gets
    // the remaining 158. At 90 a share of 30 is raised to the least width, 40. Pages at 700: five
    // tabs get 140 each, and nine tabs would get 77, which is raised to 100.
    const std::vector<Case> cases = {
        {"all fit at the normal width", lists, 480, {173, 112, 156}, {160, 160, 160}},
        {"short captions stay whole, the long ones share the rest", lists, 392, {173, 112, 156}, {140, 112, 140}},
        {"a caption that fits its share stays whole", lists, 420, {173, 112, 150}, {158, 112, 150}},
        {"a narrow pane: even shares, not under the least", lists, 90, {173, 112, 156}, {40, 40, 40}},
        {"browser tabs are all normal while they fit", pages, 700, {500, 30, 90}, {220, 220, 220}},
        {"many browser tabs shrink evenly", pages, 700, std::vector<int>(5, 50), std::vector<int>(5, 140)},
        {"then stop at the least", pages, 700, std::vector<int>(9, 50), std::vector<int>(9, 100)},
        {"no tabs", pages, 700, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTabWidths(c.rule, c.available, c.captions), c.widths) << c.label;
}

// Every browser tab shows a page with lines of text.
TEST_F(MainWindow, BrowserTabsShowAPageOfText)
{
    // Column 8 from the page's top edge down: white page and three lines of text.
    const char* const column = "kwwwkwwkwwkwwk";
    // For rows 1 to 14 of pixel column 8, each pixel is compared with the character at column[y -
    // 1].
    for (int y = 1; y <= 14; ++y)
        EXPECT_EQ(BrowserTabImagePixel(Frame()->GetBrowseView(), 8, y), column[y - 1]) << y;
}

// The left pane's three tabs fit its default width, each at most 160 pixels; browser tabs are 220
// pixels whatever their address, down to 100 when many.
TEST_F(MainWindow, TabsKeepTheirWidths)
{
    wxNotebook* lists = Frame()->GetItemView()->GetTabStrip();
    ASSERT_EQ(lists->GetPageCount(), 3u);
    // The left pane's default width is 400 pixels, which the three tabs must share.
    EXPECT_EQ(Frame()->GetLeftPaneHost()->GetSize().x, 400);
    // Tab layout can take several passes of the event loop, so the test waits until every caption
    // has a width and ends inside the strip.
    const bool allInTheRow = PumpUntil([&] {
        const std::vector<wxRect> tabs = TabCaptions(lists);
        return std::all_of(tabs.begin(), tabs.end(), [&](const wxRect& r) {
            return r.width > 0 && r.GetRight() < lists->GetSize().x;
        });
    }, std::chrono::seconds(10));
    ASSERT_TRUE(allInTheRow);
    for (int pitch : TabPitches(TabCaptions(lists)))
        EXPECT_LE(pitch, 160);
    EXPECT_EQ(lists->GetPageText(2), "Link To My Website");

    CBrowseView* pane = Frame()->GetBrowseView();
    // The browser tab strip is the notebook among the browse view's children. If there are
    // several, the last one is kept.
    wxNotebook* pages = nullptr;
    for (wxWindow* child : pane->GetChildren())
        if (auto* strip = dynamic_cast<wxNotebook*>(child))
            pages = strip;
    ASSERT_NE(pages, nullptr);
    // The browse view starts with no tab, as the toolbar test shows. After these two opens,
    // pitchesSettle(2) waits for the single pitch between them.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(pane->OpenNewTab("about:blank"), nullptr);
    // A 300-character caption must not widen its tab, so the pitch stays at 220.
    pages->SetPageText(0, "http://" + std::string(300, 'w') + ".example.test/");
    // pitchesSettle(count) becomes true once there are count - 1 pitches, all positive and all
    // equal.
    auto pitchesSettle = [&](size_t count) {
        return PumpUntil([&] {
            const std::vector<int> pitches = TabPitches(TabCaptions(pages));
            return pitches.size() == count - 1 && pitches.front() > 0 &&
                   std::all_of(pitches.begin(), pitches.end(), [&](int p) { return p == pitches.front(); });
        }, std::chrono::seconds(10));
    };
    ASSERT_TRUE(pitchesSettle(2));
    EXPECT_EQ(TabPitches(TabCaptions(pages)).front(), 220);

    // More tabs than fit at 220: narrower, never under 100.
    const int many = pages->GetSize().x / 100 + 2;
    while (pane->GetTabCount() < many)
        ASSERT_NE(pane->OpenNewTab("about:blank"), nullptr);
    // The test waits until at least two pitches exist and the first has dropped below 220.
    ASSERT_TRUE(PumpUntil([&] { return TabPitches(TabCaptions(pages)).size() >= 2 &&
                                       TabPitches(TabCaptions(pages)).front() < 220; }, std::chrono::seconds(10)));
    // Every tab still in the row keeps at least the least width of 100.
    for (int pitch : TabPitches(TabCaptions(pages)))
        EXPECT_GE(pitch, 100);
}
