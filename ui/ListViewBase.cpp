#include "ui/ListViewBase.h"

#include "ui/ListClipboard.h"
#include "core/MessageBox.h"
#include "core/OpenForUser.h"
#include "core/TextUtil.h"

#include <wx/menu.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <numeric>

CListViewBase::CListViewBase(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxCLIP_CHILDREN | wxCLIP_SIBLINGS)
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
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &CListViewBase::OnAllRowsDeleted, this);
}

CListViewBase::~CListViewBase()
{
    // The dialog reads the search data, which goes with this list.
    delete m_findDialog;
    m_rows->PopEventHandler(true);
    // The generic list empties itself after this part of the list is gone.
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &CListViewBase::OnAllRowsDeleted, this);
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
    m_anchorRecord = RowRecord(row);
}

long CListViewBase::AnchorRow() const
{
    return m_anchorRecord ? RowOfRecord(m_anchorRecord) : -1;
}

void CListViewBase::OnAllRowsDeleted(wxListEvent& event)
{
    event.Skip();
    m_records.clear();
    m_rowOf.Clear();
    m_anchorRecord = nullptr;
}

// ---- Rows and their records ----

void* CListViewBase::RowRecord(long row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_records.size() ? m_records[static_cast<size_t>(row)] : nullptr;
}

long CListViewBase::RowOfRecord(const void* record) const
{
    if (!record)
        return -1;
    return m_rowOf.Find(record);
}

void CListViewBase::RenumberFrom(long first)
{
    for (size_t row = static_cast<size_t>(std::max(first, 0L)); row < m_records.size(); ++row)
        m_rowOf.Set(m_records[row], static_cast<long>(row));
}

void CListViewBase::ClearRows()
{
    // The list's own emptying also forgets a selection of every row, which would otherwise extend to
    // rows added later.
    DeleteAllItems();
    m_records.clear();
    m_rowOf.Clear();
    m_anchorRecord = nullptr;
}

void CListViewBase::SetRecords(const std::vector<void*>& records)
{
    ClearRows();
    m_records.reserve(records.size() + records.size() / 8);
    m_rowOf.Reserve(records.size());
    for (void* record : records)
        if (m_rowOf.Insert(record, static_cast<long>(m_records.size())))
            m_records.push_back(record);
    SetItemCount(static_cast<long>(m_records.size()));
    Refresh();
}

void CListViewBase::AppendRecords(const std::vector<void*>& records)
{
    const long before = static_cast<long>(m_records.size());
    for (void* record : records)
        if (m_rowOf.Insert(record, static_cast<long>(m_records.size())))
            m_records.push_back(record);
    const long after = static_cast<long>(m_records.size());
    if (after == before)
        return;
    const int selectedBefore = GetSelectedItemCount();
    SetItemCount(after);
    // After every row was selected, the list counts rows it gets later as selected too.
    if (GetSelectedItemCount() != selectedBefore)
        for (long row = before; row < after; ++row)
            SetRowSelected(row, false);
    RefreshItems(before, after - 1);
}

void CListViewBase::ReserveMoreRows(size_t count)
{
    // The row table needs no room: it grows a step at each addition.
    m_records.reserve(m_records.size() + count);
}

