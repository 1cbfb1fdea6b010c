#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/fdrepdlg.h>
#include <wx/listctrl.h>

// What a view tells the window it lives in: it became the view that commands go to first.
class IActiveViewHost {
public:
    virtual ~IActiveViewHost() = default;
    virtual void SetActiveView(wxWindow* view) = 0;
};

// A report list whose rows carry a pointer to their record (owned by the project data) as item data.
// It holds what every list of the main window does alike: finding text, selecting, stepping the
// selection, sorting on a header click and the find dialog.
class CListViewBase : public wxListCtrl {
public:
    CListViewBase(wxWindow* parent, wxWindowID id);
    ~CListViewBase() override;

    void* RowRecord(long row) const { return reinterpret_cast<void*>(GetItemData(row)); }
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
    // becomes selected and focused; without a selection, row 0. -1 (nothing done) in an empty list.
    long StepSelection(int delta);

    // Searches the cells row by row from the first selected row (or the list's start or end), column by
    // column; a match becomes the only selected row. The index of that row, or -1.
    long FindItem(const std::string& text, bool matchCase, bool wholeCell, bool down, bool skipCurrent);

    // The find dialog: "Find" makes a new one; a search hides it and it stays until closed.
    void OpenFindDialog();
    wxFindReplaceDialog* GetFindDialog() const { return m_findDialog; }
    bool CanFindNext() const;
    // "Find Next": searches again with the dialog's text and flags, skipping the current row.
    void FindNext();

    // A right-click on the row (or on no row, -1): the first selected row loses its selection (only
    // that one) and the clicked row is selected and focused.
    void SelectForContextMenu(long row);

    // The text a cell stands for: the list's text, or what a list that leaves its hidden columns blank
    // keeps for them. Find and sorting compare these texts.
    virtual std::string CellText(long row, int column) const;
    // The address a row stands for (the page a click shows); empty when it has none.
    virtual std::string RowAddress(long row) const;
    // What Copy takes from a row: the first field of its record.
    virtual std::string RowCopyText(long row) const;
    // "Open in Browser": the first selected row's address in the desktop's browser, only when it is an
    // http or https address; nothing without a selected row.
    void OpenSelectedInBrowser();
    // Copy: the texts of the selected rows, top to bottom, each followed by CR LF, as clipboard text;
    // an empty text without a selection. Clipboard failures show their message.
    void CopySelectedRows();

    // Sorting by a header click: rows ordered by the texts of the column, compared as text without
    // regard to ASCII case; each row keeps its record.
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
    // Tells the main window that this list is now the one commands go to first.
    void BecomeActive();
    // Runs a search of the find dialog and shows "Not found!" when nothing matches.
    void SearchFromDialog(bool skipCurrent);

private:
    void OnFindDialogEvent(wxFindDialogEvent& event);
    void OnColumnClick(wxListEvent& event);
    // Seen before the lists' own click handlers: notes the clicked row, or selects the range of a
    // Shift+click.
    void OnClickSeenFirst(wxMouseEvent& event);
    // The row last clicked, found by its record wherever sorting moved it; -1 for none.
    long AnchorRow() const;
    void SetAnchor(long row);
    void OnRowDeleted(wxListEvent& event);

    wxWindow* m_rows = nullptr;
    wxUIntPtr m_anchorRecord = 0;
    long m_anchorRow = -1;
    bool m_rangeClicked = false;  // the click under way is a Shift+click whose range is selected

    std::unique_ptr<wxFindReplaceData> m_findData;
    wxFindReplaceDialog* m_findDialog = nullptr;
};
