#pragma once

#include "core/RecordRowMap.h"
#include "core/SpreadGrowthArray.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/fdrepdlg.h>
#include <wx/listctrl.h>

class wxMenu;

// What a view tells the window it lives in: it became the view that commands go to first.
class IActiveViewHost {
public:
    virtual ~IActiveViewHost() = default;
    virtual void SetActiveView(wxWindow* view) = 0;
};

// The program's ids of the commands every list answers alike; Find is wxID_FIND in every program.
struct ListCommandIds {
    int findNext = 0;
    int selectAll = 0;
    int invertSelection = 0;
    int up = 0;
    int down = 0;
};

// A report list of records (owned by the project data), one row per record, drawn as a virtual list:
// the list keeps no texts of its own but asks the row's record for the text of each cell it draws, so
// that filling it, adding to it and changing a record cost nothing per cell. It keeps the order of
// its rows (which sorting permutes) and the row of each record. It holds what every list of the main
// window does alike: finding text, selecting, stepping the selection, sorting on a header click and
// the find dialog.
class CListViewBase : public wxListCtrl {
public:
    CListViewBase(wxWindow* parent, wxWindowID id);
    ~CListViewBase() override;

    // The row's record; null for no such row.
    void* RowRecord(long row) const;
    // The row that shows the record; -1 for none.
    long RowOfRecord(const void* record) const;
    // Replaces every row: one per record, in the order given (null records and repeats are passed
    // over), with room for an eighth more, so that rows added later grow the order a step at a time.
    // Nothing is selected afterwards.
    void SetRecords(const std::vector<void*>& records);
    // A row for each record at the end, in the order given (null records and records the list shows
    // already are passed over); the rows there keep their selection.
    void AppendRecords(const std::vector<void*>& records);
    // Room for this many more rows, asked for before adding them in many steps: the rows' order is
    // then never moved to a larger block (and its fresh pages faulted in at once) in one of them; a
    // large order grows into that room a step at each addition (CSpreadGrowthArray).
    void ReserveMoreRows(size_t count);
    // Removes the rows (in any order); the other rows keep their selection, and the focus moves as the
    // list moves it when its rows are deleted one by one from the last.
    void RemoveRows(std::vector<long> rows);
    // Removes every row.
    void ClearRows();
    // The row is drawn again from its record.
    void RefreshRow(long row);

    long FirstSelected() const;
    std::vector<long> SelectedRows() const;
    bool IsRowSelected(long row) const;
    void SetRowSelected(long row, bool selected);
    // Selects the row and makes it the focused one, without scrolling.
    void SelectAndFocus(long row);

    void SelectAllRows();
    // Selected rows lose their selection; the others become selected and focused.
    void InvertSelection();
    // The first selected row loses its selection and the row delta rows away (kept inside the list)
    // becomes selected and focused, scrolled into view; without a selection, row 0. -1 (nothing done)
    // in an empty list.
    long StepSelection(int delta);

    // Searches the cells row by row from the first selected row (or the list's start or end), column by
    // column; a match becomes the only selected row, scrolled into view. The index of that row, or -1.
    long FindItem(const std::string& text, bool matchCase, bool wholeCell, bool down, bool skipCurrent);

    // The find dialog: "Find" makes a new one; a search hides it and it stays until closed.
    void OpenFindDialog();
    wxFindReplaceDialog* GetFindDialog() const { return m_findDialog; }
    bool CanFindNext() const;
    // "Find Next": searches again with the dialog's text and flags, skipping the current row.
    void FindNext();

    // A right-click on the row (or on no row, -1): on a selected row, or beside the rows, the selection
    // stays whole; an unselected row becomes the only selected row, focused.
    void SelectForContextMenu(long row);

    // Find, Find Next, Select All, Invert Selection, Up and Down under the program's ids, answered by
    // the list itself; Find Next is enabled while the find dialog has a text.
    void BindListCommands(const ListCommandIds& ids);
    // Up and Down: the selection steps one row (StepSelection) and the row is shown (ShowRow).
    void OnUp();
    void OnDown();

