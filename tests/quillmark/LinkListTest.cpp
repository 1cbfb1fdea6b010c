// The link list: its columns, the link dialog, deleting and cutting, opening links, import and export,
// and the messages of link jobs, driven in Quillmark's real main window.

#include "tests/quillmark/AppHarness.h"
#include "tests/core/EngineTestSupport.h"
#include "tests/support/FileDialogProbe.h"
#include "tests/support/ListRowInput.h"
#include "tests/support/RealInput.h"
#include "tests/support/ScreenPixels.h"

#include "quillmark/core/AppData.h"
#include "quillmark/core/BackLinkRules.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"
#include "platform/ExternalOpen.h"
#include "platform/NotifyTarget.h"
#include "quillmark/ui/AddLinkDlg.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/LinkImportDlg.h"
#include "ui/ListPrinter.h"
#include "quillmark/ui/LinkListView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

struct TestLink {
    TestLink(std::string u, std::string t = "", int r = 0, std::string e = "", std::string i = "")
        : url(std::move(u)), title(std::move(t)), rank(r), email(std::move(e)), ip(std::move(i))
    {
    }
    std::string url;
    std::string title;
    int rank;
    std::string email;
    std::string ip;
};

class LinkListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
        ASSERT_NE(Frame(), nullptr);
    }
    void TearDown() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<CListPreviewFrame*>(top))
                top->Destroy();
        PumpPending();
        if (Frame())
            QuitProgram();
        RecordedOpens().clear();
    }

    // The project gets these links and the link list is built again from them.
    void UseLinks(const std::vector<TestLink>& links)
    {
        for (const TestLink& wanted : links) {
            auto* link = new LINKINFO();
            CopyField(link->m_szlink, wanted.url);
            CopyField(link->m_szlinktext, wanted.title);
            CopyField(link->m_email, wanted.email);
            CopyField(link->m_ip, wanted.ip);
            link->m_pagerank = wanted.rank;
            g_appData.m_arrLinks.push_back(link);
        }
        Frame()->GetItemView()->RecreateTabs();
        Frame()->GetItemView()->SelectTab("Link To My Website");
        list = Frame()->GetItemView()->m_pLinkList;
        ASSERT_NE(list, nullptr);
        Frame()->SetActiveView(list);
        Doc()->Modify(false);
    }

    std::string Cell(long row, int col) const { return list->GetItemText(row, col).utf8_string(); }
    std::vector<std::string> Column(int col) const
    {
        std::vector<std::string> texts;
        for (long row = 0; row < list->GetItemCount(); ++row)
            texts.push_back(Cell(row, col));
        return texts;
    }
    std::vector<std::string> ArrayUrls() const
    {
        std::vector<std::string> urls;
        for (const LINKINFO* link : g_appData.m_arrLinks)
            urls.push_back(FieldText(link->m_szlink));
        return urls;
    }
    void SelectOnly(std::initializer_list<long> rows)
    {
        for (long row : list->SelectedRows())
            list->SetRowSelected(row, false);
        for (long row : rows)
            list->SetRowSelected(row, true);
    }
    void SortBy(int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
        click.SetEventObject(list);
        click.m_col = column;
        list->GetEventHandler()->ProcessEvent(click);
    }
    // A mouse event on the middle of the row, as the list's rows window receives it.
    void MouseOnRow(wxEventType type, long row)
    {
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(row, rect));
        wxMouseEvent event(type);
        event.SetPosition(list->ItemPointToRows(rect.GetPosition() + wxPoint(20, rect.height / 2)));
        event.SetEventObject(list->RowsWindow());
        list->RowsWindow()->GetEventHandler()->ProcessEvent(event);
    }
    static std::string ClipboardText()
    {
        wxClipboardLocker locker;
        wxTextDataObject data;
        if (!locker || !wxTheClipboard->GetData(data))
            return "(none)";
        return data.GetText().utf8_string();
    }
    // A link job as the frame runs one: counted, with its timer going.
    void StartLinkJob()
    {
        Frame()->SetJobTimerPeriod(TIMER_LINK_CHECKS, std::chrono::hours(1));
        g_appData.m_nRunningJobs = 1;
        Frame()->StartJobTimer(TIMER_LINK_CHECKS);
    }
    void EndLinkJob()
    {
        g_appData.m_nRunningJobs = 0;
        Frame()->OnJobTimerTick(TIMER_LINK_CHECKS);
    }

    CLinkListView* list = nullptr;
};

TEST_F(LinkListTest, ColumnsRowsAndTheColumnChooser)
{
    UseLinks({{"http://a.test/", "A page", -1, "a@a.test", "10.0.0.1"}, {"http://b.test/", "", 4}});
    ASSERT_EQ(list->GetColumnCount(), 6);
    const char* titles[] = {"Link URL", "Link Title", "Rank", "Note", "Email", "IP Address"};
    const int widths[] = {330, 0, 40, 0, 0, 0};
    for (int col = 0; col < 6; ++col) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(col, item));
        EXPECT_EQ(item.GetText(), titles[col]);
        EXPECT_EQ(list->GetColumnWidth(col), widths[col]) << col;
        EXPECT_EQ(list->IsColumnShown(col), widths[col] > 0) << col;
    }
    EXPECT_EQ(Column(CLinkListView::COL_RANK), (std::vector<std::string>{"-", "4"}));
    // Hidden columns' cells are blank; the list still stands for the records' texts.
    EXPECT_EQ(Cell(0, CLinkListView::COL_IP), "");
    EXPECT_EQ(list->CellText(0, CLinkListView::COL_IP), "10.0.0.1");
    EXPECT_EQ(list->CellText(0, CLinkListView::COL_EMAIL), "a@a.test");
    EXPECT_EQ(list->FindItem("10.0.0.1", true, true, true, false), 0);

    // The chooser's entries: one per column, checked when shown.
    std::unique_ptr<wxMenu> menu(list->BuildContextMenu());
    ASSERT_NE(menu, nullptr);
    for (int col = 0; col < 6; ++col) {
        wxMenuItem* item = menu->FindItem(ID_LINK_COLUMN_FIRST + col);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabelText(), titles[col]);
        EXPECT_EQ(item->IsChecked(), widths[col] > 0);
    }

    // Shown again through the chooser, a column gets its fixed width whatever it had before.
    wxCommandEvent choose(wxEVT_MENU, ID_LINK_COLUMN_FIRST + int(CLinkListView::COL_NOTE));
    list->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(list->GetColumnWidth(CLinkListView::COL_NOTE), 48);
    list->ToggleColumn(CLinkListView::COL_URL);
    EXPECT_EQ(list->GetColumnWidth(CLinkListView::COL_URL), 0);
    list->ToggleColumn(CLinkListView::COL_URL);
    EXPECT_EQ(list->GetColumnWidth(CLinkListView::COL_URL), 88);

    // A hidden column cannot be dragged open; a shown one can.
    for (int col : {int(CLinkListView::COL_TITLE), int(CLinkListView::COL_NOTE)}) {
        wxListEvent drag(wxEVT_LIST_COL_BEGIN_DRAG, list->GetId());
        drag.SetEventObject(list);
        drag.m_col = col;
        list->GetEventHandler()->ProcessEvent(drag);
        EXPECT_EQ(drag.IsAllowed(), list->IsColumnShown(col)) << col;
    }
}

