/*
 * Drives a list's cell editor with simulated mouse and keyboard input and checks what a user would
 * see: wheel turns, sorting, scrolling and resizing, the editor's width and place, and a pick of
 * the entry already selected. StateEditorDriver wraps a StateEditorSubject, whose callbacks set
 * and read a row's state and the project's modified flag. Each check sets a row's state, opens the
 * editor by clicking its cell, acts, and pumps events until a condition holds (up to 10 seconds).
 * It then asserts on the editor's selection, the cell, the record and the modified flag, and
 * closes the editor so the next round starts from a hidden editor.
 */
#include "StateEditorChecks.h"

#include "tests/support/GuiTest.h"
#include "tests/support/RealInput.h"
#include "workspace/CellComboBox.h"
#include "workspace/ListViewBase.h"

#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Reads the toolkit's own "popup-shown" property straight from the native combo box widget,
// because the drop-down list's state is not visible through the wx wrapper.
bool PopupShown(CCellComboBox* editor)
{
    gboolean shown = FALSE;
    g_object_get(editor->GetHandle(), "popup-shown", &shown, nullptr);
    return shown == TRUE;
}

// The header is taken to be whatever child of the list is not its rows window. Without such a
// child the result is null.
wxWindow* HeaderWindow(CListViewBase* list)
{
    for (wxWindow* child : list->GetChildren())
        if (child != list->RowsWindow())
            return child;
    return nullptr;
}

// The header's point over a column (its middle) or over the divider after it, on the screen.
wxPoint HeaderPoint(CListViewBase* list, int column, bool divider)
{
    // Example: with column 0 at 100 pixels and column 1 at 80, column 1's middle is x = 100 + 40 =
    // 140 and its divider is x = 100 + 79 = 179, the column's last pixel. y is half the header's
    // height in both cases.
    int x = 0;
    for (int col = 0; col < column; ++col)
        x += list->GetColumnWidth(col);
    wxWindow* header = HeaderWindow(list);
    x += divider ? list->GetColumnWidth(column) - 1 : list->GetColumnWidth(column) / 2;
    return header->ClientToScreen(wxPoint(x, header->GetClientSize().y / 2));
}

}  // namespace

// Returns the state column's text as UTF-8, so it compares directly with the plain strings used in
// the checks.
std::string StateEditorDriver::Cell(long row) const
{
    return s.list->GetItemText(row, s.stateColumn).utf8_string();
}

wxRect StateEditorDriver::CellRect(long row, int column) const
{
    wxRect cell;
    // GetSubItemRect gives the cell in list coordinates. Only its position is converted to screen
    // coordinates; its size is kept.
    s.list->GetSubItemRect(row, column, cell);
    return wxRect(s.list->ItemPointToScreen(cell.GetPosition()), cell.GetSize());
}

void StateEditorDriver::ClickCell(long row, int column)
{
    s.list->EnsureVisible(row);
    // The scroll from EnsureVisible is applied before the cell is measured; otherwise the
    // rectangle would be the one from before the scroll.
    PumpPending();
    const wxRect cell = CellRect(row, column);
    m_leftHalf = !m_leftHalf;
    wxUIActionSimulator mouse;
    // Example: a 120-pixel-wide cell gets its first click at x + 90, the next at x + 30, and so
    // on, each at half height.
    mouse.MouseMove(cell.GetPosition() + wxPoint(m_leftHalf ? cell.width / 4 : 3 * cell.width / 4, cell.height / 2));
    mouse.MouseClick();
}

bool StateEditorDriver::EditorHasFocus() const
{
    // Walks up from the focused window, because the focus can sit in a child of the editor rather
    // than on the editor itself.
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == s.editor)
            return true;
    return false;
}

void StateEditorDriver::OpenEditor(long row)
{
    ClickCell(row, s.stateColumn);
    // A failed ASSERT here returns from this method only; the failure is still recorded against
    // the running test.
    ASSERT_TRUE(PumpUntil([&] { return s.editor->IsShown() && EditorHasFocus(); }, 10s));
}

void StateEditorDriver::CloseEditor()
{
    // Escape goes to whatever window has the focus; the editor's key handling hides it.
    wxUIActionSimulator().Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !s.editor->IsShown(); }, 10s));
}

