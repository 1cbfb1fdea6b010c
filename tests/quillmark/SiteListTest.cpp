// The site list: finding, sorting, selecting, stepping and its context menus.

#include "tests/quillmark/AppHarness.h"
#include "tests/core/EngineTestSupport.h"
#include "tests/support/ListRowInput.h"
#include "tests/support/MainFrameChecks.h"
#include "tests/support/RealInput.h"

#include "quillmark/core/AppData.h"
#include "core/AutoSubmitDlg.h"
#include "core/TextUtil.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"
#include "ui/CellComboBox.h"
#include "ui/ListPrinter.h"

#include <wx/fdrepdlg.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <map>

namespace {

class SiteListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
        list = SiteList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 339);
        // A click, Up or Down opens the row's site in the browser pane: every site of these tests is
        // a page of the loopback fixture, never the site's real address.
        for (SEARCHENGINE* site : g_appData.m_arrEngines)
            CopyField(site->szurl, server.Url("/form/any?answer=ok"));
        Doc()->Modify(false);
    }
    void TearDown() override
    {
        if (Frame())
            QuitProgram();
    }

    std::vector<long> Selected() const { return list->SelectedRows(); }
    void SelectOnly(std::initializer_list<long> rows)
    {
        for (long row : list->SelectedRows())
            list->SetRowSelected(row, false);
        for (long row : rows)
            list->SetRowSelected(row, true);
    }
    std::string Cell(long row, int col) const { return list->GetItemText(row, col).utf8_string(); }
    long LastRowWith(const std::string& text) const
    {
        for (long row = list->GetItemCount() - 1; row >= 0; --row)
            for (int col = 0; col < list->GetColumnCount(); ++col)
                if (Cell(row, col).find(text) != std::string::npos)
                    return row;
        return -1;
    }

    engine_test::FixtureServer server;
    CQuillmarkView* list = nullptr;
};

TEST_F(SiteListTest, FindMatchesCellsByCaseAndWholeCell)
{
    const long firstUsa = [this] {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (Cell(row, CQuillmarkView::COL_COUNTRY) == "USA")
                return row;
        return -1L;
    }();
    ASSERT_NE(firstUsa, -1);
    struct Case {
        const char* text;
        bool matchCase;
        bool wholeCell;
        long expected;
    };
    const Case cases[] = {
        {"US", false, false, firstUsa},  // "USA" contains "US"
        {"US", false, true, -1},         // no cell is "US" itself
        {"usa", false, true, firstUsa},
        {"usa", true, true, -1},     // with match case "usa" is no "USA"
        {"USA", true, true, firstUsa},
        {"Aardvarkbusiness", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SelectOnly({});
        EXPECT_EQ(list->FindItem(c.text, c.matchCase, c.wholeCell, true, false), c.expected);
        if (c.expected != -1) {
            EXPECT_EQ(Selected(), std::vector<long>{c.expected});
        }
    }
}

TEST_F(SiteListTest, FindStartsAtTheSelectionAndFindNextSkipsIt)
{
    SelectOnly({10, 20});
    const long next = list->FindItem("AUTO", false, true, true, false);
    EXPECT_GE(next, 10);
    EXPECT_EQ(Selected(), std::vector<long>{next});
    const long after = list->FindItem("AUTO", false, true, true, true);
    EXPECT_GT(after, next);

    // Upward with no selection: "Find Next" starts at the last row.
    SelectOnly({});
    const long last = list->GetItemCount() - 1;
    EXPECT_EQ(list->FindItem(Cell(last, 0), true, true, false, true), last);
    // Downward, nothing past the last row.
    EXPECT_EQ(list->FindItem("Aardvark", true, true, true, true), -1);
    EXPECT_EQ(Selected(), std::vector<long>{last});  // a failed search leaves the selection
}

TEST_F(SiteListTest, FindDialogSearchesHidesAndReportsNotFound)
{
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_FINDNEXT));
    SendCommand(wxID_FIND);
    wxFindReplaceDialog* dialog = list->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_FINDNEXT));  // no text yet

    auto search = [&](const char* text, int flags, wxEventType type) {
        // As the dialog's Find button does: the search data take the text and flags, then the event goes out.
        wxFindDialogEvent event(type, dialog->GetId());
        event.SetEventObject(dialog);
        event.SetFindString(text);
        event.SetFlags(flags);
        dialog->Send(event);
    };
    search("Google UK", wxFR_DOWN | wxFR_WHOLEWORD | wxFR_MATCHCASE, wxEVT_FIND);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Cell(Selected().front(), 0), "Google UK");
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_TRUE(IsCommandEnabled(ID_EDIT_FINDNEXT));

    // Upward from "Google UK": the search starts at the selected row itself; "Find Next" from the menu
    // skips it.
    const long uk = Selected().front();
    search("google", 0, wxEVT_FIND);
    EXPECT_EQ(Selected(), std::vector<long>{uk});
    SendCommand(ID_EDIT_FINDNEXT);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected().front(), uk - 1);
    EXPECT_EQ(Cell(uk - 1, 0), "Google TW");

    search("No Such Engine", wxFR_DOWN, wxEVT_FIND_NEXT);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Not found!"});

    // A second "Find" makes a new dialog; closing it forgets it.
    SendCommand(wxID_FIND);
    ASSERT_NE(list->GetFindDialog(), nullptr);
    wxFindDialogEvent close(wxEVT_FIND_CLOSE, list->GetFindDialog()->GetId());
    close.SetEventObject(list->GetFindDialog());
    list->GetFindDialog()->Send(close);
    EXPECT_EQ(list->GetFindDialog(), nullptr);
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_FINDNEXT));
}