// A hidden column draws nothing: on screen, the edge between the address and the rank of a row with a
// title looks as it does in a row without one, until the chooser shows the titles again.
TEST_F(LinkListTest, AHiddenColumnDrawsNothing)
{
    // The first row may carry the list's focus frame; the rows compared are the others.
    UseLinks({{"http://first.test/"}, {"http://a.test/", "A title that is long", 2}, {"http://b.test/", "", 3},
              {"http://c.test/", "Wide title WWWWWWWW", 4}});
    ASSERT_FALSE(list->IsColumnShown(CLinkListView::COL_TITLE));
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    // The strip either side of the edge where the hidden column lies, inside the row.
    auto edge = [&](long row) {
        list->Refresh();
        list->Update();
        PumpPending();
        wxRect cell;
        EXPECT_TRUE(list->GetSubItemRect(row, CLinkListView::COL_RANK, cell));
        const wxPoint corner = list->ItemPointToScreen(cell.GetPosition());
        return ScreenPixels(wxRect(corner.x - 6, corner.y + 1, 12, cell.height - 2));
    };
    const std::vector<uint32_t> plain = edge(2);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(edge(1), plain);
    EXPECT_EQ(edge(3), plain);

    // Shown, the titles are there; hidden again, they are gone from the screen.
    list->ToggleColumn(CLinkListView::COL_TITLE);
    EXPECT_EQ(Cell(1, CLinkListView::COL_TITLE), "A title that is long");
    EXPECT_EQ(Cell(3, CLinkListView::COL_TITLE), "Wide title WWWWWWWW");
    list->ToggleColumn(CLinkListView::COL_TITLE);
    EXPECT_EQ(edge(1), plain);
    EXPECT_EQ(edge(3), plain);
}

TEST_F(LinkListTest, AddAndEditThroughTheLinkDialog)
{
    UseLinks({{"http://old.test/", "Old"}});
    LINKINFO* old = g_appData.m_arrLinks[0];
    CopyField(old->m_status, "checked");
    old->m_addtime = 1234;

    auto edit = [](wxDialog* dialog, int id, const std::string& text) {
        static_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
    };
    // Add: OK without an address keeps the dialog open with the message; then a real one.
    {
        DialogAnswerer answers([&](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Link URL");
            dialog->CallAfter([&, dialog] {
                PressButton(dialog, wxID_OK);
                EXPECT_TRUE(dialog->IsModal());
                edit(dialog, CAddLinkDlg::IDC_LINK, "http://new.test/");
                edit(dialog, CAddLinkDlg::IDC_LINKTEXT, "New");
                edit(dialog, CAddLinkDlg::IDC_NOTE, "ask for a swap");
                PressButton(dialog, wxID_OK);
            });
            return int(wxID_NONE);
        });
        wxCommandEvent add(wxEVT_MENU, ID_LINK_ADD);
        list->GetEventHandler()->ProcessEvent(add);
    }
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Please input the Link URL!"});
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(g_appData.m_arrLinks.size(), 2u);
    const LINKINFO* added = g_appData.m_arrLinks[1];
    EXPECT_EQ(list->RowLink(1), added);
    EXPECT_STREQ(added->m_sznote, "ask for a swap");
    EXPECT_NE(added->m_addtime, 0);
    EXPECT_EQ(Cell(1, CLinkListView::COL_RANK), "0");
    EXPECT_TRUE(Doc()->IsModified());

    // Cancel frees the new record and adds nothing.
    {
        DialogAnswerer answers([](wxDialog*) { return int(wxID_CANCEL); });
        list->OnAdd();
    }
    EXPECT_EQ(g_appData.m_arrLinks.size(), 2u);

    // Edit: the texts change, the time added and the status stay.
    Doc()->Modify(false);
    SelectOnly({0});
    {
        DialogAnswerer answers([&](wxDialog* dialog) {
            dialog->CallAfter([&, dialog] {
                EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(CAddLinkDlg::IDC_LINKTEXT))->GetValue(), "Old");
                edit(dialog, CAddLinkDlg::IDC_LINKTEXT, "Renamed");
                edit(dialog, CAddLinkDlg::IDC_EMAIL, "web@old.test");
                PressButton(dialog, wxID_OK);
            });
            return int(wxID_NONE);
        });
        wxCommandEvent editCommand(wxEVT_MENU, ID_LINK_EDIT);
        list->GetEventHandler()->ProcessEvent(editCommand);
    }
    EXPECT_STREQ(old->m_szlinktext, "Renamed");
    EXPECT_STREQ(old->m_status, "checked");
    EXPECT_EQ(old->m_addtime, 1234);
    EXPECT_EQ(list->CellText(0, CLinkListView::COL_TITLE), "Renamed");
    EXPECT_EQ(list->CellText(0, CLinkListView::COL_EMAIL), "web@old.test");
    EXPECT_TRUE(Doc()->IsModified());

    // Edit with nothing selected does nothing.
    SelectOnly({});
    list->OnEdit();
}

