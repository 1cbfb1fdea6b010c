// The pay-per-click list in the running program: clicks into the browser pane's tabs, new tabs, Up
// and Down, Copy with its clipboard failures, Find, sorting and "Open in Browser". Every engine's page
// is a page of a loopback server of the test.

#include "tests/quillmark/AppHarness.h"
#include "tests/support/LoopbackServer.h"
#include "tests/core/EngineTestSupport.h"

#include "quillmark/core/AppData.h"
#include "core/IEView.h"
#include "platform/BrowserAdapter.h"
#include "core/TextUtil.h"
#include "platform/ExternalOpen.h"
#include "ui/BrowseView.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/ItemView.h"
#include "ui/ListClipboard.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/PPCView.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/fdrepdlg.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const char kDetailsForm[] = "<form><input name='url'><input name='email'><input name='title'>"
                            "<input name='login'><input type='password' name='pass'></form>";
const char* const kDetailsFields[] = {"url", "email", "title", "login", "pass"};

class PPCListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Server().Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            // Under /form/ a form with the fields a site's form fills from the website's details.
            const std::string form = req.path.rfind("/form/", 0) == 0 ? std::string(kDetailsForm) : std::string();
            res.set_content("<html><head><title>Advertisers</title></head><body><p>" + req.path + "</p>" + form +
                                "</body></html>",
                            "text/html");
        });
        server.Start();
        BeginNewRun(true);
        StartWithDetails();
        RecordedOpens().clear();
    }
    void TearDown() override
    {
        if (Frame())
            QuitProgram();
    }

    void StartWithDetails()
    {
        ASSERT_TRUE(StartWithDefaultDetails());
        TakeList();
    }

    void TakeList()
    {
        list = Frame()->GetItemView()->m_pPPCList;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 29);
        // No engine's real address is ever loaded: each row's page is a page of the test's server.
        for (long row = 0; row < list->GetItemCount(); ++row)
            SetAddress(row, server.Url("/ppc/" + std::to_string(row)));
        ASSERT_TRUE(Frame()->GetItemView()->SelectTab("PPC Manage"));
        PumpPending();
        Doc()->Modify(false);
    }

    void SetAddress(long row, const std::string& url) { CopyField(list->RowEngine(row)->szurl, url); }
    std::string Address(long row) const { return list->RowEngine(row)->szurl; }
    std::string Cell(long row, int col) const { return list->GetItemText(row, col).utf8_string(); }
    std::vector<long> Selected() const { return list->SelectedRows(); }
    void SelectOnly(std::initializer_list<long> rows)
    {
        for (long row : list->SelectedRows())
            list->SetRowSelected(row, false);
        for (long row : rows)
            list->SetRowSelected(row, true);
    }

    wxPoint RowCentre(long row, int col = CPPCView::COL_NAME)
    {
        list->EnsureVisible(row);
        PumpPending();
        wxRect cell;
        list->GetSubItemRect(row, col, cell);
        return list->ItemPointToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    }
    // Two clicks on one spot may make a double-click: a second click on a row can take another cell.
    void Click(long row, int col = CPPCView::COL_NAME)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(RowCentre(row, col));
        mouse.MouseClick();
        PumpPending();
    }

    CBrowseView* Pane() { return Frame()->GetBrowseView(); }
    int SelectedTab()
    {
        for (int i = 0; i < Pane()->GetTabCount(); ++i)
            if (Pane()->GetView(i) == Pane()->GetSelectedView())
                return i;
        return -1;
    }
    bool Shows(int tab, const std::string& url)
    {
        return PumpUntil([&] {
            CIEView* view = Pane()->GetView(tab);
            return view && view->m_strCurrentURL == url && !view->GetBrowser()->IsLoading();
        });
    }

    LoopbackServer server;
    CPPCView* list = nullptr;
};

