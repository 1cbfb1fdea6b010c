// Ferncliff's main window: menus and keys, toolbar, status bar with the lock keys, moving between the
// panes, and the browser pane opened from the site list.

#include "tests/ferncliff/FernAppHarness.h"

#include "core/AutoSubmitDlg.h"
#include "core/IEView.h"
#include "core/TextUtil.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/ui/FernCommandIds.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynDoc.h"
#include "ferncliff/ui/HalvynView.h"
#include "platform/BrowserAdapter.h"
#include "tests/support/ListRowInput.h"
#include "tests/support/MainFrameChecks.h"
#include "tests/support/RealInput.h"
#include "ui/BrowseView.h"
#include "ui/ListPrinter.h"

#include <wx/accel.h>
#include <wx/fdrepdlg.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class FernMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
        ASSERT_TRUE(StartProgram());
        Doc()->Modify(false);
    }
    void TearDown() override
    {
        if (Frame())
            QuitProgram();
    }

    // Raises the main window until it is the active one, so that real input reaches it.
    static void Activate()
    {
        Frame()->Raise();
        ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, 10s));
        PumpPending();
    }

    // A browser tab on a page that needs no network, loaded.
    static CIEView* OpenBlankTab()
    {
        CIEView* tab = Frame()->GetBrowseView()->OpenNewTab("about:blank");
        if (tab)
            PumpUntil([tab] { return !tab->GetBrowser()->IsLoading(); }, 20s);
        return tab;
    }
};

bool HasFocus(wxWindow* window)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == window || window->IsDescendant(focus));
}

TEST_F(FernMainWindow, MenusHoldEveryItemWithItsTextAndShowShortcutsThatDoNotBindKeys)
{
    const int sep = wxID_SEPARATOR;
    const std::vector<MenuEntryCase> entries = {
        {wxID_NEW, "&File", "&New\tCtrl+N"},
        {ID_FERN_EDIT_DESCRIPTION, "&File", "&Edit\tCtrl+E"},
        {wxID_OPEN, "&File", "&Open...\tCtrl+O"},
        {wxID_SAVE, "&File", "&Save\tCtrl+S"},
        {wxID_SAVEAS, "&File", "Save &As..."},
        {ID_FERN_REPORT, "&File", "Report"},
        {sep, "&File", "-"},
        {wxID_PRINT, "&File", "&Print...\tCtrl+P"},
        {wxID_PREVIEW, "&File", "Print Pre&view"},
        {wxID_PRINT_SETUP, "&File", "P&rint Setup..."},
        {sep, "&File", "-"},
        {ID_FERN_RECENT_FILE_NONE, "&File", "Recent File"},
        {sep, "&File", "-"},
        {wxID_EXIT, "&File", "E&xit"},
        {ID_FERN_AUTO_SUBMIT_ALL, "Submit", "Auto Submit To All Sites"},
        {ID_FERN_AUTO_SUBMIT_UNSUCCESSFUL, "Submit", "Auto Submit To Unsuccessful Sites"},
        {ID_FERN_PAGERANK_START, "Page Rank", "Start Update"},
        {ID_FERN_PAGERANK_STOP, "Page Rank", "Stop Update"},
        {sep, "Submit", "-"},
        {ID_FERN_INTERNET_OPTION, "Submit", "Internet Option"},
        {wxID_FIND, "&Edit", "&Find\tCtrl+F"},
        {ID_FERN_EDIT_FINDNEXT, "&Edit", "Find &Next\tCtrl+N"},
        {sep, "&Edit", "-"},
        {ID_FERN_EDIT_SELECTALL, "&Edit", "Select &All\tCtrl+A"},
        {ID_FERN_EDIT_INVERTSELECTION, "&Edit", "&Invert Selection\tCtrl+I"},
        {sep, "&Edit", "-"},
        {ID_FERN_UP, "&Edit", "Up"},
        {ID_FERN_DOWN, "&Edit", "Down"},
        {ID_FERN_VIEW_TOOLBAR, "&View", "&Toolbar"},
        {ID_FERN_VIEW_STATUS_BAR, "&View", "&Status Bar"},
        {wxID_ABOUT, "&Help", "&About Halvyn..."},
    };
    ExpectMenuBar(Frame()->GetMenuBar(), {"&File", "Submit", "&Edit", "&View", "&Help"}, entries, CMainFrame::MenuText);
}