// The link dialog's edits take no more than the record's fields hold, in bytes of UTF-8 and never
// part of a character: what OK stores is what the edits showed.
TEST_F(LinkListTest, TheLinkDialogsEditsStopAtTheirFieldsWidths)
{
    UseLinks({{"http://old.test/", "Old"}});
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC";
    auto repeat = [](const std::string& piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    std::map<int, std::string> shown;
    SelectOnly({0});
    {
        DialogAnswerer answers([&](wxDialog* dialog) {
            dialog->CallAfter([&, dialog] {
                auto edit = [dialog](int id) { return static_cast<wxTextCtrl*>(dialog->FindWindow(id)); };
                edit(CAddLinkDlg::IDC_CONTACTNAME)->ChangeValue(wxString::FromUTF8(repeat(e, 40)));
                edit(CAddLinkDlg::IDC_NOTE)->ChangeValue(wxString::FromUTF8(repeat(euro, 300)));
                edit(CAddLinkDlg::IDC_EMAIL)->ChangeValue(std::string(100, 'm'));
                for (int id : {int(CAddLinkDlg::IDC_CONTACTNAME), int(CAddLinkDlg::IDC_NOTE), int(CAddLinkDlg::IDC_EMAIL)})
                    shown[id] = edit(id)->GetValue().utf8_string();
                PressButton(dialog, wxID_OK);
            });
            return int(wxID_NONE);
        });
        list->OnEdit();
    }
    EXPECT_EQ(shown[CAddLinkDlg::IDC_CONTACTNAME], repeat(e, 31));
    EXPECT_EQ(shown[CAddLinkDlg::IDC_NOTE], repeat(euro, 170));
    EXPECT_EQ(shown[CAddLinkDlg::IDC_EMAIL], std::string(63, 'm'));
    const LINKINFO* link = g_appData.m_arrLinks[0];
    EXPECT_EQ(FieldText(link->m_contactname), shown[CAddLinkDlg::IDC_CONTACTNAME]);
    EXPECT_EQ(FieldText(link->m_sznote), shown[CAddLinkDlg::IDC_NOTE]);
    EXPECT_EQ(FieldText(link->m_email), shown[CAddLinkDlg::IDC_EMAIL]);
}

TEST_F(LinkListTest, DeleteAfterSortingRightClickAndTheRuleForRunningJobs)
{
    UseLinks({{"http://c.test/"}, {"http://a.test/"}, {"http://d.test/"}, {"http://b.test/"}});
    SortBy(CLinkListView::COL_URL);
    ASSERT_EQ(Column(0), (std::vector<std::string>{"http://a.test/", "http://b.test/", "http://c.test/", "http://d.test/"}));
    // The array keeps its order.
    EXPECT_EQ(ArrayUrls(), (std::vector<std::string>{"http://c.test/", "http://a.test/", "http://d.test/", "http://b.test/"}));

    // A right-click with rows 0 and 1 selected: on row 1 both stay selected; on row 3, row 3 alone.
    SelectOnly({0, 1});
    list->PrepareContextMenu(1);
    EXPECT_EQ(list->SelectedRows(), (std::vector<long>{0, 1}));
    list->PrepareContextMenu(3);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{3});
    SelectOnly({1, 3});

    // While a link job runs, Delete and Cut are refused.
    StartLinkJob();
    EXPECT_FALSE(IsCommandEnabled(wxID_CUT));
    list->OnDelete();
    list->OnCut();
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(g_appData.m_arrLinks.size(), 4u);
    EndLinkJob();
    EXPECT_TRUE(IsCommandEnabled(wxID_CUT));

    wxCommandEvent del(wxEVT_MENU, ID_LINK_DELETE);
    list->GetEventHandler()->ProcessEvent(del);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"http://a.test/", "http://c.test/"}));
    EXPECT_EQ(ArrayUrls(), (std::vector<std::string>{"http://c.test/", "http://a.test/"}));
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(LinkListTest, CopyAndCutPutTheAddressesOnTheClipboard)
{
    UseLinks({{"http://one.test/"}, {"http://two.test/"}, {"http://three.test/"}});
    EXPECT_FALSE(IsCommandEnabled(wxID_PASTE));
    SelectOnly({0, 2});
    SendCommand(wxID_COPY);
    EXPECT_EQ(ClipboardText(), "http://one.test/\r\nhttp://three.test/\r\n");
    EXPECT_EQ(list->GetItemCount(), 3);

    SelectOnly({1});
    SendCommand(wxID_CUT);
    EXPECT_EQ(ClipboardText(), "http://two.test/\r\n");
    EXPECT_EQ(ArrayUrls(), (std::vector<std::string>{"http://one.test/", "http://three.test/"}));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(LinkListTest, OpenInBrowserAndSendEmailGoThroughTheOpeningHelper)
{
    UseLinks({{"http://web.test/page", "", 0, "owner@web.test"},
              {"javascript:alert('http')", "", 0, "x@y.test?cc=other@z.test"},
              {"file:///etc/passwd", "", 0, "Bob <bob@x.test>"}});
    RecordedOpens().clear();
    const struct {
        long row;
        int command;
        std::vector<std::string> opened;
    } cases[] = {
        {0, ID_LINK_OPEN_IN_BROWSER, {"http://web.test/page"}},
        {0, ID_LINK_SEND_EMAIL, {"mailto:owner@web.test"}},
        {1, ID_LINK_OPEN_IN_BROWSER, {}},
        {1, ID_LINK_SEND_EMAIL, {}},
        {2, ID_LINK_OPEN_IN_BROWSER, {}},
        {2, ID_LINK_SEND_EMAIL, {}},
        {-1, ID_LINK_OPEN_IN_BROWSER, {}},
    };
    for (const auto& c : cases) {
        RecordedOpens().clear();
        if (c.row == -1)
            SelectOnly({});
        else
            SelectOnly({c.row});
        wxCommandEvent command(wxEVT_MENU, c.command);
        list->GetEventHandler()->ProcessEvent(command);
        EXPECT_EQ(RecordedOpens(), c.opened) << c.row << " " << c.command;
    }
    // Neither kind of address reaches the browser pane either.
    SelectOnly({1});
    SendCommand(ID_OPEN_IN_NEW_WINDOW);
    EXPECT_EQ(Frame()->GetBrowseView()->GetTabCount(), 0);
    EXPECT_TRUE(RecordedMessages().empty());

    // A desktop with no browser and no mail program: the program's own message, once per command.
    const ExternalLauncher recorder = SetExternalLauncher([](ExternalKind, const std::string&) { return false; });
    SelectOnly({0});
    for (int command : {int(ID_LINK_OPEN_IN_BROWSER), int(ID_LINK_SEND_EMAIL)}) {
        wxCommandEvent event(wxEVT_MENU, command);
        list->GetEventHandler()->ProcessEvent(event);
    }
    SetExternalLauncher(recorder);
    EXPECT_EQ(RecordedMessages(), (std::vector<std::string>{"No application could open \"http://web.test/page\".",
                                                            "No application could open \"mailto:owner@web.test\"."}));
}

TEST_F(LinkListTest, ClicksShowLinksInTheBrowserPane)
{
    engine_test::FixtureServer server;
    // The root address without its final "/": the tab's address has it.
    const std::string root = server.Url("/").substr(0, server.Url("/").size() - 1);
    const std::string form = server.Url("/form/any");
    UseLinks({{root}, {form}, {server.Url("/form/other")}});
    CBrowseView* pane = Frame()->GetBrowseView();
    ASSERT_EQ(pane->GetTabCount(), 0);

    // A click with no tab opens one; a double-click opens another.
    MouseOnRow(wxEVT_LEFT_DOWN, 0);
    ASSERT_EQ(pane->GetTabCount(), 1);
    MouseOnRow(wxEVT_LEFT_DCLICK, 1);
    ASSERT_EQ(pane->GetTabCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetView(0)->m_strCurrentURL == root + "/" &&
                                       pane->GetView(1)->m_strCurrentURL == form; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(Frame()->GetActiveView(), list);

    // A click on a row whose page a tab shows (also with the final "/") selects that tab and leaves
    // the list's selection as it was.
    SelectOnly({2});
    MouseOnRow(wxEVT_LEFT_DOWN, 0);
    EXPECT_EQ(pane->GetSelectedView(), pane->GetView(0));
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{2});
    MouseOnRow(wxEVT_LEFT_DOWN, 1);
    EXPECT_EQ(pane->GetSelectedView(), pane->GetView(1));

    // Another row's page opens in the selected tab.
    MouseOnRow(wxEVT_LEFT_DOWN, 2);
    EXPECT_EQ(pane->GetTabCount(), 2);
    EXPECT_TRUE(PumpUntil([&] { return pane->GetView(1)->m_strCurrentURL == server.Url("/form/other"); },
                          std::chrono::seconds(20)));

    // Up on the first row keeps it; Down on the last keeps the last; each shows its row's page.
    SelectOnly({0});
    SendCommand(ID_UP);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{0});
    SelectOnly({2});
    SendCommand(ID_DOWN);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{2});
    SendCommand(ID_UP);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{1});
    EXPECT_TRUE(PumpUntil([&] { return pane->GetSelectedView()->m_strCurrentURL == form; }, std::chrono::seconds(20)));
    EXPECT_EQ(pane->GetTabCount(), 2);
}