TEST_F(PPCListTest, ShowsTheEnginesInBuiltInOrderWithTheSiteListsWidths)
{
    const char* captions[] = {"PPC Search Engine", "Country", "Rank"};
    for (int col = 0; col < 3; ++col) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(col, column);
        EXPECT_EQ(column.GetText(), captions[col]);
    }
    EXPECT_EQ(Cell(0, 0), "Google");
    EXPECT_EQ(Cell(0, CPPCView::COL_RANK), "10");
    EXPECT_EQ(Cell(5, CPPCView::COL_COUNTRY), "China");
    for (long row = 0; row < list->GetItemCount(); ++row)
        ASSERT_EQ(Cell(row, 0), g_builtinPPCEngines[row].szname);

    // Sorted, then a new project: the rows come back in built-in order.
    list->SortByColumn(CPPCView::COL_NAME, false);
    EXPECT_NE(Cell(0, 0), "Google");
    {
        DialogAnswerer answers([](wxDialog* dialog) {
            dialog->CallAfter([dialog] { FillDetailsAndPressOk(dialog); });
            return int(wxID_NONE);
        });
        SendCommand(wxID_NEW);
        PumpPending();
    }
    TakeList();
    EXPECT_EQ(Cell(0, 0), "Google");

    // The widths are the site list's stored widths of its columns 0, 1 and 3.
    g_appData.m_column_width[0] = 131;
    g_appData.m_column_width[1] = 77;
    g_appData.m_column_width[2] = 12;
    g_appData.m_column_width[3] = 55;
    Frame()->GetItemView()->RecreateTabs();
    TakeList();
    EXPECT_EQ(list->GetColumnWidth(0), 131);
    EXPECT_EQ(list->GetColumnWidth(1), 77);
    EXPECT_EQ(list->GetColumnWidth(2), 55);
}

TEST_F(PPCListTest, AClickShowsThePageInTheSelectedTabOrSelectsTheTabShowingIt)
{
    // Row 2's address has no path: the browser shows it with "/" added. Row 3's differs from row 0's in
    // letter case only.
    const std::string bare = "http://127.0.0.1:" + std::to_string(server.Port());
    SetAddress(2, bare);
    SetAddress(3, server.Url("/PPC/0"));
    ASSERT_EQ(Address(0), server.Url("/ppc/0"));

    // With no tab a click opens the first one.
    Click(0);
    ASSERT_EQ(Pane()->GetTabCount(), 1);
    ASSERT_TRUE(Shows(0, Address(0)));
    EXPECT_EQ(Selected(), std::vector<long>{0});
    EXPECT_EQ(Frame()->GetActiveView(), list);

    // "Open in New Window" adds a tab for the first selected row only.
    SelectOnly({1, 4});
    SendCommand(ID_PPC_OPEN_IN_NEW_WINDOW);
    ASSERT_EQ(Pane()->GetTabCount(), 2);
    EXPECT_EQ(SelectedTab(), 1);
    ASSERT_TRUE(Shows(1, Address(1)));

    // Row 0's page is open in tab 0: the click selects that tab and leaves the list's selection.
    SelectOnly({1});
    Click(0, CPPCView::COL_RANK);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(Pane()->GetTabCount(), 2);
    EXPECT_EQ(Selected(), std::vector<long>{1});
    EXPECT_EQ(Frame()->GetActiveView(), list);

    // An address that differs in letter case is another page: the selected tab goes there. A plain
    // click makes its row the only selected one, also after a row was selected by a search.
    list->SelectAndFocus(7);
    Click(3);
    EXPECT_EQ(Pane()->GetTabCount(), 2);
    EXPECT_EQ(Selected(), std::vector<long>{3});
    ASSERT_TRUE(Shows(0, Address(3)));

    // A page shown with "/" added counts as the row's page.
    Click(2);
    ASSERT_TRUE(Shows(0, bare + "/"));
    Pane()->SelectTab(1);
    SelectOnly({5});
    Click(2, CPPCView::COL_COUNTRY);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(Selected(), std::vector<long>{5});

    // A double-click always adds a tab.
    wxUIActionSimulator mouse;
    mouse.MouseMove(RowCentre(6));
    mouse.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return Pane()->GetTabCount() == 3; }, 10s));
    EXPECT_EQ(SelectedTab(), 2);
    EXPECT_TRUE(Shows(2, Address(6)));
    EXPECT_TRUE(RecordedOpens().empty());  // nothing went to the desktop's browser
}