// The framework's standard keys act; the shortcut texts of Edit, Find, Find Next, Select All and Invert
// Selection are shown only. F6 and Shift+F6 move the keyboard between the site list and the browser tab.
TEST_F(FernMainWindow, TheStandardKeysActAndF6MovesBetweenThePanes)
{
    const wxAcceleratorTable* table = Frame()->GetAcceleratorTable();
    ASSERT_TRUE(table && table->IsOk());
    struct Key {
        int modifiers;
        int code;
        int command;
    };
    const Key keys[] = {
        {wxMOD_CONTROL, 'N', wxID_NEW},       {wxMOD_CONTROL, 'O', wxID_OPEN},       {wxMOD_CONTROL, 'S', wxID_SAVE},
        {wxMOD_CONTROL, 'P', wxID_PRINT},     {wxMOD_CONTROL, 'Z', wxID_UNDO},       {wxMOD_ALT, WXK_BACK, wxID_UNDO},
        {wxMOD_CONTROL, 'X', wxID_CUT},       {wxMOD_SHIFT, WXK_DELETE, wxID_CUT},   {wxMOD_CONTROL, 'C', wxID_COPY},
        {wxMOD_CONTROL, WXK_INSERT, wxID_COPY}, {wxMOD_CONTROL, 'V', wxID_PASTE},    {wxMOD_SHIFT, WXK_INSERT, wxID_PASTE},
        {wxMOD_NONE, WXK_F6, wxID_FORWARD},   {wxMOD_SHIFT, WXK_F6, wxID_BACKWARD},
        {wxMOD_CONTROL, 'E', -1},             {wxMOD_CONTROL, 'F', -1},              {wxMOD_CONTROL, 'A', -1},
        {wxMOD_CONTROL, 'I', -1},             {wxMOD_NONE, WXK_F5, -1},
    };
    for (const Key& k : keys) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = k.code;
        event.SetControlDown(k.modifiers & wxMOD_CONTROL);
        event.SetShiftDown(k.modifiers & wxMOD_SHIFT);
        event.SetAltDown(k.modifiers & wxMOD_ALT);
        EXPECT_EQ(table->GetCommand(event), k.command) << k.code << " with " << k.modifiers;
    }

    CIEView* tab = OpenBlankTab();
    ASSERT_NE(tab, nullptr);
    Activate();
    SiteList()->SetFocus();
    ASSERT_TRUE(PumpUntil([] { return HasFocus(SiteList()); }, 10s));
    wxUIActionSimulator input;
    input.Char(WXK_F6);
    EXPECT_TRUE(PumpUntil([tab] { return HasFocus(tab); }, 10s));
    input.Char(WXK_F6);
    EXPECT_TRUE(PumpUntil([] { return HasFocus(SiteList()); }, 10s));
    input.Char(WXK_F6, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([tab] { return HasFocus(tab); }, 10s));
    input.Char(WXK_F6, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([] { return HasFocus(SiteList()); }, 10s));
}