// A link's page replaces the page of a tab that was filling a site's form (the site list's semi-automatic
// filling): the tab lets go of the site first, so the link's form gets nothing of the website's details.
TEST_F(LinkListTest, ALinksPageInATabThatFilledASiteGetsNothingFilled)
{
    engine_test::FixtureServer server;
    const std::string link = server.Url("/form/any?answer=link");
    UseLinks({{link}});
    SEARCHENGINE* site = SiteList()->RowSite(0);
    CopyField(site->szurl, server.Url("/form/any?answer=site"));
    CopyField(site->szfieldmap, "");
    Frame()->OpenSiteInBrowser(site, false, true);
    CBrowseView* pane = Frame()->GetBrowseView();
    CIEView* tab = pane->GetSelectedView();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return engine_test::FieldValue(tab, "email") == "owner@shop.example.test"; }));

    MouseOnRow(wxEVT_LEFT_DOWN, 0);
    EXPECT_EQ(pane->GetTabCount(), 1);
    EXPECT_EQ(tab->GetSiteRecord(), nullptr);
    ASSERT_TRUE(engine_test::WaitLoaded(tab, link));
    // The page's scripts run in order: a fill sent when the page was loaded would have run before the
    // second reading.
    engine_test::FieldValue(tab, "url");
    EXPECT_EQ(engine_test::FieldValue(tab, "url"), "");
    EXPECT_EQ(engine_test::FieldValue(tab, "email"), "");
}

// Shift+click with the real mouse selects from the row clicked last, also when that click only brought
// forward the tab that showed its page; Delete then removes exactly those links.
TEST_F(LinkListTest, ShiftClickSelectsFromTheRowClickedLastAndDeleteTakesThatRange)
{
    engine_test::FixtureServer server;
    std::vector<TestLink> links;
    for (int i = 0; i < 6; ++i)
        links.emplace_back(server.Url("/form/" + std::to_string(i)));
    UseLinks(links);
    // Two tabs show the pages of rows 1 and 3.
    CBrowseView* pane = Frame()->GetBrowseView();
    Frame()->OpenPageInBrowser(links[1].url, true);
    Frame()->OpenPageInBrowser(links[3].url, true);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetView(0)->m_strCurrentURL == links[1].url &&
                                       pane->GetView(1)->m_strCurrentURL == links[3].url; },
                          std::chrono::seconds(20)));
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    PumpPending();
    int clicks = 0;
    auto click = [&](long row, int modifiers) {
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(row, rect));
        // Alternate points, so that no two clicks make a double-click.
        const int x = ++clicks % 2 ? 20 : 60;
        ClickWithModifiers(list->ItemPointToScreen(rect.GetPosition() + wxPoint(x, rect.height / 2)), modifiers);
    };
    auto selectedBecomes = [&](const std::vector<long>& rows) {
        return PumpUntil([&] { return list->SelectedRows() == rows; }, std::chrono::seconds(10));
    };

    // Row 3's page is shown: the click brings its tab forward and selects nothing, but it is the row
    // clicked last.
    click(3, wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetSelectedView() == pane->GetView(1); }, std::chrono::seconds(10)));
    click(5, wxMOD_SHIFT);
    EXPECT_TRUE(selectedBecomes({3, 4, 5})) << ::testing::PrintToString(list->SelectedRows());
    click(1, wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetSelectedView() == pane->GetView(0); }, std::chrono::seconds(10)));
    EXPECT_EQ(list->SelectedRows(), (std::vector<long>{3, 4, 5}));
    click(2, wxMOD_SHIFT);
    EXPECT_TRUE(selectedBecomes({1, 2})) << ::testing::PrintToString(list->SelectedRows());

    SendCommand(ID_LINK_DELETE);
    EXPECT_EQ(ArrayUrls(), (std::vector<std::string>{links[0].url, links[3].url, links[4].url, links[5].url}));
}

// Click a row, Shift+click the row two below, right-click the middle one and choose "Delete": the three
// links go and the other two stay. A right-click on a row outside the selection deletes that row alone.
TEST_F(LinkListTest, RightClickInsideASelectionAndDeleteTakeAllOfIt)
{
    engine_test::FixtureServer server;
    std::vector<TestLink> links;
    for (int i = 0; i < 5; ++i)
        links.emplace_back(server.Url("/form/" + std::to_string(i)));
    UseLinks(links);
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    PumpPending();
    auto selectedBecomes = [&](const std::vector<long>& rows) {
        return PumpUntil([&] { return list->SelectedRows() == rows; }, std::chrono::seconds(10));
    };

    ClickWithModifiers(RowScreenPoint(list, 1, 20), wxMOD_NONE);
    ASSERT_TRUE(selectedBecomes({1}));
    ClickWithModifiers(RowScreenPoint(list, 3, 60), wxMOD_SHIFT);
    ASSERT_TRUE(selectedBecomes({1, 2, 3})) << ::testing::PrintToString(list->SelectedRows());
    ASSERT_TRUE(PickFromContextMenu(list, 2, 2));  // "Delete"
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(ArrayUrls(), (std::vector<std::string>{links[0].url, links[4].url}));

    // Row 1 now shows the last link; row 0 is selected.
    list->SetRowSelected(0, true);
    ASSERT_TRUE(PickFromContextMenu(list, 1, 2));
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(ArrayUrls(), std::vector<std::string>{links[0].url});
}

