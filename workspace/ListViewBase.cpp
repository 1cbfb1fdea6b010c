#include "ListViewBase.h"

#include "ListClipboard.h"
#include "core/MessageBox.h"
#include "platform/ExternalOpen.h"
#include "core/TextUtil.h"

#include <wx/toplevel.h>

#include <algorithm>
#include <unordered_map>

CListViewBase::CListViewBase(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxCLIP_CHILDREN | wxCLIP_SIBLINGS)
{
    m_rows = RowsWindow();
    m_rows->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        BecomeActive();
        e.Skip();
    });
    // The lists' own click handlers may end a click (a page already shown, the state cell), so the
    // row a click lands on is noted by a handler in front of the rows window's own.
    auto* first = new wxEvtHandler;
    first->Bind(wxEVT_LEFT_DOWN, &CListViewBase::OnClickSeenFirst, this);
    m_rows->PushEventHandler(first);
    // The generic list's own click clears only the selection that clicks made, not rows selected by
    // Find, Up, Down or Select All: a plain click on a row makes it the only selected row. The lists'
    // own click handlers are bound later and run first; a click they end never reaches this.
    m_rows->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        if (m_rangeClicked) {
            // The range is selected already; the generic list would select its own, from the row
            // it last focused.
            m_rangeClicked = false;
            m_rows->SetFocus();
            return;
        }
        if (!e.ControlDown() && !e.ShiftDown()) {
            const long row = HitTestCell(e.GetPosition(), nullptr);
            if (row != -1)
                for (long selected : SelectedRows())
                    if (selected != row)
                        SetRowSelected(selected, false);
        }
        e.Skip();
    });
    Bind(wxEVT_LIST_DELETE_ITEM, &CListViewBase::OnRowDeleted, this);
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &CListViewBase::OnRowDeleted, this);
}

CListViewBase::~CListViewBase()
{
    // The dialog reads the search data, which goes with this list.
    delete m_findDialog;
    m_rows->PopEventHandler(true);
    // The generic list empties itself after this part of the list is gone.
    Unbind(wxEVT_LIST_DELETE_ITEM, &CListViewBase::OnRowDeleted, this);
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &CListViewBase::OnRowDeleted, this);
}

void CListViewBase::OnClickSeenFirst(wxMouseEvent& event)
{
    event.Skip();
    m_rangeClicked = false;
    const long row = HitTestCell(event.GetPosition(), nullptr);
    if (row == -1)
        return;
    if (!event.ShiftDown() || HasFlag(wxLC_SINGLE_SEL)) {
        SetAnchor(row);
        return;
    }
    // Shift+click: the rows from the one clicked last to this one become the selection (Control
    // adds them to it); the row clicked last stays the range's other end.
    long anchor = AnchorRow();
    if (anchor == -1) {
        SetAnchor(row);
        anchor = row;
    }
    const long from = std::min(anchor, row), to = std::max(anchor, row);
    if (!event.ControlDown())
        for (long selected : SelectedRows())
            if (selected < from || selected > to)
                SetRowSelected(selected, false);
    for (long r = from; r <= to; ++r)
        SetRowSelected(r, true);
    SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    m_rangeClicked = true;
}

void CListViewBase::SetAnchor(long row)
{
    m_anchorRow = row;
    m_anchorRecord = GetItemData(row);
}

long CListViewBase::AnchorRow() const
{
    if (m_anchorRow < 0)
        return -1;
    if (m_anchorRow < GetItemCount() && GetItemData(m_anchorRow) == m_anchorRecord)
        return m_anchorRow;
    if (m_anchorRecord == 0)
        return -1;
    for (long row = 0; row < GetItemCount(); ++row)
        if (GetItemData(row) == m_anchorRecord)
            return row;
    return -1;
}

void CListViewBase::OnRowDeleted(wxListEvent& event)
{
    event.Skip();
    if (event.GetEventType() == wxEVT_LIST_DELETE_ALL_ITEMS || event.GetIndex() == AnchorRow())
        m_anchorRow = -1;
}

