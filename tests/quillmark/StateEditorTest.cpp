// The state editor of the site list, driven by real mouse clicks and keys: its entries, its place
// over the cell, the keys, a pick from its list, losing the focus, and the project's modified flag.

#include "tests/quillmark/AppHarness.h"
#include "tests/support/StateEditorChecks.h"

#include "quillmark/core/AppData.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "ui/CellComboBox.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class StateEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
        list = SiteList();
        ASSERT_NE(list, nullptr);
        editor = list->GetStateEditor();
        ASSERT_NE(editor, nullptr);
        // A click on a site's name opens its page: every site of these tests is a closed port on
        // loopback, never the site's real address.
        for (SEARCHENGINE* site : g_appData.m_arrEngines)
            CopyField(site->szurl, "http://127.0.0.1:9/");
        Frame()->Raise();
        PumpPending();
        StateEditorSubject subject;
        subject.list = list;
        subject.editor = editor;
        subject.stateColumn = CQuillmarkView::COL_STATE;
        subject.setState = [this](long row, const std::string& text) { SetState(row, text); };
        subject.recordState = [this](long row) { return std::string(list->RowSite(row)->szstate); };
        subject.modified = [] { return Doc()->IsModified(); };
        driver = std::make_unique<StateEditorDriver>(subject);
    }
    void TearDown() override
    {
        if (Frame())
            QuitProgram();
    }

    // The row's record and cell both show the text; the project is saved.
    void SetState(long row, const std::string& text)
    {
        CopyField(list->RowSite(row)->szstate, text);
        list->SetItem(row, CQuillmarkView::COL_STATE, wxString::FromUTF8(text));
        Doc()->Modify(false);
    }
    std::string Cell(long row) const { return driver->Cell(row); }
    wxRect CellRect(long row, int col) const { return driver->CellRect(row, col); }
    void OpenEditor(long row) { driver->OpenEditor(row); }

    std::unique_ptr<StateEditorDriver> driver;
    CQuillmarkView* list = nullptr;
    CCellComboBox* editor = nullptr;
};

TEST_F(StateEditorTest, KeysCommitMoveAndCancel)
{
    EXPECT_EQ(editor->GetCount(), 3u);
    EXPECT_EQ(editor->GetString(0), "Un-Submit");
    EXPECT_EQ(editor->GetString(1), "Submit-OK");
    EXPECT_EQ(editor->GetString(2), "Submit-Error");

    const int kFocusAway = -1;  // the keyboard focus goes to another window
    const struct {
        const char* cell;
        std::vector<int> keys;
        const char* shownFirst;  // the entry selected when the editor opens
        const char* after;       // cell and record afterwards
        bool modified;
    } cases[] = {
        {"", {WXK_RETURN}, "Un-Submit", "Un-Submit", true},
        {"Submit-OK", {WXK_RETURN}, "Submit-OK", "Submit-OK", false},
        {"Submit-OK", {WXK_DOWN, WXK_RETURN}, "Submit-OK", "Submit-Error", true},
        {"Submit-OK", {WXK_UP, WXK_TAB}, "Submit-OK", "Un-Submit", true},
        {"Submit-OK", {WXK_UP, WXK_UP, WXK_UP, WXK_RETURN}, "Submit-OK", "Un-Submit", true},
        {"Submit-Error", {WXK_DOWN, WXK_DOWN, WXK_RETURN}, "Submit-Error", "Submit-Error", false},
        {"submit-error", {WXK_RETURN}, "Submit-Error", "Submit-Error", true},
        {"Pending", {WXK_DOWN, WXK_TAB}, "Un-Submit", "Submit-OK", true},
        {"Submit-OK", {WXK_DOWN, WXK_ESCAPE}, "Submit-OK", "Submit-OK", false},
        {"Un-Submit", {WXK_DOWN, kFocusAway}, "Un-Submit", "Un-Submit", false},
    };
    const long row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " then " + std::to_string(c.keys.size()) + " keys");
        SetState(row, c.cell);
        list->SetRowSelected(2, true);
        OpenEditor(row);
        EXPECT_EQ(editor->GetStringSelection().utf8_string(), c.shownFirst);
        // The click on the state cell leaves the selection as it was.
        EXPECT_TRUE(list->IsRowSelected(2));
        wxUIActionSimulator keys;
        for (int key : c.keys) {
            if (key == kFocusAway) {
                PumpPending();
                list->RowsWindow()->SetFocus();

            } else
                keys.Char(key);
        }
        ASSERT_TRUE(PumpUntil([&] { return !editor->IsShown(); }, 10s));
        PumpPending();
        EXPECT_EQ(Cell(row), c.after);
        EXPECT_EQ(list->RowSite(row)->szstate, std::string(c.after));
        EXPECT_EQ(Doc()->IsModified(), c.modified);
        const bool committedByKey = c.keys.back() == WXK_RETURN || c.keys.back() == WXK_TAB;
        // A commit by key clears the selection.
        EXPECT_EQ(list->IsRowSelected(2), !committedByKey);
        for (long selected : list->SelectedRows())
            list->SetRowSelected(selected, false);
    }
}