// "Open in new window" chosen from the real context menu: the page opens in a new tab and the link list
// stays the view that the list commands act on, as after a click.
TEST_F(LinkListTest, OpenInNewWindowFromTheContextMenuKeepsTheListActive)
{
    engine_test::FixtureServer server;
    UseLinks({{server.Url("/form/first")}, {server.Url("/form/second")}});
    CBrowseView* pane = Frame()->GetBrowseView();
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    PumpPending();
    wxUIActionSimulator input;
    // The sixth entry is "Open in new window"; the keyboard picks it once the menu is up, counting from
    // the first entry whichever one the pointer is on.
    list->Bind(wxEVT_MENU_OPEN, [&input](wxMenuEvent& event) {
        event.Skip();
        if (event.IsPopup())
            wxTheApp->CallAfter([&input] {
                input.Char(WXK_HOME);
                for (int i = 0; i < 5; ++i)
                    input.Char(WXK_DOWN);
                input.Char(WXK_RETURN);
            });
    });
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(1, rect));
    input.MouseMove(list->ItemPointToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetTabCount() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(PumpUntil([&] { return pane->GetView(0)->m_strCurrentURL == server.Url("/form/second"); },
                          std::chrono::seconds(20)));
    PumpPending();
    EXPECT_EQ(Frame()->GetActiveView(), list);
    for (int id : {int(wxID_PRINT), int(ID_UP), int(ID_DOWN), int(ID_EDIT_SELECTALL)})
        EXPECT_TRUE(IsCommandEnabled(id)) << id;
    // Down goes on walking the list.
    SendCommand(ID_DOWN);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{1});
    SendCommand(ID_UP);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{0});
}

TEST_F(LinkListTest, FoundLinksAndRowUpdatesFromLinkJobs)
{
    UseLinks({{"http://b.test/", "", 1}, {"http://a.test/", "", 2}});
    LINKINFO* b = g_appData.m_arrLinks[0];

    // Found links are in the array already, appended together; one message for the first of them adds
    // a row for each and marks the project modified.
    auto* found = new LINKINFO();
    CopyField(found->m_szlink, "http://found.test/");
    found->m_pagerank = -1;
    auto* alsoFound = new LINKINFO();
    CopyField(alsoFound->m_szlink, "http://found.test/also");
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        g_appData.m_arrLinks.push_back(found);
        g_appData.m_arrLinks.push_back(alsoFound);
    }
    // A record that is not the project's is not touched, and the project is not marked.
    LINKINFO stranger{};
    PostNotify(list->GetNotifyId(), WM_LINK_FOUND, &stranger, 1);
    PostNotify(list->GetNotifyId(), WM_LINK_FOUND, nullptr, 0);
    PostNotify(list->GetNotifyId(), WM_ROW_UPDATED, &stranger, 1);
    PumpPending();
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(PostNotify(list->GetNotifyId(), WM_LINK_FOUND, found, 2));
    PostNotify(list->GetNotifyId(), WM_LINK_FOUND, alsoFound, 1);  // a row already added is not added again
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 4; }, std::chrono::seconds(5)));
    PumpPending();
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->RowLink(2), found);
    EXPECT_EQ(list->RowLink(3), alsoFound);
    EXPECT_EQ(Cell(2, CLinkListView::COL_RANK), "-");
    EXPECT_TRUE(Doc()->IsModified());
    Doc()->Modify(false);

    // After sorting, b's row is no longer at b's index 0: the update still finds it by its record.
    for (int col : {int(CLinkListView::COL_TITLE), int(CLinkListView::COL_EMAIL), int(CLinkListView::COL_IP)})
        list->ToggleColumn(col);
    SortBy(CLinkListView::COL_URL);
    ASSERT_EQ(list->RowLink(1), b);
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        b->m_pagerank = 7;
        CopyField(b->m_email, "info@b.test");
        CopyField(b->m_ip, "192.0.2.7");
        CopyField(b->m_szlinktext, "read from the record");
    }
    EXPECT_TRUE(PostNotify(list->GetNotifyId(), WM_ROW_UPDATED, b, 0));
    // The job changed a record of the project: taking the notice marks the project.
    EXPECT_TRUE(PumpUntil([] { return Doc()->IsModified(); }, std::chrono::seconds(5)));
    EXPECT_EQ(Cell(1, CLinkListView::COL_RANK), "7");
    EXPECT_EQ(Cell(1, CLinkListView::COL_EMAIL), "info@b.test");
    EXPECT_EQ(Cell(1, CLinkListView::COL_IP), "192.0.2.7");
    // The list keeps no texts of its own: every cell shows its record as it is.
    EXPECT_EQ(Cell(1, CLinkListView::COL_TITLE), "read from the record");
    EXPECT_EQ(Cell(0, CLinkListView::COL_RANK), "2");

    // A list that is gone takes no more messages.
    const uint32_t oldId = list->GetNotifyId();
    UseLinks({});
    EXPECT_FALSE(PostNotify(oldId, WM_ROW_UPDATED, b, 0));
}

TEST_F(LinkListTest, ImportFromATextFile)
{
    UseLinks({{"http://kept.test/"}});
    list->ImportLinksFromFile(std::string(LINK_FIXTURES) + "/links-import.txt");
    ASSERT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(g_appData.m_arrLinks.size(), 12u);
    EXPECT_EQ(Cell(1, 0), "http://first.example.test/");
    EXPECT_EQ(Cell(4, 0), "http://caf\xC3\xA9.example.test/men\xC3\xBC");
    EXPECT_EQ(Cell(1, CLinkListView::COL_RANK), "0");
    EXPECT_NE(g_appData.m_arrLinks[1]->m_addtime, 0);
    EXPECT_EQ(std::string(g_appData.m_arrLinks[7]->m_szlink).size(), 512u);  // the long line, cut to its field
    for (const LINKINFO* link : g_appData.m_arrLinks)
        EXPECT_TRUE(IsValidUtf8(link->m_szlink)) << link->m_szlink;
    EXPECT_TRUE(Doc()->IsModified());

    // The imported "javascript:" line is a link that opens nothing.
    SelectOnly({6});
    ASSERT_EQ(Cell(6, 0), "javascript:alert('http')");
    RecordedOpens().clear();
    list->OnOpenInBrowser();
    EXPECT_TRUE(RecordedOpens().empty());

    // A missing file, a folder and a named pipe nobody writes to: each says so at once.
    const std::string pipe = TestFolder() + "/pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {TestFolder() + "/no-such-file.txt", TestFolder(), pipe}) {
        RecordedMessages().clear();
        list->ImportLinksFromFile(path);
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Open import file error! "}) << path;
    }
    EXPECT_EQ(list->GetItemCount(), 12);
}