TEST_F(SiteListTest, HeaderClickSortsAsTextAndRowsKeepTheirRecords)
{
    // A rank of 10 sorts between 1 and 2 when ranks are compared as text.
    SEARCHENGINE* tenth = list->RowSite(5);
    tenth->rank = 10;
    list->OnRowUpdated(tenth, 0);  // a stale row index: the row is found by its record
    EXPECT_EQ(Cell(5, CQuillmarkView::COL_RANK), "10");

    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.SetEventObject(list);
    click.m_col = CQuillmarkView::COL_RANK;
    list->GetEventHandler()->ProcessEvent(click);
    std::vector<std::string> ranks;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        ranks.push_back(Cell(row, CQuillmarkView::COL_RANK));
        ASSERT_EQ(Cell(row, 0), list->RowSite(row)->szname);
        ASSERT_EQ(Cell(row, CQuillmarkView::COL_RANK), std::to_string(list->RowSite(row)->rank));
    }
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
    const auto ten = std::find(ranks.begin(), ranks.end(), "10");
    ASSERT_NE(ten, ranks.end());
    EXPECT_EQ(*(ten - 1), "1");
    EXPECT_EQ(*(ten + 1), "2");

    // A second click on the same header reverses the order.
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Cell(0, CQuillmarkView::COL_RANK), "9");

    // Names sort without regard to case.
    click.m_col = CQuillmarkView::COL_NAME;
    list->GetEventHandler()->ProcessEvent(click);
    for (long row = 1; row < list->GetItemCount(); ++row)
        ASSERT_LE(UpperAscii(Cell(row - 1, 0)), UpperAscii(Cell(row, 0)));
}