void CheckAWheelTurnIsNotAPick(StateEditorDriver& d)
{
    // Three states times two wheel directions make six rounds on row 3. setState marks the project
    // saved, so modified() still being false afterwards means nothing was written.
    const long row = 3;
    for (const char* state : {"Submit-OK", "Un-Submit", "Submit-Error"}) {
        for (bool down : {true, false}) {
            SCOPED_TRACE(std::string(state) + (down ? " down" : " up"));
            d.s.setState(row, state);
            d.OpenEditor(row);
            const wxRect field = d.s.editor->GetScreenRect();
            TurnWheel(field.GetPosition() + wxPoint(field.width / 2, field.height / 2), down);
            const wxRect other = d.CellRect(row + 2, 0);
            // Before the checks, the pointer leaves the editor for a point in column 0 of the row
            // two below, 4 pixels from its top.
            ASSERT_TRUE(MovePointerAndWait(d.s.list->RowsWindow(), other.GetPosition() + wxPoint(other.width / 2, 4)));
            EXPECT_TRUE(d.s.editor->IsShown());
            EXPECT_EQ(d.s.editor->GetStringSelection().utf8_string(), state);
            EXPECT_EQ(d.Cell(row), state);
            EXPECT_EQ(d.s.recordState(row), state);
            EXPECT_FALSE(d.s.modified());
            d.CloseEditor();
        }
    }
}

void CheckSortingScrollingAndResizingEndTheEdit(StateEditorDriver& d)
{
    enum Action { kSort, kScroll, kResize };
    // In each of the three rounds, Down first moves the selection from Submit-OK to Submit-Error,
    // so an unwanted write would be visible as Submit-Error.
    const long row = 2;
    for (Action action : {kSort, kScroll, kResize}) {
        // Traces the action by its enum number: 0 for sort, 1 for scroll, 2 for resize.
        SCOPED_TRACE(action);
        // Returns the list to its top, since the scroll round leaves it scrolled.
        d.s.list->EnsureVisible(0);
        d.s.setState(row, "Submit-OK");
        // The record pointer is kept because sorting can move it to another row.
        const void* record = d.s.list->RowRecord(row);
        d.OpenEditor(row);
        wxUIActionSimulator input;
        input.Char(WXK_DOWN);
        ASSERT_TRUE(PumpUntil([&] { return d.s.editor->GetStringSelection() == "Submit-Error"; }, 10s));
        const wxRect rows = d.s.list->RowsWindow()->GetScreenRect();
        // Column 0's width is saved so that the resize round can test for growth and the end of
        // each round can restore it.
        const int width = d.s.list->GetColumnWidth(0);
        switch (action) {
        case kSort:
            input.MouseMove(HeaderPoint(d.s.list, 0, false));
            input.MouseClick();
            // A sort indicator of 0 means the list is now sorted by column 0.
            ASSERT_TRUE(PumpUntil([&] { return d.s.list->GetSortIndicator() == 0; }, 10s));
            break;
        case kScroll:
            TurnWheel(wxPoint(rows.x + 10, rows.y + rows.height / 2), true);
            ASSERT_TRUE(PumpUntil([&] { return d.s.list->GetTopItem() > 0; }, 10s));
            break;
        case kResize: {
            const wxPoint divider = HeaderPoint(d.s.list, 0, true);
            // Drags the divider 40 pixels to the right, widening column 0.
            input.MouseDragDrop(divider, divider + wxPoint(40, 0));
            ASSERT_TRUE(PumpUntil([&] { return d.s.list->GetColumnWidth(0) > width; }, 10s));
            break;
        }
        }
        // This is an EXPECT, not an ASSERT, so the Enter and the record checks still run when the
        // editor stays open.
        EXPECT_TRUE(PumpUntil([&] { return !d.s.editor->IsShown(); }, 10s));
        // Enter now is no choice either.
        input.Char(WXK_RETURN);
        ASSERT_TRUE(MovePointerAndWait(d.s.list->RowsWindow(), wxPoint(rows.x + 12, rows.y + rows.height / 2)));
        long now = -1;
        // Searches every row for the saved record pointer to find where the record ended up.
        for (long r = 0; r < d.s.list->GetItemCount(); ++r)
            if (d.s.list->RowRecord(r) == record)
                now = r;
        ASSERT_NE(now, -1);
        EXPECT_EQ(d.s.recordState(now), "Submit-OK");
        EXPECT_EQ(d.Cell(now), "Submit-OK");
        EXPECT_FALSE(d.s.modified());
        // Restores column 0's width, which only the resize round changed.
        d.s.list->SetColumnWidth(0, width);
    }
}