// The file is read on a worker behind the import's progress dialog, with the main window disabled and
// the links added a batch at a time; Cancel ends the import and keeps the links added so far.
TEST_F(LinkListTest, ImportRunsBehindItsProgressDialogAndCancelKeepsTheLinksAdded)
{
    UseLinks({{"http://kept.test/"}});
    constexpr long kLines = 60000;
    const std::string path = TestFolder() + "/many-links.txt";
    {
        std::ofstream out(path);
        for (long i = 0; i < kLines; ++i)
            out << "http://many.example.test/" << i << "\n";
    }
    long atCancel = -1;
    bool frameWasDisabled = false;
    auto whileImporting = [&](wxIdleEvent& event) {
        event.Skip();
        CLinkImportDlg* dialog = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* import = dynamic_cast<CLinkImportDlg*>(top); import && import->IsRunning())
                dialog = import;
        if (!dialog || atCancel != -1 || list->GetItemCount() == 1)
            return;
        frameWasDisabled = !Frame()->IsEnabled();
        EXPECT_TRUE(dialog->IsShown());
        atCancel = list->GetItemCount();
        PressButton(dialog, wxID_CANCEL);
    };
    wxTheApp->Bind(wxEVT_IDLE, whileImporting);
    list->ImportLinksFromFile(path);
    wxTheApp->Unbind(wxEVT_IDLE, whileImporting);

    ASSERT_GT(atCancel, 1);
    EXPECT_LT(atCancel, kLines + 1);
    EXPECT_EQ(list->GetItemCount(), atCancel);
    EXPECT_EQ(g_appData.m_arrLinks.size(), static_cast<size_t>(atCancel));
    EXPECT_EQ(Cell(1, 0), "http://many.example.test/0");
    EXPECT_EQ(Cell(atCancel - 1, 0), "http://many.example.test/" + std::to_string(atCancel - 2));
    EXPECT_TRUE(frameWasDisabled);
    EXPECT_TRUE(Frame()->IsEnabled());
    EXPECT_TRUE(Doc()->IsModified());
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<CLinkImportDlg*>(top) && top->IsShown());

    // Not cancelled, the whole file comes in.
    list->ImportLinksFromFile(path);
    EXPECT_EQ(list->GetItemCount(), atCancel + kLines);
    EXPECT_EQ(Cell(atCancel + kLines - 1, 0), "http://many.example.test/" + std::to_string(kLines - 1));
    EXPECT_TRUE(RecordedMessages().empty());
}

// A taker that needs longer than the aim for its records is handed fewer at each take, down to one
// batch of the job, so that a costly stretch of adding (or a loaded machine) keeps the window's pauses
// short; every record still comes, in file order.
TEST_F(LinkListTest, TheImportHandsASlowTakerFewerLinksAtATime)
{
    constexpr size_t kLines = 30000;
    const std::string path = TestFolder() + "/slow-taker.txt";
    {
        std::ofstream out(path);
        for (size_t i = 0; i < kLines; ++i)
            out << "http://slow.example.test/" << i << "\n";
    }
    auto job = std::make_unique<CLinkImportJob>();
    ASSERT_TRUE(job->Open(path));
    const size_t batch = CLinkImportJob::Limits().batchSize;
    std::vector<size_t> takes;
    std::vector<std::string> addresses;
    CLinkImportDlg dialog(Frame(), std::move(job), [&](std::vector<std::unique_ptr<LINKINFO>> records) {
        takes.push_back(records.size());
        for (const auto& link : records)
            addresses.push_back(FieldText(link->m_szlink));
        std::this_thread::sleep_for(std::chrono::milliseconds(CLinkImportDlg::kTakeAimMs + 5));
    });
    EXPECT_EQ(dialog.RunImport(), kLines);

    ASSERT_GT(takes.size(), 4u);
    EXPECT_LE(takes[0], CLinkImportDlg::kMostPerTake);
    // Halved at each take from the most: after three, a take is one batch of the job.
    ASSERT_LE(CLinkImportDlg::kLeastPerTake, batch);
    for (size_t i = 1; i < takes.size(); ++i)
        EXPECT_LE(takes[i], std::max(CLinkImportDlg::kMostPerTake >> i, batch)) << "take " << i;
    ASSERT_EQ(addresses.size(), kLines);
    for (size_t i = 0; i < kLines; ++i)
        ASSERT_EQ(addresses[i], "http://slow.example.test/" + std::to_string(i)) << i;
}