// Rows with equal texts in the sorted column keep the order they had before, in either direction, so
// that a sort by one column after another orders by both.
TEST_F(SiteListTest, SortingKeepsRowsWithEqualTextsInTheirOrder)
{
    const struct {
        int column;
        bool ascending;
    } sorts[] = {
        {CQuillmarkView::COL_TYPE, true},     {CQuillmarkView::COL_COUNTRY, false},
        {CQuillmarkView::COL_TYPE, false},    {CQuillmarkView::COL_RANK, true},
        {CQuillmarkView::COL_COUNTRY, true},  {CQuillmarkView::COL_STATE, false},
    };
    for (const auto& sort : sorts) {
        SCOPED_TRACE("column " + std::to_string(sort.column) + (sort.ascending ? " up" : " down"));
        std::map<const SEARCHENGINE*, long> before;
        for (long row = 0; row < list->GetItemCount(); ++row)
            before[list->RowSite(row)] = row;
        list->SortByColumn(sort.column, sort.ascending);
        int ties = 0;
        for (long row = 1; row < list->GetItemCount(); ++row) {
            const std::string above = UpperAscii(Cell(row - 1, sort.column));
            const std::string below = UpperAscii(Cell(row, sort.column));
            ASSERT_TRUE(sort.ascending ? above <= below : above >= below) << row;
            if (above == below) {
                ++ties;
                ASSERT_LT(before[list->RowSite(row - 1)], before[list->RowSite(row)]) << row << " " << below;
            }
        }
        EXPECT_GT(ties, 100);
    }
}

TEST_F(SiteListTest, UpAndDownStepTheFirstSelectedRowWithinTheList)
{
    const long last = list->GetItemCount() - 1;
    struct Case {
        std::vector<long> before;
        int command;
        std::vector<long> after;
    };
    const Case cases[] = {
        {{}, ID_UP, {0}},
        {{}, ID_DOWN, {0}},
        {{0}, ID_UP, {0}},
        {{5}, ID_UP, {4}},
        {{5}, ID_DOWN, {6}},
        {{last}, ID_DOWN, {last}},
        {{3, 5}, ID_DOWN, {4, 5}},  // only the first selected row moves
        {{3, 5}, ID_UP, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before.size() << " selected, command " << c.command);
        for (long row : list->SelectedRows())
            list->SetRowSelected(row, false);
        for (long row : c.before)
            list->SetRowSelected(row, true);
        SendCommand(c.command);
        EXPECT_EQ(Selected(), c.after);
    }
}

TEST_F(SiteListTest, SelectAllAndInvertSelection)
{
    SelectOnly({1, 2});
    SendCommand(ID_EDIT_INVERTSELECTION);
    EXPECT_EQ(list->GetSelectedItemCount(), 337);
    EXPECT_FALSE(list->IsRowSelected(1));
    EXPECT_TRUE(list->IsRowSelected(0));
    SendCommand(ID_EDIT_SELECTALL);
    EXPECT_EQ(list->GetSelectedItemCount(), 339);
    SendCommand(ID_EDIT_INVERTSELECTION);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
}