TEST_F(FernMainWindow, ToolbarHoldsSeventeenEntriesAndThePageProgressBar)
{
    wxToolBar* bar = Frame()->GetToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetToolsCount(), 17u);
    struct Tool {
        int position;
        int id;
        const char* caption;
    };
    const Tool tools[] = {
        {0, wxID_NEW, "New"},
        {1, wxID_OPEN, "Open"},
        {2, wxID_SAVE, "Save"},
        {3, ID_FERN_REPORT, "Report"},
        {4, ID_FERN_AUTO_SUBMIT_ALL, "Submit"},
        {5, wxID_PRINT, "Print"},
        {6, wxID_ABOUT, "About"},
        {7, ID_FERN_UP, "UP"},
        {8, ID_FERN_DOWN, "DOWN"},
        {10, ID_FERN_BROWSER_BACK, "Back"},
        {11, ID_FERN_BROWSER_FORWARD, "Forwad"},
        {12, ID_FERN_BROWSER_STOP, "STOP"},
        {13, ID_FERN_BROWSER_REFRESH, "REFRESH"},
    };
    for (const Tool& t : tools) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(t.position);
        EXPECT_EQ(tool->GetId(), t.id) << t.caption;
        EXPECT_EQ(tool->GetLabel().utf8_string(), t.caption);
    }
    EXPECT_TRUE(bar->GetToolByPos(9)->IsSeparator());
    EXPECT_TRUE(bar->GetToolByPos(16)->IsSeparator());
    const wxToolBarToolBase* progress = bar->GetToolByPos(15);
    ASSERT_TRUE(progress->IsControl());
    EXPECT_EQ(progress->GetControl(), Frame()->GetPageProgress());
    EXPECT_EQ(Frame()->GetPageProgress()->GetId(), ID_FERN_PAGE_PROGRESS);
    EXPECT_EQ(Frame()->GetPageProgress()->GetRange(), 100);
    EXPECT_EQ(Frame()->GetPageProgress()->GetValue(), 0);
    Frame()->SetPageProgress(30, 60);
    EXPECT_EQ(Frame()->GetPageProgress()->GetRange(), 60);
    EXPECT_EQ(Frame()->GetPageProgress()->GetValue(), 30);

    // The browser buttons act on the selected tab: disabled without one, Back and Forward as its history
    // allows.
    const int browser[] = {ID_FERN_BROWSER_BACK, ID_FERN_BROWSER_FORWARD, ID_FERN_BROWSER_STOP, ID_FERN_BROWSER_REFRESH};
    for (int id : browser)
        EXPECT_FALSE(IsCommandEnabled(id)) << id;
    ASSERT_NE(OpenBlankTab(), nullptr);
    EXPECT_FALSE(IsCommandEnabled(ID_FERN_BROWSER_BACK));
    EXPECT_FALSE(IsCommandEnabled(ID_FERN_BROWSER_FORWARD));
    EXPECT_TRUE(IsCommandEnabled(ID_FERN_BROWSER_STOP));
    EXPECT_TRUE(IsCommandEnabled(ID_FERN_BROWSER_REFRESH));
}

// Every browser tab shows a page with a green fern stem.
TEST_F(FernMainWindow, BrowserTabsShowThePageWithTheFern)
{
    // Row 6 crosses the stem between two leaves, row 7 a pair of leaves; column 3 is the page's edge.
    const char* const rows[] = {"kwwwwgwwwk", "kwgg?g?ggk"};
    for (int row = 0; row < 2; ++row)
        for (int x = 3; x <= 12; ++x)
            EXPECT_EQ(BrowserTabImagePixel(Frame()->GetBrowseView(), x, 6 + row), rows[row][x - 3]) << x << "," << 6 + row;
}

// The About box: the program's name, its version and what it does; no links.
TEST_F(FernMainWindow, AboutBoxNamesTheProgramItsVersionAndWhatItDoes)
{
    std::vector<std::string> texts;
    int links = 0;
    DialogAnswerer answers([&](wxDialog* dialog) {
        for (wxWindow* child : dialog->GetChildren()) {
            if (dynamic_cast<wxStaticText*>(child))
                texts.push_back(child->GetLabel().utf8_string());
            links += dynamic_cast<wxHyperlinkCtrl*>(child) != nullptr;
        }
        return int(wxID_OK);
    });
    SendCommand(wxID_ABOUT);
    EXPECT_EQ(answers.seen, std::vector<std::string>{"About Halvyn"});
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Ferncliff");
    EXPECT_EQ(texts[1].rfind("Version ", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], "Submits your software's description to download sites.");
    EXPECT_EQ(links, 0);
}