void CListViewBase::RemoveRows(std::vector<long> rows)
{
    const long count = static_cast<long>(m_records.size());
    std::erase_if(rows, [count](long row) { return row < 0 || row >= count; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    auto removed = [&rows](long row) { return std::binary_search(rows.begin(), rows.end(), row); };

    // The focus moves as the list moves it when rows are deleted one at a time from the last: it stays
    // on its place (the next row takes it) unless that was the last row.
    long focus = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    long remaining = count;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (focus != -1 && focus >= *it && (focus != *it || focus == remaining - 1))
            --focus;
        --remaining;
    }
    std::vector<void*> stillSelected;
    for (long row : SelectedRows())
        if (!removed(row))
            stillSelected.push_back(m_records[static_cast<size_t>(row)]);

    for (long row : rows)
        m_rowOf.Erase(m_records[static_cast<size_t>(row)]);
    long kept = 0;
    for (long row = 0; row < count; ++row)
        if (!removed(row))
            m_records.Set(static_cast<size_t>(kept++), m_records[static_cast<size_t>(row)]);
    m_records.ShrinkTo(static_cast<size_t>(kept));
    RenumberFrom(rows.front());

    // Only the list's count changes: deleting its rows one by one would measure each one's texts.
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    SetItemCount(kept);
    for (void* record : stillSelected)
        SetRowSelected(RowOfRecord(record), true);
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (focus != -1)
        SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    else if (focused != -1)
        SetItemState(focused, 0, wxLIST_STATE_FOCUSED);
    Refresh();
}

void CListViewBase::RefreshRow(long row)
{
    if (row >= 0 && row < GetItemCount())
        RefreshItem(row);
}

void CListViewBase::ClearSelectionAndFocus()
{
    if (GetItemCount() == 0)
        return;
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (focused != -1)
        SetItemState(focused, 0, wxLIST_STATE_FOCUSED);
}

bool CListViewBase::IsColumnDrawn(int) const
{
    return true;
}

std::string CListViewBase::DrawnText(long row, int column) const
{
    return IsColumnDrawn(column) ? CellText(row, column) : std::string();
}

wxString CListViewBase::OnGetItemText(long row, long column) const
{
    if (!RowRecord(row))
        return wxString();
    return wxString::FromUTF8(DrawnText(row, static_cast<int>(column)));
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
    const long count = GetItemCount();
    if (count == 0)
        return;
    SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SetItemState(count - 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void CListViewBase::InvertSelection()
{
    const long count = GetItemCount();
    const std::vector<long> selected = SelectedRows();
    if (count == 0)
        return;
    if (static_cast<long>(selected.size()) == count) {
        SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        return;
    }
    SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    for (long row : selected)
        SetRowSelected(row, false);
    // The focus goes to the last row that became selected.
    long last = count - 1;
    while (std::binary_search(selected.begin(), selected.end(), last))
        --last;
    SetItemState(last, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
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
    // The list's own Down scrolls the row in; the commands do so too.
    EnsureVisible(target);
    return target;
}

void CListViewBase::SelectForContextMenu(long row)
{
    // As GTK's lists do: the menu acts on what is selected, so a right-click inside the selection
    // keeps all of it, and one on another row makes that row the only one.
    if (row < 0 || row >= GetItemCount() || IsRowSelected(row))
        return;
    for (long selected : SelectedRows())
        SetRowSelected(selected, false);
    SelectAndFocus(row);
    SetAnchor(row);
}

void CListViewBase::BindListCommands(const ListCommandIds& ids)
{
    m_commands = ids;
    for (int id : {int(wxID_FIND), ids.findNext, ids.selectAll, ids.invertSelection, ids.up, ids.down}) {
        Bind(wxEVT_MENU, &CListViewBase::OnListCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CListViewBase::OnUpdateListCommand, this, id);
    }
}

void CListViewBase::OnListCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == wxID_FIND)
        OpenFindDialog();
    else if (id == m_commands.findNext)
        FindNext();
    else if (id == m_commands.selectAll)
        SelectAllRows();
    else if (id == m_commands.invertSelection)
        InvertSelection();
    else if (id == m_commands.up)
        OnUp();
    else if (id == m_commands.down)
        OnDown();
    else
        event.Skip();
}

void CListViewBase::OnUpdateListCommand(wxUpdateUIEvent& event)
{
    event.Enable(event.GetId() != m_commands.findNext || CanFindNext());
}

void CListViewBase::OnUp()
{
    const long row = StepSelection(-1);
    if (row != -1)
        ShowRow(row, false);
}

void CListViewBase::OnDown()
{
    const long row = StepSelection(1);
    if (row != -1)
        ShowRow(row, false);
}

void CListViewBase::ShowRow(long, bool)
{
}

void CListViewBase::BindRowMouse()
{
    m_rows->Bind(wxEVT_LEFT_DOWN, &CListViewBase::OnRowsLeftDown, this);
    m_rows->Bind(wxEVT_LEFT_DCLICK, &CListViewBase::OnRowsDoubleClick, this);
    m_rows->Bind(wxEVT_RIGHT_DOWN, &CListViewBase::OnRowsRightDown, this);
}

bool CListViewBase::ClickRow(long, int)
{
    return false;
}

void CListViewBase::FillContextMenu(long, wxMenu&)
{
}

void CListViewBase::OnRowsLeftDown(wxMouseEvent& event)
{
    BecomeActive();
    int column = -1;
    const long row = HitTestCell(event.GetPosition(), &column);
    if (!ClickRow(row, column))
        event.Skip();
}

void CListViewBase::OnRowsDoubleClick(wxMouseEvent& event)
{
    const long row = HitTestCell(event.GetPosition(), nullptr);
    if (row != -1)
        ShowRow(row, true);
    event.Skip();
}

void CListViewBase::OnRowsRightDown(wxMouseEvent& event)
{
    BecomeActive();
    wxMenu menu;
    FillContextMenu(HitTestCell(event.GetPosition(), nullptr), menu);
    // The list converts its client points as its rows window does.
    if (menu.GetMenuItemCount() > 0)
        PopupMenu(&menu, event.GetPosition());
}

std::string CListViewBase::RowAddress(long) const
{
    return std::string();
}

std::string CListViewBase::RowCopyText(long row) const
{
    return CellText(row, 0);
}

void CListViewBase::OpenSelectedInBrowser()
{
    const long row = FirstSelected();
    if (row == -1)
        return;
    // The address comes from a list the user or a web page filled: only http and https open.
    const std::string address = RowAddress(row);
    if (!address.empty())
        OpenWebAddressForUser(address);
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
                EnsureVisible(row);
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

void CListViewBase::SortByColumn(int column, bool ascending)
{
    const size_t count = m_records.size();
    std::vector<std::string> keys(count);
    for (size_t row = 0; row < count; ++row)
        keys[row] = UpperAscii(CellText(static_cast<long>(row), column));
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable: rows with equal texts keep their order, in either direction.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int compared = keys[a].compare(keys[b]);
        return ascending ? compared < 0 : compared > 0;
    });
    const std::vector<void*> unsorted(m_records.begin(), m_records.end());
    for (size_t row = 0; row < count; ++row)
        m_records.Set(row, unsorted[order[row]]);
    RenumberFrom(0);
    ClearSelectionAndFocus();
    if (count > 0)
        RefreshItems(0, static_cast<long>(count) - 1);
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