TEST_F(SiteListTest, RightClickKeepsTheSelectionItHitsAndPicksTheMenu)
{
    // Rows 0 ("Aardvark", SEMI), 1 and 2 (AUTO) selected: a right-click on any of them keeps all three.
    ASSERT_EQ(list->RowSite(0)->nmethod, SUBMIT_MANUAL);
    SelectOnly({0, 1, 2});
    EXPECT_EQ(list->PrepareContextMenu(1), CQuillmarkView::MENU_AUTO);
    EXPECT_EQ(Selected(), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(list->PrepareContextMenu(0), CQuillmarkView::MENU_AUTO);
    EXPECT_EQ(Selected(), (std::vector<long>{0, 1, 2}));
    // Beside the rows, the selection stays as it is.
    EXPECT_EQ(list->PrepareContextMenu(-1), CQuillmarkView::MENU_AUTO);
    EXPECT_EQ(Selected(), (std::vector<long>{0, 1, 2}));

    // On a row outside the selection: that row alone, and the menu that fits it.
    std::vector<long> semi;
    for (long row = 0; row < list->GetItemCount() && semi.size() < 3; ++row)
        if (list->RowSite(row)->nmethod == SUBMIT_MANUAL)
            semi.push_back(row);
    SelectOnly({1, semi[1]});
    EXPECT_EQ(list->PrepareContextMenu(semi[2]), CQuillmarkView::MENU_SEMI);
    EXPECT_EQ(Selected(), std::vector<long>{semi[2]});
    EXPECT_EQ(list->PrepareContextMenu(2), CQuillmarkView::MENU_AUTO);
    EXPECT_EQ(Selected(), std::vector<long>{2});
}

TEST_F(SiteListTest, AutoSubmitOfManualSitesShowsNoDialogButRefreshesStates)
{
    std::vector<long> semi;
    for (long row = 0; row < list->GetItemCount() && semi.size() < 2; ++row)
        if (list->RowSite(row)->nmethod == SUBMIT_MANUAL)
            semi.push_back(row);
    SelectOnly({semi[0], semi[1]});
    // A state written behind the list's back shows once the command has run.
    CopyField(list->RowSite(7)->szstate, "Submit-Error");
    DialogAnswerer none([](wxDialog* dialog) {
        ADD_FAILURE() << "no dialog expected: " << dialog->GetTitle();
        return int(wxID_CANCEL);
    });
    wxCommandEvent event(wxEVT_MENU, ID_AUTO_SUBMIT_SELECTED);
    list->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Cell(7, CQuillmarkView::COL_STATE), "Submit-Error");
}

TEST_F(SiteListTest, RankUpdateEndIsReported)
{
    list->OnRankUpdateDone();
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Page Rank update finished!"});
    // A worker's update for a record no row shows changes nothing.
    SEARCHENGINE stranger{};
    stranger.rank = 7;
    list->OnRowUpdated(&stranger, 3);
    list->OnRowUpdated(nullptr, 3);
    EXPECT_EQ(Cell(3, CQuillmarkView::COL_RANK), std::to_string(list->RowSite(3)->rank));
}

}  // namespace

namespace {

TEST_F(SiteListTest, CellsAreFoundUnderThePointerAndAClickSelectsTheRow)
{
    for (long row : {0L, 3L, 7L}) {
        for (int col = 0; col < list->GetColumnCount(); ++col) {
            wxRect cell;
            ASSERT_TRUE(list->GetSubItemRect(row, col, cell));
            int hitColumn = -1;
            const wxPoint centre = cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2);
            EXPECT_EQ(list->HitTestCell(list->ItemPointToRows(centre), &hitColumn), row);
            EXPECT_EQ(hitColumn, col);
        }
    }

    // A real click on row 6's country cell.
    wxRect cell;
    ASSERT_TRUE(list->GetSubItemRect(6, CQuillmarkView::COL_COUNTRY, cell));
    wxUIActionSimulator mouse;
    mouse.MouseMove(list->ItemPointToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
    mouse.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return Selected() == std::vector<long>{6}; }, std::chrono::seconds(10)));
    EXPECT_EQ(Frame()->GetActiveView(), list);
}

}  // namespace