// The message pane and the caps-lock, num-lock and scroll-lock indicators, which follow the keys.
TEST_F(FernMainWindow, StatusBarShowsTheMessagePaneAndTheLockKeys)
{
    wxStatusBar* bar = Frame()->GetStatusBar();
    ASSERT_EQ(bar->GetFieldsCount(), 4);
    EXPECT_EQ(bar->GetStatusText(0), "Ready");
    for (int field = 1; field < 4; ++field) {
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(field, rect));
        EXPECT_NEAR(rect.width, 40, 4) << field;
    }
    Frame()->ShowStatusText("Loading page");
    EXPECT_EQ(bar->GetStatusText(0), "Loading page");

    Activate();
    struct Lock {
        int key;
        int field;
        const char* text;
    };
    const Lock locks[] = {{WXK_CAPITAL, 1, "CAP"}, {WXK_NUMLOCK, 2, "NUM"}};
    wxUIActionSimulator input;
    for (const Lock& lock : locks) {
        SCOPED_TRACE(lock.text);
        const wxString before = bar->GetStatusText(lock.field);
        const wxString after = before.empty() ? wxString(lock.text) : wxString();
        input.Char(lock.key);
        EXPECT_TRUE(PumpUntil([&] { return bar->GetStatusText(lock.field) == after; }, 10s));
        input.Char(lock.key);
        EXPECT_TRUE(PumpUntil([&] { return bar->GetStatusText(lock.field) == before; }, 10s));
    }

    // The View menu shows and hides both bars.
    for (int id : {ID_FERN_VIEW_STATUS_BAR, ID_FERN_VIEW_TOOLBAR}) {
        wxWindow* shown = id == ID_FERN_VIEW_TOOLBAR ? static_cast<wxWindow*>(Frame()->GetToolBar()) : bar;
        SendCommand(id);
        EXPECT_FALSE(shown->IsShown()) << id;
        SendCommand(id);
        EXPECT_TRUE(shown->IsShown()) << id;
    }
}

// The message pane shows "Ready" again once a menu has closed or the pointer has left a toolbar
// button, also when the page in the browser had left it blank before.
TEST_F(FernMainWindow, MessagePaneReturnsToReadyAfterMenusAndToolbarButtons)
{
    CheckMessagePaneReturnsToReady(Frame());
}

// "Open In New Window" chosen from the real context menu: the keyboard stays with the site list, so
// that its keys go on walking the list while the page loads.
TEST_F(FernMainWindow, OpenInNewWindowFromTheContextMenuLeavesTheKeyboardWithTheList)
{
    CHalvynView* list = SiteList();
    long row = -1;
    for (long r = 0; r < list->GetItemCount() && row == -1; ++r)
        if (list->RowSite(r)->nmethod == PADSITE_MANUAL)
            row = r;
    ASSERT_NE(row, -1);
    PADSITE* site = list->RowSite(row);
    CopyField(site->szurl, "about:blank");  // no network
    Activate();
    list->SetFocus();
    ASSERT_TRUE(PumpUntil([list] { return HasFocus(list); }, 10s));

    // The menu of a manual site: "Open In New Window" first. Once the menu is up, the pointer leaves it
    // (so that no entry stays picked under it) and the keyboard picks the first entry.
    wxUIActionSimulator input;
    const wxPoint away = Frame()->GetScreenRect().GetBottomRight() - wxPoint(10, 10);
    auto pick = [&input, away](wxMenuEvent& event) {
        event.Skip();
        if (event.IsPopup())
            wxTheApp->CallAfter([&input, away] {
                input.MouseMove(away);
                input.Char(WXK_DOWN);
                input.Char(WXK_RETURN);
            });
    };
    list->Bind(wxEVT_MENU_OPEN, pick);
    list->EnsureVisible(row);
    PumpPending();
    wxRect cell;
    list->GetSubItemRect(row, CHalvynView::COL_NAME, cell);
    input.MouseMove(list->ItemPointToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    CBrowseView* pane = Frame()->GetBrowseView();
    const bool opened = PumpUntil([pane] { return pane->GetTabCount() == 1; }, 20s);
    list->Unbind(wxEVT_MENU_OPEN, pick);
    ASSERT_TRUE(opened);
    CIEView* tab = pane->GetSelectedView();
    EXPECT_EQ(tab->GetSiteRecord(), site);
    ASSERT_TRUE(PumpUntil([tab] { return !tab->GetBrowser()->IsLoading(); }, 20s));
    PumpPending();

    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(Frame()->GetHandle()));
    EXPECT_TRUE(focus && (focus == list->GetHandle() || gtk_widget_is_ancestor(focus, list->GetHandle())));
    EXPECT_TRUE(HasFocus(list));
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0), "Ready");
}