    // The text a cell stands for, read from the row's record, also in a column the list does not draw.
    // Find, sorting and the export compare and write these texts.
    virtual std::string CellText(long row, int column) const = 0;
    // The text the list draws in a cell: CellText, or nothing in a column it does not draw.
    std::string DrawnText(long row, int column) const;
    // The address a row stands for (the page a click shows); empty when it has none.
    virtual std::string RowAddress(long row) const;
    // What Copy takes from a row: the first field of its record.
    virtual std::string RowCopyText(long row) const;
    // "Open in Browser": the first selected row's address in the desktop's browser, only when it is an
    // http or https address; nothing without a selected row. When no application could open it, the
    // program's message says so (OpenForUser.h).
    void OpenSelectedInBrowser();
    // Copy: the texts of the selected rows, top to bottom, each followed by CR LF, as clipboard text;
    // an empty text without a selection. Clipboard failures show their message.
    void CopySelectedRows();

    // Sorting by a header click: rows ordered by the texts of the column, compared as text without
    // regard to ASCII case, rows with equal texts in the order they had; each row keeps its record. As
    // the list's own sort does, it leaves no row selected or focused.
    void EnableHeaderSort();
    void SortByColumn(int column, bool ascending);

    // The generic list has two frames of coordinates: its mouse events, its hit test and its client-to-
    // screen conversions use the window that draws the rows; its item rectangles (GetItemRect,
    // GetSubItemRect) count from the top of the whole control, header included.
    //
    // The row and column under a point of the rows window (a mouse event's position); -1 for none.
    long HitTestCell(const wxPoint& rowsPoint, int* column) const;
    // The window that draws the rows and receives their mouse events.
    wxWindow* RowsWindow() const;
    wxPoint ItemPointToRows(const wxPoint& itemPoint) const;
    wxPoint ItemPointToScreen(const wxPoint& itemPoint) const;

protected:
    // Whether the list draws the column's cells (a column hidden by a chooser draws nothing, for the
    // list would draw a speck of each text at the column's place).
    virtual bool IsColumnDrawn(int column) const;
    wxString OnGetItemText(long row, long column) const override;

    // Shows the row's page in the browser pane, in the selected tab or in a new one; nothing for a list
    // whose rows have no page.
    virtual void ShowRow(long row, bool newTab);
    // The rows' mouse as the lists share it: a click makes the list the active view and goes to
    // ClickRow, a double-click shows the row in a new tab, a right-click makes the list the active view
    // and shows the menu FillContextMenu gives. A list turns it on once, in its constructor.
    void BindRowMouse();
    // A click on the row's cell (-1 and -1 beside the rows): true when the click ends there, so that
    // the list's own selection handling does not run.
    virtual bool ClickRow(long row, int column);
    // A right-click on the row (-1 beside the rows): the context menu's entries; no menu without any.
    virtual void FillContextMenu(long row, wxMenu& menu);
    // Tells the main window that this list is now the one commands go to first.
    void BecomeActive();
    // Runs a search of the find dialog and shows "Not found!" when nothing matches.
    void SearchFromDialog(bool skipCurrent);

private:
    void OnRowsLeftDown(wxMouseEvent& event);
    void OnRowsDoubleClick(wxMouseEvent& event);
    void OnRowsRightDown(wxMouseEvent& event);
    void OnListCommand(wxCommandEvent& event);
    void OnUpdateListCommand(wxUpdateUIEvent& event);
    void OnFindDialogEvent(wxFindDialogEvent& event);
    void OnColumnClick(wxListEvent& event);
    // Seen before the lists' own click handlers: notes the clicked row, or selects the range of a
    // Shift+click.
    void OnClickSeenFirst(wxMouseEvent& event);
    // The row last clicked, found by its record wherever sorting moved it; -1 for none.
    long AnchorRow() const;
    void SetAnchor(long row);
    // The list emptied itself (DeleteAllItems): it shows no record any more.
    void OnAllRowsDeleted(wxListEvent& event);
    // Gives every row from the first one on its place in the record-to-row map.
    void RenumberFrom(long first);
    // No row is selected or focused.
    void ClearSelectionAndFocus();

    wxWindow* m_rows = nullptr;
    CSpreadGrowthArray<void*> m_records;             // the record of each row, in the order shown
    CRecordRowMap m_rowOf;                           // the row of each record
    const void* m_anchorRecord = nullptr;
    bool m_rangeClicked = false;  // the click under way is a Shift+click whose range is selected

    ListCommandIds m_commands;
    std::unique_ptr<wxFindReplaceData> m_findData;
    wxFindReplaceDialog* m_findDialog = nullptr;
};