namespace {

// Real clicks with and without Shift and Control: Shift+click selects from the row clicked last to
// the clicked row, whatever else the click before did (a click on the state cell opens the state
// editor and leaves the selection alone; Up moves the selection without a click).
TEST_F(SiteListTest, ShiftClickSelectsFromTheRowClickedLast)
{
    const int kName = CQuillmarkView::COL_NAME, kState = CQuillmarkView::COL_STATE;
    const struct {
        long row;
        int column;
        int modifiers;
        std::vector<long> selected;
    } clicks[] = {
        {3, kName, wxMOD_NONE, {3}},
        {5, kName, wxMOD_SHIFT, {3, 4, 5}},
        {1, kName, wxMOD_SHIFT, {1, 2, 3}},
        {7, kState, wxMOD_NONE, {1, 2, 3}},
        {9, kName, wxMOD_SHIFT, {7, 8, 9}},
        {12, kName, wxMOD_CONTROL, {7, 8, 9, 12}},
        {10, kName, wxMOD_SHIFT, {10, 11, 12}},
        {14, kName, wxMOD_SHIFT | wxMOD_CONTROL, {10, 11, 12, 13, 14}},
        {4, kName, wxMOD_NONE, {4}},
        {-1, 0, wxMOD_NONE, {3}},  // Up
        {6, kName, wxMOD_SHIFT, {4, 5, 6}},
    };
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    int step = 0;
    for (const auto& click : clicks) {
        SCOPED_TRACE("step " + std::to_string(step++));
        if (click.row == -1) {
            SendCommand(ID_UP);
        } else {
            wxRect cell;
            ASSERT_TRUE(list->GetSubItemRect(click.row, click.column, cell));
            // Clicks land on alternate sides of their cells, so that no two make a double-click.
            const int x = step % 2 ? cell.width / 4 : 3 * cell.width / 4;
            ClickWithModifiers(list->ItemPointToScreen(cell.GetPosition() + wxPoint(x, cell.height / 2)),
                               click.modifiers);
        }
        EXPECT_TRUE(PumpUntil([&] { return Selected() == click.selected; }, std::chrono::seconds(10)))
            << ::testing::PrintToString(Selected());
        if (list->GetStateEditor()->IsShown())
            list->GetStateEditor()->Hide();
    }
}

}  // namespace