// Every site's page is a blank one, so that clicks, Up and Down open nothing from the network.
void UseBlankPages(CHalvynView* list)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        CopyField(list->RowSite(row)->szurl, "about:blank");
}

// Click a row, Shift+click the row two below, right-click the middle one and choose "Auto Submit": the
// dispatcher gets all three sites. A right-click on a row outside the selection submits that row alone.
TEST_F(FernMainWindow, RightClickInsideASelectionSubmitsAllOfIt)
{
    CHalvynView* list = SiteList();
    UseBlankPages(list);
    auto automatic = [list](long row) { return list->RowSite(row)->nmethod != PADSITE_MANUAL; };
    long first = -1;
    for (long row = 1; row + 2 < list->GetCountPerPage() && first == -1; ++row)
        if (automatic(row) && automatic(row + 1) && automatic(row + 2))
            first = row;
    ASSERT_NE(first, -1);
    long other = first + 3;
    while (other < list->GetItemCount() && !automatic(other))
        ++other;
    ASSERT_LT(other, list->GetCountPerPage()) << "the rows must be in view together";
    Activate();

    std::vector<std::string> counts;
    DialogAnswerer answers([&counts](wxDialog* dialog) {
        if (auto* dispatcher = dynamic_cast<CAutoSubmitDlg*>(dialog))
            counts.push_back(dispatcher->FindWindow(IDC_AUTOSUBMIT_TOTAL)->GetLabel().utf8_string());
        else
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
        return int(wxID_CANCEL);
    });
    auto selectedBecomes = [list](const std::vector<long>& rows) {
        return PumpUntil([&] { return list->SelectedRows() == rows; }, 10s);
    };
    ClickWithModifiers(RowScreenPoint(list, first, 20), wxMOD_NONE);
    ASSERT_TRUE(selectedBecomes({first}));
    ClickWithModifiers(RowScreenPoint(list, first + 2, 60), wxMOD_SHIFT);
    const std::vector<long> range{first, first + 1, first + 2};
    ASSERT_TRUE(selectedBecomes(range)) << ::testing::PrintToString(list->SelectedRows());

    ASSERT_TRUE(PickFromContextMenu(list, first + 1, 0));  // "Auto Submit"
    EXPECT_TRUE(PumpUntil([&] { return counts.size() == 1; }, 10s));
    EXPECT_EQ(counts, std::vector<std::string>{"3"});
    EXPECT_EQ(list->SelectedRows(), range);

    ASSERT_TRUE(PickFromContextMenu(list, other, 0));
    EXPECT_TRUE(PumpUntil([&] { return counts.size() == 2; }, 10s));
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{other});
}