wxWindow* CListViewBase::RowsWindow() const
{
    // The generic list draws its rows in a child window below its header window: the taller one.
    wxWindow* rows = nullptr;
    for (wxWindow* child : GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y)
            rows = child;
    return rows ? rows : const_cast<CListViewBase*>(this);
}

wxPoint CListViewBase::ItemPointToRows(const wxPoint& itemPoint) const
{
    const wxWindow* rows = RowsWindow();
    return rows == this ? itemPoint : itemPoint - rows->GetPosition();
}

wxPoint CListViewBase::ItemPointToScreen(const wxPoint& itemPoint) const
{
    return RowsWindow()->ClientToScreen(ItemPointToRows(itemPoint));
}

void CListViewBase::BecomeActive()
{
    if (auto* host = dynamic_cast<IActiveViewHost*>(wxGetTopLevelParent(this)))
        host->SetActiveView(this);
}

long CListViewBase::FirstSelected() const
{
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

std::vector<long> CListViewBase::SelectedRows() const
{
    std::vector<long> rows;
    for (long row = FirstSelected(); row != -1; row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

bool CListViewBase::IsRowSelected(long row) const
{
    return GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED;
}

void CListViewBase::SetRowSelected(long row, bool selected)
{
    SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void CListViewBase::SelectAndFocus(long row)
{
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CListViewBase::SelectAllRows()
{
    for (long row = 0; row < GetItemCount(); ++row)
        SelectAndFocus(row);
}

void CListViewBase::InvertSelection()
{
    for (long row = 0; row < GetItemCount(); ++row) {
        if (IsRowSelected(row))
            SetRowSelected(row, false);
        else
            SelectAndFocus(row);
    }
}

long CListViewBase::StepSelection(int delta)
{
    const long count = GetItemCount();
    if (count == 0)
        return -1;
    long target = 0;
    const long first = FirstSelected();
    if (first != -1) {
        SetRowSelected(first, false);
        target = std::clamp(first + delta, 0L, count - 1);
    }
    SelectAndFocus(target);
    return target;
}

void CListViewBase::SelectForContextMenu(long row)
{
    const long first = FirstSelected();
    if (first != -1)
        SetRowSelected(first, false);
    if (row >= 0 && row < GetItemCount())
        SelectAndFocus(row);
}

std::string CListViewBase::CellText(long row, int column) const
{
    return GetItemText(row, column).utf8_string();
}

std::string CListViewBase::RowAddress(long) const
{
    return std::string();
}

std::string CListViewBase::RowCopyText(long row) const
{
    return GetItemText(row, 0).utf8_string();
}

void CListViewBase::OpenSelectedInBrowser()
{
    const long row = FirstSelected();
    if (row == -1)
        return;
    // The address comes from a list the user or a web page filled: only http and https open.
    const std::string address = RowAddress(row);
    if (!address.empty())
        OpenWebAddress(address);
}

void CListViewBase::CopySelectedRows()
{
    std::string text;
    for (long row : SelectedRows())
        text += RowCopyText(row) + "\r\n";
    CopyTextToClipboard(text);
}

long CListViewBase::FindItem(const std::string& text, bool matchCase, bool wholeCell, bool down, bool skipCurrent)
{
    const std::string wanted = matchCase ? text : UpperAscii(text);
    const long count = GetItemCount();
    const long step = down ? 1 : -1;
    long row = FirstSelected();
    if (row == -1)
        row = down ? 0 : count;
    if (skipCurrent)
        row += step;
    for (; row >= 0 && row <= count; row += step) {
        if (row == count)
            continue;  // the position past the last row holds no cells
        for (int col = 0; col < GetColumnCount(); ++col) {
            std::string cell = CellText(row, col);
            if (!matchCase)
                cell = UpperAscii(cell);
            const bool match = wholeCell ? cell == wanted : cell.find(wanted) != std::string::npos;
            if (match) {
                for (long selected : SelectedRows())
                    SetRowSelected(selected, false);
                SelectAndFocus(row);
                return row;
            }
        }
    }
    return -1;
}

void CListViewBase::OpenFindDialog()
{
    if (m_findDialog) {
        delete m_findDialog;
        m_findDialog = nullptr;
    }
    m_findData = std::make_unique<wxFindReplaceData>(wxFR_DOWN);
    m_findDialog = new wxFindReplaceDialog(this, m_findData.get(), "Find");
    // The dialog belongs to the main window once made, so its events are taken from the dialog itself.
    m_findDialog->Bind(wxEVT_FIND, &CListViewBase::OnFindDialogEvent, this);
    m_findDialog->Bind(wxEVT_FIND_NEXT, &CListViewBase::OnFindDialogEvent, this);
    m_findDialog->Bind(wxEVT_FIND_CLOSE, &CListViewBase::OnFindDialogEvent, this);
    m_findDialog->Show();
}

bool CListViewBase::CanFindNext() const
{
    return m_findDialog && m_findData && !m_findData->GetFindString().empty();
}

void CListViewBase::FindNext()
{
    if (!m_findDialog)
        return;
    SearchFromDialog(true);
}

void CListViewBase::SearchFromDialog(bool skipCurrent)
{
    const int flags = m_findData->GetFlags();
    const long row = FindItem(m_findData->GetFindString().utf8_string(), flags & wxFR_MATCHCASE, flags & wxFR_WHOLEWORD,
                              flags & wxFR_DOWN, skipCurrent);
    if (row == -1)
        ShowMessage("Not found!");
    if (m_findDialog)
        m_findDialog->Hide();
}

void CListViewBase::OnFindDialogEvent(wxFindDialogEvent& event)
{
    if (event.GetDialog() != m_findDialog)
        return;
    if (event.GetEventType() == wxEVT_FIND_CLOSE) {
        m_findDialog->Destroy();
        m_findDialog = nullptr;
        return;
    }
    SearchFromDialog(false);
}

void CListViewBase::EnableHeaderSort()
{
    Bind(wxEVT_LIST_COL_CLICK, &CListViewBase::OnColumnClick, this);
}

void CListViewBase::OnColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column < 0)
        return;
    SortByColumn(column, GetUpdatedAscendingSortIndicator(column));
}

namespace {

struct SortKey {
    std::string text;
    long position;  // the row before sorting
};

struct SortContext {
    std::unordered_map<wxUIntPtr, SortKey> keys;
    bool ascending;
};

int wxCALLBACK CompareRows(wxIntPtr item1, wxIntPtr item2, wxIntPtr data)
{
    const auto* context = reinterpret_cast<const SortContext*>(data);
    const SortKey& a = context->keys.at(static_cast<wxUIntPtr>(item1));
    const SortKey& b = context->keys.at(static_cast<wxUIntPtr>(item2));
    const int order = a.text.compare(b.text);
    if (order != 0)
        return context->ascending ? order : -order;
    // The list's own sort is not stable: rows with equal texts keep their order by their old places,
    // in either direction.
    return a.position < b.position ? -1 : (a.position > b.position ? 1 : 0);
}

}  // namespace

void CListViewBase::SortByColumn(int column, bool ascending)
{
    // Rows are compared by their texts in the column; the comparison sees only the rows' item data, so
    // the texts are gathered first, each under its row's record.
    SortContext context{{}, ascending};
    for (long row = 0; row < GetItemCount(); ++row)
        context.keys[GetItemData(row)] = SortKey{UpperAscii(CellText(row, column)), row};
    if (context.keys.size() != static_cast<size_t>(GetItemCount()))
        return;  // two rows with one record could not be told apart
    SortItems(CompareRows, reinterpret_cast<wxIntPtr>(&context));
    ShowSortIndicator(column, ascending);
}

long CListViewBase::HitTestCell(const wxPoint& rowsPoint, int* column) const
{
    if (column)
        *column = -1;
    int flags = 0;
    const long row = HitTest(rowsPoint, flags);
    if (row < 0 || !(flags & wxLIST_HITTEST_ONITEM))
        return -1;
    // The generic list finds no column: the cells' rectangles share the rows window's x axis.
    for (int col = 0; column && col < GetColumnCount(); ++col) {
        wxRect cell;
        if (GetSubItemRect(row, col, cell) && rowsPoint.x >= cell.GetLeft() && rowsPoint.x <= cell.GetRight()) {
            *column = col;
            break;
        }
    }
    return row;
}