void CheckTheEditorShowsItsWholeTextWithinItsRow(StateEditorDriver& d)
{
    // At 80 pixels the state column is narrower than the texts, which is what the width
    // expectation below relies on.
    d.s.list->SetColumnWidth(d.s.stateColumn, 80);
    const long row = 4;
    for (const char* state : {"Un-Submit", "Submit-OK", "Submit-Error"}) {
        SCOPED_TRACE(state);
        d.s.setState(row, state);
        d.OpenEditor(row);
        ASSERT_EQ(d.s.editor->GetStringSelection().utf8_string(), state);
        gint minimum = 0, natural = 0;
        // Asks the toolkit for the natural width of the open, shown field with the state selected;
        // this is what the editor sizes itself by.
        gtk_widget_get_preferred_width(d.s.editor->GetHandle(), &minimum, &natural);
        const wxRect shown = d.s.editor->GetScreenRect();
        const wxRect cell = d.CellRect(row, d.s.stateColumn);
        // The texts need more than the column: the editor is as wide as they need.
        EXPECT_GT(natural, cell.width);
        EXPECT_GE(shown.width, natural);
        // It lies over the cell, moved left only as far as it must to stay in the list.
        const wxRect rows = d.s.list->RowsWindow()->GetScreenRect();
        // Example: for a cell whose left edge is 300, a rows window whose right edge is 399, and
        // an editor 120 pixels wide, min(301, 280) gives 280, so the editor ends exactly at 399. A
        // cell further left gives its left edge + 1.
        EXPECT_EQ(shown.GetLeft(), std::min(cell.GetLeft() + 1, rows.GetRight() + 1 - shown.width));
        EXPECT_LE(shown.GetRight(), rows.GetRight());
        EXPECT_GE(shown.GetTop(), cell.GetTop());
        EXPECT_LE(shown.GetBottom(), cell.GetBottom());
        d.CloseEditor();
    }
}

void CheckAPickOfTheSelectedEntryWritesIt(StateEditorDriver& d)
{
    // cell is what the row holds before the edit; picked is the editor entry that shows it.
    const struct {
        const char* cell;
        const char* picked;  // the entry selected when the editor opens, picked again
    } cases[] = {
        {"", "Un-Submit"},
        {"submit-ok", "Submit-OK"},
        {"Submit-Error", "Submit-Error"},
    };
    const long row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        d.s.setState(row, c.cell);
        d.OpenEditor(row);
        ASSERT_EQ(d.s.editor->GetStringSelection().utf8_string(), c.picked);
        wxUIActionSimulator mouse;
        const wxRect field = d.s.editor->GetScreenRect();
        mouse.MouseMove(field.GetPosition() + wxPoint(field.width / 2, field.height / 2));
        mouse.MouseClick();
        // The click on the field's middle opens the drop-down list.
        ASSERT_TRUE(PumpUntil([&] { return PopupShown(d.s.editor); }, 10s));
        // The drop-down list's entry of the selected text, where it is on the screen.
        GList* menus = gtk_menu_get_for_attach_widget(d.s.editor->GetHandle());
        ASSERT_NE(menus, nullptr);
        GList* items = gtk_container_get_children(GTK_CONTAINER(menus->data));
        // Takes the menu item at the same index as the editor's selection, relying on the menu
        // listing the entries in the editor's order. The list is freed, but the item itself
        // belongs to the menu.
        GtkWidget* item = GTK_WIDGET(g_list_nth_data(items, static_cast<guint>(d.s.editor->GetSelection())));
        g_list_free(items);
        ASSERT_NE(item, nullptr);
        // The item must be mapped before its allocation and window give valid coordinates.
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(item); }, 10s));
        GtkWidget* popup = gtk_widget_get_toplevel(item);
        int x = 0, y = 0, originX = 0, originY = 0;
        // The item's top-left corner is translated into its pop-up's coordinates and then offset
        // by the pop-up window's screen origin. Adding half the allocated size gives the item's
        // centre on the screen.
        ASSERT_TRUE(gtk_widget_translate_coordinates(item, popup, 0, 0, &x, &y));
        gdk_window_get_origin(gtk_widget_get_window(popup), &originX, &originY);
        mouse.MouseMove(originX + x + gtk_widget_get_allocated_width(item) / 2,
                        originY + y + gtk_widget_get_allocated_height(item) / 2);
        mouse.MouseClick();
        EXPECT_TRUE(PumpUntil([&] { return !d.s.editor->IsShown() && !PopupShown(d.s.editor); }, 10s));
        // Lets the remaining queued events run before the cell and the record are read.
        PumpPending();
        // Even when the cell held "submit-ok", the entry's own text is what gets written.
        EXPECT_EQ(d.Cell(row), c.picked);
        EXPECT_EQ(d.s.recordState(row), c.picked);
        // A pick marks the project modified, as every pick does.
        EXPECT_TRUE(d.s.modified());
        // Closes the editor only when it is still open, so every case starts with it hidden.
        if (d.s.editor->IsShown())
            d.CloseEditor();
    }
}