TEST_F(PPCListTest, UpAndDownStepTheFirstSelectedRowAndShowItsPage)
{
    const long last = list->GetItemCount() - 1;
    struct Case {
        std::vector<long> before;
        int command;
        long shown;
        std::vector<long> after;
    };
    const Case cases[] = {
        {{}, ID_DOWN, 0, {0}},        // no tab yet: the first one opens
        {{}, ID_UP, 0, {0}},
        {{5}, ID_UP, 4, {4}},
        {{5}, ID_DOWN, 6, {6}},
        {{last}, ID_DOWN, last, {last}},
        {{3, 7, 9}, ID_UP, 2, {2, 7, 9}},  // only the first selected row moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before.size() << " selected, command " << c.command);
        SelectOnly({});
        for (long row : c.before)
            list->SetRowSelected(row, true);
        SendCommand(c.command);
        EXPECT_EQ(Selected(), c.after);
        ASSERT_EQ(Pane()->GetTabCount(), 1);
        EXPECT_TRUE(Shows(0, Address(c.shown)));
    }
}

// A clipboard that fails at one step and records what was done to it.
class FailingClipboard : public IListClipboard {
public:
    explicit FailingClipboard(const std::string& failAt) : m_failAt(failAt) {}
    bool Open() override { return Step("open"); }
    bool Empty() override { return Step("empty"); }
    bool SetText(const std::string& text) override
    {
        m_text = text;
        return Step("set");
    }
    void Close() override { steps.push_back("close"); }
    std::vector<std::string> steps;

private:
    bool Step(const std::string& name)
    {
        steps.push_back(name);
        return name != m_failAt;
    }
    std::string m_failAt;
    std::string m_text;
};

std::string ClipboardText()
{
    std::string text = "<not read>";
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().utf8_string();
        wxTheClipboard->Close();
    }
    return text;
}

TEST_F(PPCListTest, CopyPutsTheSelectedNamesOnTheClipboard)
{
    EXPECT_TRUE(IsCommandEnabled(wxID_COPY));
    EXPECT_FALSE(IsCommandEnabled(wxID_CUT));
    EXPECT_FALSE(IsCommandEnabled(wxID_PASTE));

    SelectOnly({5, 1});
    SendCommand(wxID_COPY);
    EXPECT_EQ(ClipboardText(), "Yahoo\r\nBaidu\r\n");
    SelectOnly({});
    SendCommand(wxID_COPY);
    EXPECT_EQ(ClipboardText(), "");
    EXPECT_TRUE(RecordedMessages().empty());

    struct Case {
        const char* failAt;
        std::vector<std::string> steps;
        const char* message;
    };
    const Case cases[] = {
        {"open", {"open"}, "Cannot open the Clipboard"},
        {"empty", {"open", "empty", "close"}, "Cannot empty the Clipboard"},
        {"set", {"open", "empty", "set", "close"}, "Unable to set Clipboard data"},
        {"", {"open", "empty", "set", "close"}, nullptr},
    };
    SelectOnly({0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        RecordedMessages().clear();
        FailingClipboard clipboard(c.failAt);
        IListClipboard* previous = SetListClipboard(&clipboard);
        SendCommand(wxID_COPY);
        SetListClipboard(previous);
        EXPECT_EQ(clipboard.steps, c.steps);
        EXPECT_EQ(RecordedMessages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(PPCListTest, FindAndSortingWorkAsInTheSiteList)
{
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_FINDNEXT));
    SendCommand(wxID_FIND);
    wxFindReplaceDialog* dialog = list->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    auto search = [&](const char* text, int flags) {
        wxFindDialogEvent event(wxEVT_FIND, dialog->GetId());
        event.SetEventObject(dialog);
        event.SetFindString(text);
        event.SetFlags(flags);
        dialog->Send(event);
    };
    search("usa", wxFR_DOWN | wxFR_WHOLEWORD);
    EXPECT_EQ(Selected(), std::vector<long>{0});
    EXPECT_FALSE(dialog->IsShown());
    ASSERT_TRUE(IsCommandEnabled(ID_EDIT_FINDNEXT));
    // "Find Next" skips the selected row; the search from the dialog starts at it.
    SendCommand(ID_EDIT_FINDNEXT);
    EXPECT_EQ(Selected(), std::vector<long>{1});
    search("usa", wxFR_DOWN | wxFR_WHOLEWORD);
    EXPECT_EQ(Selected(), std::vector<long>{1});
    search("china", wxFR_DOWN);
    EXPECT_EQ(Selected(), std::vector<long>{5});
    EXPECT_TRUE(RecordedMessages().empty());
    SendCommand(ID_EDIT_FINDNEXT);  // Baidu is the only engine in China
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Not found!"});
    EXPECT_EQ(Selected(), std::vector<long>{5});
    search("china", wxFR_MATCHCASE);  // upwards, with letter case
    EXPECT_EQ(RecordedMessages(), (std::vector<std::string>{"Not found!", "Not found!"}));

    // A header click sorts the ranks as text: "10" before "4"; each row keeps its record.
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.SetEventObject(list);
    click.m_col = CPPCView::COL_RANK;
    list->GetEventHandler()->ProcessEvent(click);
    std::vector<std::string> ranks;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        ranks.push_back(Cell(row, CPPCView::COL_RANK));
        ASSERT_EQ(Cell(row, 0), list->RowEngine(row)->szname);
    }
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
    EXPECT_EQ(Cell(0, 0), "Google");
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Cell(list->GetItemCount() - 1, 0), "Google");
}