// Find, Find Next and the toolbar's Up and Down scroll the row they select wholly into view.
TEST_F(FernMainWindow, FindAndUpAndDownScrollTheSelectedRowWhollyIntoView)
{
    CHalvynView* list = SiteList();
    UseBlankPages(list);
    const long last = list->GetItemCount() - 1;
    ASSERT_GT(last, 300);
    auto scrollTo = [list](long row) {
        list->EnsureVisible(row);
        PumpPending();
    };
    scrollTo(0);
    SendCommand(wxID_FIND);
    wxFindReplaceDialog* dialog = list->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string name = list->RowSite(300)->szname;
    wxFindDialogEvent find(wxEVT_FIND, dialog->GetId());
    find.SetEventObject(dialog);
    find.SetFindString(wxString::FromUTF8(name));
    find.SetFlags(wxFR_DOWN | wxFR_MATCHCASE | wxFR_WHOLEWORD);
    dialog->Send(find);
    ASSERT_EQ(list->SelectedRows().size(), 1u);
    const long found = list->SelectedRows().front();
    EXPECT_LE(found, 300);
    EXPECT_GT(found, list->GetCountPerPage());
    EXPECT_TRUE(RowWhollyShown(list, found)) << found;

    // Find Next from row 0, in a list scrolled to its end, finds the row again.
    scrollTo(last);
    list->SetRowSelected(found, false);
    list->SetRowSelected(0, true);
    SendCommand(ID_FERN_EDIT_FINDNEXT);
    ASSERT_EQ(list->SelectedRows(), std::vector<long>{found});
    EXPECT_TRUE(RowWhollyShown(list, found));

    scrollTo(0);
    const long lowest = list->GetTopItem() + list->GetCountPerPage() - 1;
    list->SetRowSelected(found, false);
    list->SetRowSelected(lowest, true);
    for (int step = 1; step <= 3; ++step) {
        SendCommand(ID_FERN_DOWN);
        ASSERT_EQ(list->SelectedRows(), std::vector<long>{lowest + step});
        EXPECT_TRUE(RowWhollyShown(list, lowest + step)) << step;
    }
    scrollTo(last);
    const long top = list->GetTopItem();
    ASSERT_GT(top, 0);
    list->SetRowSelected(lowest + 3, false);
    list->SetRowSelected(top, true);
    SendCommand(ID_FERN_UP);
    ASSERT_EQ(list->SelectedRows(), std::vector<long>{top - 1});
    EXPECT_TRUE(RowWhollyShown(list, top - 1));
}

// Print Preview takes the keyboard when it opens: Esc closes it without a click on it.
TEST_F(FernMainWindow, PrintPreviewTakesTheKeyboardWhenItOpens)
{
    CheckPrintPreviewTakesTheKeyboard(Frame());
}

// Click a row, open Print Preview and close it, by Esc or by its Close button: Down moves the list's
// selection again without another click.
TEST_F(FernMainWindow, AfterPrintPreviewTheListTakesTheKeysAgain)
{
    CHalvynView* list = SiteList();
    UseBlankPages(list);
    Activate();
    ClickWithModifiers(RowScreenPoint(list, 2, 20), wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([list] { return list->SelectedRows() == std::vector<long>{2}; }, 10s));
    wxUIActionSimulator keys;
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Close");
        const long before = list->SelectedRows().front();
        SendCommand(wxID_PREVIEW);
        CListPreviewFrame* preview = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<CListPreviewFrame*>(top); shown && !shown->IsBeingDeleted())
                preview = shown;
        ASSERT_NE(preview, nullptr);
        preview->Raise();
        ASSERT_TRUE(PumpUntil([preview] { return preview->IsActive(); }, 10s));
        if (byEscape)
            keys.Char(WXK_ESCAPE);
        else
            preview->Close();
        ASSERT_TRUE(PumpUntil([] {
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<CListPreviewFrame*>(top))
                    return false;
            return true;
        }, 10s));
        // The window manager gives the main window back its activation, as it does when a window it
        // owns goes.
        Activate();
        keys.Char(WXK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return list->SelectedRows() == std::vector<long>{before + 1}; }, 10s))
            << ::testing::PrintToString(list->SelectedRows());
    }
}

// A start-up given up destroys the main window after its document manager: until the window is gone,
// the commands and update events that still reach it leave the manager alone.
TEST(FernMainWindowGivenUp, LeavesTheDocumentManagerAloneOnItsWayOut)
{
    BeginNewRun(true);
    DialogAnswerer answers([](wxDialog*) { return wxID_CANCEL; });
    ASSERT_FALSE(App().StartUp({}));
    EXPECT_EQ(App().GetDocManager(), nullptr);
    CMainFrame* frame = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* main = dynamic_cast<CMainFrame*>(top))
            frame = main;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    SendCommandsWithTheirUpdates(frame, {wxID_SAVE, wxID_PRINT, wxID_PREVIEW, wxID_FILE1, ID_FERN_UP});
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }, 10s));
}

}  // namespace