namespace {

// The number of sites the dispatcher was given, for each "Auto Submit" (the dispatcher is not run).
class DispatcherCounts {
public:
    DispatcherCounts()
        : m_answers([this](wxDialog* dialog) {
              if (auto* dispatcher = dynamic_cast<CAutoSubmitDlg*>(dialog))
                  counts.push_back(dispatcher->FindWindow(IDC_AUTOSUBMIT_TOTAL)->GetLabel().utf8_string());
              else
                  ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
              return int(wxID_CANCEL);
          })
    {
    }
    std::vector<std::string> counts;

private:
    DialogAnswerer m_answers;
};

// Click a row, Shift+click the row two below, right-click the middle one and choose "Auto Submit": the
// dispatcher gets all three sites. A right-click on a row outside the selection submits that row alone.
TEST_F(SiteListTest, RightClickInsideASelectionSubmitsAllOfIt)
{
    auto automatic = [this](long row) { return list->RowSite(row)->nmethod != SUBMIT_MANUAL; };
    long first = -1;
    for (long row = 1; row + 2 < list->GetItemCount() && first == -1; ++row)
        if (automatic(row) && automatic(row + 1) && automatic(row + 2))
            first = row;
    ASSERT_NE(first, -1);
    long other = first + 3;
    while (other < list->GetItemCount() && !automatic(other))
        ++other;
    ASSERT_LT(other, list->GetCountPerPage()) << "the rows must be in view together";
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    PumpPending();

    DispatcherCounts dispatcher;
    ClickWithModifiers(RowScreenPoint(list, first, 20), wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([&] { return Selected() == std::vector<long>{first}; }, std::chrono::seconds(10)));
    ClickWithModifiers(RowScreenPoint(list, first + 2, 60), wxMOD_SHIFT);
    const std::vector<long> range{first, first + 1, first + 2};
    ASSERT_TRUE(PumpUntil([&] { return Selected() == range; }, std::chrono::seconds(10)));

    ASSERT_TRUE(PickFromContextMenu(list, first + 1, 0));  // "Auto Submit"
    EXPECT_TRUE(PumpUntil([&] { return dispatcher.counts.size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(dispatcher.counts, std::vector<std::string>{"3"});
    EXPECT_EQ(Selected(), range);

    ASSERT_TRUE(PickFromContextMenu(list, other, 0));
    EXPECT_TRUE(PumpUntil([&] { return dispatcher.counts.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(dispatcher.counts, (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(Selected(), std::vector<long>{other});
}

// Find, Find Next and the toolbar's Up and Down scroll the row they select wholly into view, from a
// list scrolled to its top or to its end.
TEST_F(SiteListTest, FindAndUpAndDownScrollTheSelectedRowWhollyIntoView)
{
    const long last = list->GetItemCount() - 1;
    auto scrollTo = [this](long row) {
        list->EnsureVisible(row);
        PumpPending();
    };
    scrollTo(0);
    ASSERT_EQ(list->GetTopItem(), 0);

    SendCommand(wxID_FIND);
    wxFindReplaceDialog* dialog = list->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    wxFindDialogEvent find(wxEVT_FIND, dialog->GetId());
    find.SetEventObject(dialog);
    find.SetFindString("google");
    find.SetFlags(wxFR_DOWN);
    dialog->Send(find);
    ASSERT_EQ(Selected().size(), 1u);
    const long found = Selected().front();
    EXPECT_GT(found, list->GetCountPerPage());  // the row was out of sight
    EXPECT_TRUE(RowWhollyShown(list, found)) << found;

    scrollTo(0);
    SendCommand(ID_EDIT_FINDNEXT);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_GT(Selected().front(), found);
    EXPECT_TRUE(RowWhollyShown(list, Selected().front())) << Selected().front();

    // Down from the lowest row in view (the next is cut off or hidden), Up from the top row of a list
    // scrolled to its end.
    scrollTo(0);
    const long lowest = list->GetTopItem() + list->GetCountPerPage() - 1;
    SelectOnly({lowest});
    for (int step = 1; step <= 3; ++step) {
        SendCommand(ID_DOWN);
        ASSERT_EQ(Selected(), std::vector<long>{lowest + step});
        EXPECT_TRUE(RowWhollyShown(list, lowest + step)) << step;
    }
    scrollTo(last);
    const long top = list->GetTopItem();
    ASSERT_GT(top, 0);
    SelectOnly({top});
    SendCommand(ID_UP);
    ASSERT_EQ(Selected(), std::vector<long>{top - 1});
    EXPECT_TRUE(RowWhollyShown(list, top - 1));
}

}  // namespace

namespace {

// Print Preview takes the keyboard when it opens: Esc closes it without a click on it.
TEST_F(SiteListTest, PrintPreviewTakesTheKeyboardWhenItOpens)
{
    CheckPrintPreviewTakesTheKeyboard(Frame());
}

// Click a row, open Print Preview and close it, by Esc or by its Close button: the keys go to the list
// again, Down moving the selection and Ctrl+F opening the find dialog, without another click.
TEST_F(SiteListTest, AfterPrintPreviewTheListTakesTheKeysAgain)
{
    Frame()->Raise();
    ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
    PumpPending();
    ClickWithModifiers(RowScreenPoint(list, 2, 20), wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([&] { return Selected() == std::vector<long>{2}; }, std::chrono::seconds(10)));
    wxUIActionSimulator keys;

    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Close");
        const long before = Selected().front();
        SendCommand(wxID_PREVIEW);
        CListPreviewFrame* preview = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<CListPreviewFrame*>(top); shown && !shown->IsBeingDeleted())
                preview = shown;
        ASSERT_NE(preview, nullptr);
        preview->Raise();
        ASSERT_TRUE(PumpUntil([preview] { return preview->IsActive(); }, std::chrono::seconds(10)));
        if (byEscape)
            keys.Char(WXK_ESCAPE);
        else
            preview->Close();
        ASSERT_TRUE(PumpUntil([] {
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<CListPreviewFrame*>(top))
                    return false;
            return true;
        }, std::chrono::seconds(10)));
        // The window manager gives the main window back its activation, as it does when a window it
        // owns goes.
        Frame()->Raise();
        ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
        keys.Char(WXK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return Selected() == std::vector<long>{before + 1}; }, std::chrono::seconds(10)))
            << ::testing::PrintToString(Selected());
    }

    keys.Char('F', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return list->GetFindDialog() != nullptr; }, std::chrono::seconds(10)));
}

}  // namespace