TEST_F(PPCListTest, OpenInBrowserOpensTheFirstSelectedHttpAddressOnly)
{
    SelectOnly({});
    SendCommand(ID_OPEN_IN_BROWSER);
    EXPECT_TRUE(RecordedOpens().empty());

    SelectOnly({3, 5});
    SendCommand(ID_OPEN_IN_BROWSER);
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{Address(3)});

    // The context menu's items reach the list itself.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.example", "ftp://x.example/"}) {
        RecordedOpens().clear();
        SetAddress(7, address);
        SelectOnly({7, 9});
        wxCommandEvent open(wxEVT_MENU, ID_OPEN_IN_BROWSER);
        list->GetEventHandler()->ProcessEvent(open);
        EXPECT_TRUE(RecordedOpens().empty()) << address;
    }
    SetAddress(7, "HTTPS://secure.example.invalid/ads");
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_IN_BROWSER);
    list->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{"HTTPS://secure.example.invalid/ads"});
    EXPECT_EQ(Pane()->GetTabCount(), 0);
    EXPECT_TRUE(RecordedMessages().empty());

    // A desktop with no browser: the program's own message says so.
    const ExternalLauncher recorder = SetExternalLauncher([](ExternalKind, const std::string&) { return false; });
    SendCommand(ID_OPEN_IN_BROWSER);
    SetExternalLauncher(recorder);
    EXPECT_EQ(RecordedMessages(),
              std::vector<std::string>{"No application could open \"HTTPS://secure.example.invalid/ads\"."});
}

// A tab that fills a site's form from the website's details (the site list's semi-automatic filling)
// lets go of the site when an engine's page replaces its page: the advertiser's form, on any host, gets
// nothing of the website's details, its password least of all.
TEST_F(PPCListTest, AnEnginesPageInATabThatFilledASiteGetsNothingFilled)
{
    CopyField(g_appData.m_user, "shop-owner");
    CopyField(g_appData.m_password, "secret-password");
    SEARCHENGINE* site = SiteList()->RowSite(0);
    CopyField(site->szurl, server.Url("/form/site"));
    CopyField(site->szfieldmap, "");
    Frame()->OpenSiteInBrowser(site, false, true);
    ASSERT_EQ(Pane()->GetTabCount(), 1);
    CIEView* tab = Pane()->GetSelectedView();
    ASSERT_EQ(tab->GetSiteRecord(), site);
    ASSERT_TRUE(PumpUntil([&] { return engine_test::FieldValue(tab, "pass") == "secret-password"; }));
    EXPECT_EQ(engine_test::FieldValue(tab, "url"), "http://www.shop.example.test/");

    SetAddress(0, server.Url("/form/ppc"));
    Click(0);
    EXPECT_EQ(Pane()->GetTabCount(), 1);
    EXPECT_EQ(tab->GetSiteRecord(), nullptr);
    ASSERT_TRUE(Shows(0, Address(0)));
    // Every script of the page runs in order: a fill sent when the page was loaded would have run
    // before the second reading.
    engine_test::FieldValue(tab, "url");
    for (const char* field : kDetailsFields)
        EXPECT_EQ(engine_test::FieldValue(tab, field), "") << field;

    // The site list still fills its own sites in that tab.
    Frame()->OpenSiteInBrowser(site, false, true);
    EXPECT_EQ(tab->GetSiteRecord(), site);
    EXPECT_TRUE(PumpUntil([&] { return engine_test::FieldValue(tab, "pass") == "secret-password"; }));
}

}  // namespace