// The back-link search asks the project's index of addresses whether a found link is new; every change
// the list makes to the links (on a sorted list, whose rows are not the array's order) keeps it true.
TEST_F(LinkListTest, TheIndexOfAddressesFollowsDeleteCutEditAndImport)
{
    UseLinks({{"http://d.test/"}, {"http://a.test/"}, {"http://c.test/"}, {"http://b.test/"}});
    const std::vector<std::string> probes = {"http://a.test/", "http://a2.test/", "http://b.test/",
                                             "http://c.test/", "http://d.test/", "http://e.test/"};
    auto known = [&] {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        std::string answers;
        for (const std::string& probe : probes)
            answers += g_appData.m_arrLinks.ContainsAddress(probe) ? '1' : '0';
        return answers;
    };
    auto selectLink = [&](const std::string& address) {
        for (LINKINFO* link : g_appData.m_arrLinks)
            if (FieldText(link->m_szlink) == address)
                SelectOnly({list->RowOfRecord(link)});
    };
    auto listCommand = [&](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        list->GetEventHandler()->ProcessEvent(command);
    };
    const std::string again = TestFolder() + "/again.txt";
    {
        std::ofstream out(again);
        out << "http://b.test/\nhttp://e.test/\n";
    }
    SortBy(CLinkListView::COL_URL);

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* known;  // for a, a2, b, c, d, e
    };
    const Step steps[] = {
        {"asked first", [] {}, "101110"},
        {"delete", [&] { selectLink("http://b.test/"); listCommand(ID_LINK_DELETE); }, "100110"},
        {"cut", [&] { selectLink("http://c.test/"); SendCommand(wxID_CUT); }, "100010"},
        {"edit",
         [&] {
             selectLink("http://a.test/");
             DialogAnswerer answers([](wxDialog* dialog) {
                 dialog->CallAfter([dialog] {
                     static_cast<wxTextCtrl*>(dialog->FindWindow(CAddLinkDlg::IDC_LINK))->ChangeValue("http://a2.test/");
                     PressButton(dialog, wxID_OK);
                 });
                 return int(wxID_NONE);
             });
             listCommand(ID_LINK_EDIT);
         },
         "010010"},
        {"import", [&] { list->ImportLinksFromFile(again); }, "011011"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(known(), step.known) << step.what;
    }
    EXPECT_EQ(ArrayUrls(), (std::vector<std::string>{"http://d.test/", "http://a2.test/", "http://b.test/",
                                                     "http://e.test/"}));
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(LinkListTest, ImportAndOutputThroughTheirFileDialogsFromAnyView)
{
    UseLinks({{"http://z.test/", "Zed", 3}, {"http://y.test/", "Why & how", -1}});
    const std::string source = TestFolder() + "/import.txt";
    std::ofstream(source) << "http://imported.test/\n";
    list->ToggleColumn(CLinkListView::COL_TITLE);
    SortBy(CLinkListView::COL_URL);
    // The site list is active: the two commands still act on the link list.
    Frame()->GetItemView()->SelectTab("Search Engine Submit");
    Frame()->SetActiveView(SiteList());

    // Each dialog's filters, as its file chooser shows and applies them: in any letter case.
    std::vector<std::string> filterNames;
    std::vector<std::vector<bool>> shown;
    std::vector<std::string> proposed;
    const std::vector<std::string> probes = {"links.txt", "LINKS.TXT", "Links.Txt", "links.htm", "links.Xml",
                                             "links.xlsx", "links.txt.bak", "links"};
    auto answerWith = [&](const std::string& path) {
        return [&, path](wxDialog* dialog) {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            EXPECT_NE(files, nullptr);
            if (!files)
                return int(wxID_CANCEL);
            proposed.push_back(files->GetFilename().utf8_string());
            filterNames = FilterNames(*files);
            shown = FiltersShowing(*files, probes);
            files->SetPath(wxString::FromUTF8(path));
            return int(wxID_OK);
        };
    };
    {
        DialogAnswerer answers(answerWith(source));
        EXPECT_TRUE(IsCommandEnabled(ID_IMPORT_LINKS));
        SendCommand(ID_IMPORT_LINKS);
    }
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(filterNames, std::vector<std::string>{"TEXT (*.TXT)"});
    EXPECT_EQ(shown, (std::vector<std::vector<bool>>{{true, true, true, false, false, false, false, false}}));
    const std::string target = TestFolder() + "/links.csv";
    {
        DialogAnswerer answers(answerWith(target));
        EXPECT_TRUE(IsCommandEnabled(ID_OUTPUT_LINKS));
        SendCommand(ID_OUTPUT_LINKS);
    }
    EXPECT_EQ(filterNames, (std::vector<std::string>{"TXT File (*.TXT)", "HTML File (*.HTM)", "XML File (*.XML)",
                                                     "Excel File (*.XLSX)"}));
    EXPECT_EQ(shown, (std::vector<std::vector<bool>>{{true, true, true, false, false, false, false, false},
                                                     {false, false, false, true, false, false, false, false},
                                                     {false, false, false, false, true, false, false, false},
                                                     {false, false, false, false, false, true, false, false}}));
    // Neither dialog proposes a name: the file chooser would take "*.TXT" for one.
    EXPECT_EQ(proposed, (std::vector<std::string>{"", ""}));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(ReadWholeFile(target, bytes));
    // The shown columns in index order, the rows as sorted; the imported row came last.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Link URL,Link Title,Rank\r\nhttp://y.test/,Why & how,-\r\nhttp://z.test/,Zed,3\r\n"
              "http://imported.test/,,0\r\n");

    // A cancelled dialog writes nothing.
    {
        DialogAnswerer answers([](wxDialog*) { return int(wxID_CANCEL); });
        SendCommand(ID_OUTPUT_LINKS);
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    EXPECT_TRUE(RecordedMessages().empty());

    // An export that cannot be written.
    EXPECT_FALSE(list->OutputLinksToFile(source + "/links.xml"));
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Create file error!"});
}

// The file type chosen in the save dialog decides the format of a name typed without a known
// extension, and the name gets that type's extension; a known extension decides by itself.
TEST_F(LinkListTest, OutputTakesTheChosenTypeForANameWithoutAKnownExtension)
{
    UseLinks({{"http://a.test/", "A", 2}});
    const struct {
        int type;  // the filter chosen: TXT, HTML, XML, Excel
        const char* typed;
        const char* written;
        const char* starts;  // the written file's first bytes
    } cases[] = {
        {3, "links-nox", "links-nox.XLSX", "PK\x03\x04"},
        {1, "links-nox", "links-nox.HTM", "<meta charset=\"utf-8\"><table border"},
        {2, "links-nox", "links-nox.XML", "<?xml"},
        {0, "links-nox", "links-nox.TXT", "Link URL,Rank\r\n"},
        {3, "links.xml", "links.xml", "<?xml"},
        {2, "links.Txt", "links.Txt", "Link URL,Rank\r\n"},
        {0, "links.xlsx", "links.xlsx", "PK\x03\x04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.typed);
        const std::string folder = TestFolder() + "/out-" + std::to_string(c.type) + "-" + c.typed;
        std::filesystem::create_directories(folder);
        {
            DialogAnswerer answers([&](wxDialog* dialog) {
                auto* files = dynamic_cast<wxFileDialog*>(dialog);
                if (!files)
                    return int(wxID_CANCEL);
                files->SetFilterIndex(c.type);
                files->SetPath(wxString::FromUTF8(folder + "/" + c.typed));
                return int(wxID_OK);
            });
            SendCommand(ID_OUTPUT_LINKS);
            EXPECT_EQ(answers.seen.size(), 1u);
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{c.written});
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(ReadWholeFile(folder + "/" + c.written, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind(c.starts, 0), 0u);
    }

    // A file that only the added extension names: the dialog asked about the name as typed, so the
    // export asks before replacing it.
    const std::string old = TestFolder() + "/kept.XML";
    std::ofstream(old) << "old";
    for (int answer : {wxID_NO, wxID_YES}) {
        std::vector<std::string> questions;
        DialogAnswerer answers([&](wxDialog* dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
                files->SetFilterIndex(2);
                files->SetPath(wxString::FromUTF8(TestFolder() + "/kept"));
                return int(wxID_OK);
            }
            if (auto* question = dynamic_cast<wxMessageDialog*>(dialog))
                questions.push_back(question->GetMessage().utf8_string());
            return answer;
        });
        SendCommand(ID_OUTPUT_LINKS);
        EXPECT_EQ(questions, std::vector<std::string>{old + " already exists.\nDo you want to replace it?"});
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(ReadWholeFile(old, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind(answer == wxID_YES ? "<?xml" : "old", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(TestFolder() + "/kept"));
    EXPECT_TRUE(RecordedMessages().empty());
}

// Save as the dialog comes, with no name typed, writes nothing; a name with a wildcard names no file: the
// save dialog comes back with its name empty, and no file named "*.TXT" is ever written.
TEST_F(LinkListTest, OutputWritesNoFileNamedAfterAWildcard)
{
    UseLinks({{"http://a.test/", "A", 2}});
    const std::string folder = TestFolder() + "/wildcards";
    std::filesystem::create_directories(folder);
    auto written = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        for (const char* name : {"*.TXT", ".TXT"})
            if (std::filesystem::exists(name))
                names.push_back(std::string("(working folder) ") + name);
        std::sort(names.begin(), names.end());
        return names;
    };
    const struct {
        const char* what;
        std::vector<std::string> typed;  // the name typed at each showing; "" saves as the dialog came
        bool cancelLast;                 // the last showing is cancelled
        std::vector<std::string> written;
    } cases[] = {
        {"Save with no name typed", {""}, false, {}},
        {"a pattern, then Cancel", {"*.TXT"}, true, {}},
        {"patterns, then a name", {"*.TXT", "*", "link?", "links"}, false, {"links.TXT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> proposed;
        size_t showing = 0;
        {
            DialogAnswerer answers([&](wxDialog* dialog) {
                auto* files = dynamic_cast<wxFileDialog*>(dialog);
                if (!files || showing > c.typed.size())
                    return int(wxID_CANCEL);
                proposed.push_back(files->GetFilename().utf8_string());
                if (showing == c.typed.size())
                    return int(wxID_CANCEL);
                const std::string typed = c.typed[showing++];
                if (!typed.empty())
                    files->SetPath(wxString::FromUTF8(folder + "/" + typed));
                return int(wxID_OK);
            });
            SendCommand(ID_OUTPUT_LINKS);
        }
        const size_t showings = c.typed.size() + (c.cancelLast ? 1 : 0);
        EXPECT_EQ(proposed, std::vector<std::string>(showings, ""));
        EXPECT_EQ(written(), c.written);
    }
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(LinkListTest, NotesAreSavedWithTheProjectAndReopened)
{
    UseLinks({{"http://noted.test/"}});
    CopyField(g_appData.m_arrLinks[0]->m_sznote, "call in May");
    const std::string path = TestFolder() + "/notes.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(path));
    ASSERT_TRUE(Doc()->OnOpenDocument(path));
    list = Frame()->GetItemView()->m_pLinkList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(g_appData.m_arrLinks.size(), 1u);
    EXPECT_STREQ(g_appData.m_arrLinks[0]->m_sznote, "call in May");
    list->ToggleColumn(CLinkListView::COL_NOTE);
    EXPECT_EQ(Cell(0, CLinkListView::COL_NOTE), "call in May");
}

// A large project opened through the document (File > Open), then added to by a back-link search's
// pages: the links and the rows both grow into larger blocks a step at a time over the pages, and the
// list shows every link of the project, in the project's order, each row found by its record.
TEST_F(LinkListTest, ALargeOpenedProjectTakesFoundPagesInOrder)
{
    constexpr int kSaved = 6000, kPages = 15, kPerPage = 100;
    for (int i = 0; i < kSaved; ++i) {
        auto* link = new LINKINFO();
        CopyField(link->m_szlink, "http://saved-" + std::to_string(i) + ".test/");
        g_appData.m_arrLinks.push_back(link);
    }
    const std::string path = TestFolder() + "/large.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(path));
    ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
    list = Frame()->GetItemView()->m_pLinkList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), kSaved);

    for (int page = 0; page < kPages; ++page) {
        std::vector<RankedCandidate> ranked;
        for (int i = 0; i < kPerPage; ++i)
            ranked.push_back({{"http://found-" + std::to_string(page) + "-" + std::to_string(i) + ".test/", "Found"}, 2});
        const std::vector<LINKINFO*> added = AppendNewLinks(ranked);
        ASSERT_EQ(added.size(), static_cast<size_t>(kPerPage));
        ASSERT_TRUE(PostNotify(list->GetNotifyId(), WM_LINK_FOUND, added.front(), kPerPage));
        const long rows = kSaved + (page + 1) * kPerPage;
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == rows; }, std::chrono::seconds(5))) << page;
    }
    ASSERT_EQ(static_cast<size_t>(list->GetItemCount()), g_appData.m_arrLinks.size());
    for (long row = 0; row < list->GetItemCount(); ++row) {
        ASSERT_EQ(list->RowLink(row), g_appData.m_arrLinks[static_cast<size_t>(row)]) << row;
        ASSERT_EQ(list->RowOfRecord(list->RowLink(row)), row);
    }
    EXPECT_EQ(Cell(kSaved, CLinkListView::COL_URL), "http://found-0-0.test/");
    EXPECT_EQ(Cell(list->GetItemCount() - 1, CLinkListView::COL_RANK), "2");
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(LinkListTest, PrintPreviewShowsTheListAsItIsShown)
{
    UseLinks({{"http://c.test/", "C"}, {"http://a.test/", "A"}, {"http://b.test/", "B"}});
    SortBy(CLinkListView::COL_URL);
    EXPECT_TRUE(IsCommandEnabled(wxID_PRINT));
    EXPECT_TRUE(IsCommandEnabled(wxID_PREVIEW));
    SendCommand(wxID_PREVIEW);
    CListPreviewFrame* frame = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<CListPreviewFrame*>(top))
            frame = preview;
    ASSERT_NE(frame, nullptr);
    auto* printout = dynamic_cast<CListPrintout*>(frame->GetPreview()->GetPrintout());
    ASSERT_NE(printout, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return printout->PagesDrawn() > 0; }));
    const CListPrintLayout& layout = printout->Layout();
    EXPECT_EQ(layout.Rows(), 3);
    EXPECT_EQ(printout->PageCount(), 1);
    // The default widths show the address and the rank only.
    EXPECT_TRUE(CListPrintLayout::IsDrawn(layout.HeaderCell(CLinkListView::COL_URL)));
    EXPECT_FALSE(CListPrintLayout::IsDrawn(layout.HeaderCell(CLinkListView::COL_TITLE)));
    EXPECT_EQ(printout->GetTitle().utf8_string(), "Quillmark");
    frame->Close(true);
    PumpPending();
}

}  // namespace