TEST_F(StateEditorTest, APickFromTheListCommitsAndMarksTheProject)
{
    const long row = 4;
    SetState(row, "Submit-OK");
    OpenEditor(row);
    // The drop-down list opens over the window; the keys go to it now, and its choice is a pick.
    wxUIActionSimulator input;
    const wxRect field = editor->GetScreenRect();
    input.MouseMove(field.GetPosition() + wxPoint(field.width / 2, field.height / 2));
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] {
        gboolean shown = FALSE;
        g_object_get(editor->GetHandle(), "popup-shown", &shown, nullptr);
        return shown == TRUE;
    }, 10s));
    input.Char(WXK_DOWN);
    input.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !editor->IsShown(); }, 10s));
    EXPECT_EQ(Cell(row), "Submit-Error");
    EXPECT_STREQ(list->RowSite(row)->szstate, "Submit-Error");
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(StateEditorTest, LiesOverTheCellAlsoWhenScrolledSideways)
{
    const long row = 3;
    OpenEditor(row);
    wxRect cell = CellRect(row, CQuillmarkView::COL_STATE);
    wxRect shown = editor->GetScreenRect();
    const int rowsRight = list->RowsWindow()->GetScreenRect().GetRight();
    EXPECT_EQ(shown.GetLeft(), std::min(cell.GetLeft() + 1, rowsRight + 1 - shown.width));
    EXPECT_EQ(shown.GetTop(), cell.GetTop());
    EXPECT_LE(shown.GetRight(), rowsRight);
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !editor->IsShown(); }, 10s));

    // A wide first column pushes the state column out of sight on the right: the editor, asked by
    // its message, scrolls the list until the cell's left edge is in view and lies over it there,
    // moved left as far as its width needs to stay in the window.
    list->SetColumnWidth(CQuillmarkView::COL_NAME, 3000);
    PumpPending();
    const wxRect rows = list->RowsWindow()->GetScreenRect();
    ASSERT_GT(CellRect(row, CQuillmarkView::COL_STATE).GetLeft(), rows.GetRight());
    PostBeginCellEdit(editor, row, CQuillmarkView::COL_STATE);
    ASSERT_TRUE(PumpUntil([&] { return editor->IsShown(); }, 10s));
    PumpPending();
    cell = CellRect(row, CQuillmarkView::COL_STATE);
    shown = editor->GetScreenRect();
    EXPECT_GE(cell.GetLeft(), rows.GetLeft());
    EXPECT_LE(cell.GetLeft(), rows.GetRight());
    EXPECT_LE(shown.GetLeft(), cell.GetLeft() + 1);
    EXPECT_GE(shown.GetLeft(), rows.GetLeft());
    EXPECT_LE(shown.GetRight(), rows.GetRight());
    EXPECT_GE(shown.GetRight(), std::min(cell.GetRight(), rows.GetRight()));
    EXPECT_EQ(editor->m_nRow, row);

    // Cells the editor does not take: a narrow column, a column past the last, a negative row.
    editor->Hide();
    list->SetColumnWidth(CQuillmarkView::COL_NAME, 88);
    list->SetColumnWidth(CQuillmarkView::COL_STATE, 4);
    editor->BeginEdit(row + 1, CQuillmarkView::COL_STATE);
    editor->BeginEdit(row + 1, list->GetColumnCount());
    editor->BeginEdit(-1, CQuillmarkView::COL_STATE);
    EXPECT_FALSE(editor->IsShown());
    EXPECT_EQ(editor->m_nRow, row);
}

// The list is sorted under the open editor by the program itself, without a header click: the record
// now lies in another row, and the edit ends without writing at the next key.
TEST_F(StateEditorTest, AListSortedUnderTheEditorTakesNoChoice)
{
    const long row = 0;
    SEARCHENGINE* site = list->RowSite(row);
    SetState(row, "Submit-OK");
    OpenEditor(row);
    list->SortByColumn(CQuillmarkView::COL_NAME, false);
    long now = -1;
    for (long r = 0; r < list->GetItemCount(); ++r)
        if (list->RowSite(r) == site)
            now = r;
    ASSERT_NE(now, row);
    const std::string displaced = Cell(row);
    CellEditMessage down{CellEditMessage::kKeyDown, WXK_DOWN, 0};
    CellEditMessage enter{CellEditMessage::kKeyDown, WXK_RETURN, 0};
    EXPECT_TRUE(editor->HandleMessage(down));
    EXPECT_TRUE(editor->HandleMessage(enter));
    EXPECT_FALSE(editor->IsShown());
    EXPECT_STREQ(site->szstate, "Submit-OK");
    EXPECT_EQ(Cell(now), "Submit-OK");
    EXPECT_EQ(Cell(row), displaced);
    EXPECT_FALSE(Doc()->IsModified());
    // Enter with the editor hidden is not the editor's.
    EXPECT_FALSE(editor->HandleMessage(enter));
}

TEST_F(StateEditorTest, AWheelTurnIsNotAPick)
{
    CheckAWheelTurnIsNotAPick(*driver);
}

TEST_F(StateEditorTest, SortingScrollingAndResizingEndTheEdit)
{
    CheckSortingScrollingAndResizingEndTheEdit(*driver);
}

TEST_F(StateEditorTest, ShowsItsWholeTextWithinItsRow)
{
    CheckTheEditorShowsItsWholeTextWithinItsRow(*driver);
}

TEST_F(StateEditorTest, APickOfTheSelectedEntryWritesIt)
{
    CheckAPickOfTheSelectedEntryWritesIt(*driver);
}

TEST_F(StateEditorTest, AClickBesideEndsTheEditWithoutWriting)
{
    CheckAClickBesideEndsTheEditWithoutWriting(*driver);
}

}  // namespace
