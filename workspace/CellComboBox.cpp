#include "CellComboBox.h"

#include "core/Messages.h"

#include <wx/listctrl.h>
#include <wx/scrolwin.h>

#include <gtk/gtk.h>

#include <algorithm>

wxDEFINE_EVENT(EVT_BEGIN_CELLEDIT, wxCommandEvent);

void PostBeginCellEdit(wxWindow* editor, long row, int column)
{
    auto* event = new wxCommandEvent(EVT_BEGIN_CELLEDIT, editor->GetId());
    event->SetInt(static_cast<int>(row));
    event->SetExtraLong(column);
    wxQueueEvent(editor, event);
}

namespace {

// The generic list draws its rows in a child window below its header: the editor lives there, so
// that it is drawn over the rows. The header comes second among the list's children.
wxWindow* RowsWindowOf(wxListCtrl* list)
{
    for (wxWindow* child : list->GetChildren())
        if (!wxString(child->GetClassInfo()->GetClassName()).Contains("Header"))
            return child;
    return list;
}

}  // namespace

CCellComboBox::~CCellComboBox() = default;

bool CCellComboBox::Create(wxListCtrl* list, long style, wxWindowID id)
{
    if (!list)
        return false;
    m_rows = RowsWindowOf(list);
    if (!wxChoice::Create(m_rows, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, style))
        return false;
    Hide();
    m_pList = list;
    m_pEditorWnd = this;
    SetFont(list->GetFont());
    Bind(wxEVT_CHAR_HOOK, &CCellComboBox::OnCharHook, this);
    Bind(wxEVT_CHOICE, &CCellComboBox::OnChoice, this);
    // The toolkit's drop-down list keeps its focus in a button inside it, whose focus changes wx does
    // not report: the editor looks where the focus is whenever the program is idle.
    Bind(wxEVT_IDLE, &CCellComboBox::OnIdle, this);
    Bind(EVT_BEGIN_CELLEDIT, &CCellComboBox::OnBeginCellEdit, this);
    return true;
}

void CCellComboBox::BeginEdit(long row, int column)
{
    if (row < 0 || column < 0 || !m_pList || column >= m_pList->GetColumnCount() || row >= m_pList->GetItemCount()
        || m_pList->GetColumnWidth(column) < kMinimumColumnWidth)
        return;
    int offset = 0;
    for (int col = 0; col < column; ++col)
        offset += m_pList->GetColumnWidth(col);

    // Item rectangles count from the top of the whole list, header included; the editor's parent is
    // the rows window.
    const wxPoint rowsOrigin = m_rows == m_pList ? wxPoint() : m_rows->GetPosition();
    auto rowRect = [&] {
        wxRect rect;
        m_pList->GetItemRect(row, rect);
        rect.Offset(-rowsOrigin);
        return rect;
    };
    wxRect rect = rowRect();
    const int clientWidth = m_rows->GetClientSize().x;

    // A cell scrolled out to the left or right is scrolled into view first.
    const int x = offset + rect.GetLeft();
    if (x < 0 || x > clientWidth) {
        if (auto* scroller = dynamic_cast<wxScrollHelper*>(m_pList)) {
            int unitX = 0, unitY = 0, startX = 0, startY = 0;
            scroller->GetScrollPixelsPerUnit(&unitX, &unitY);
            scroller->GetViewStart(&startX, &startY);
            if (unitX > 0) {
                const int target = std::max(0, startX * unitX + x);
                scroller->Scroll(target / unitX, -1);
            }
        }
        rect = rowRect();
    }

    const int top = std::max(0, rect.GetTop() - 2);
    const int bottom = rect.GetBottom() + 1;
    const int left = rect.GetLeft() + offset + 1;
    const int right = std::min(left + m_pList->GetColumnWidth(column), clientWidth);
    // The drop-down list opens as a pop-up of its own: the field covers the cell (or is as high as the
    // toolkit draws it).
    const int height = std::max(bottom - top, GetBestSize().y);
    Show();
    SetSize(left, top, std::max(0, right - left), height);
    Raise();
    SetFocus();

    // The entry whose text equals the cell's, letters compared without regard to case; else the first.
    const wxString cell = m_pList->GetItemText(row, column);
    int match = 0;
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (GetString(i).IsSameAs(cell, false)) {
            match = static_cast<int>(i);
            break;
        }
    }
    if (GetCount() > 0)
        SetSelection(match);
    m_nRow = row;
    m_nColumn = column;
    RememberRecord(row);
}

bool CCellComboBox::CommitChanged()
{
    if (!m_pList)
        return false;
    const int selected = GetSelection();
    if (selected == wxNOT_FOUND)
        return false;
    const wxString text = GetString(selected);
    Hide();
    const long row = EditedRow();
    if (row < 0 || m_nColumn < 0)
        return false;  // the row went away while the editor was open
    m_pList->SetItem(row, m_nColumn, text);
    void* record = reinterpret_cast<void*>(m_pList->GetItemData(row));
    return record && m_writeRecord && m_writeRecord(record, text.utf8_string());
}

void CCellComboBox::Commit()
{
    if (CommitChanged() && m_markModified)
        m_markModified();
}

void CCellComboBox::HideAndReturnFocus()
{
    Hide();
    if (m_pList)
        m_rows->SetFocus();
}

bool CCellComboBox::HandleMessage(const CellEditMessage& message)
{
    if (!m_pEditorWnd || !m_pList)
        return false;
    if (message.message == WM_BEGIN_CELLEDIT) {
        BeginEdit(message.wParam, static_cast<int>(message.lParam));
        return true;
    }
    if (message.message != CellEditMessage::kKeyDown)
        return false;
    switch (message.wParam) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
        if (!IsShown())
            return false;
        // Every commit that changes a record marks the document modified, from the keys as from the mouse.
        Commit();
        for (long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = m_pList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            m_pList->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        if (!IsShown())
            m_rows->SetFocus();
        return true;
    case WXK_UP:
        if (GetSelection() > 0)
            SetSelection(GetSelection() - 1);
        return true;
    case WXK_DOWN:
        if (GetSelection() != wxNOT_FOUND && GetSelection() + 1 < static_cast<int>(GetCount()))
            SetSelection(GetSelection() + 1);
        return true;
    case WXK_ESCAPE:
        HideAndReturnFocus();
        return true;
    default:
        return false;
    }
}

void CCellComboBox::OnCharHook(wxKeyEvent& event)
{
    // Seen before the drop-down list's own key handling, which would change the entry at once.
    CellEditMessage message;
    message.message = CellEditMessage::kKeyDown;
    message.wParam = event.GetKeyCode();
    if (!HandleMessage(message))
        event.Skip();
}

void CCellComboBox::OnChoice(wxCommandEvent&)
{
    // An entry picked with the mouse: written at once, and the document is marked modified.
    CommitChanged();
    HideAndReturnFocus();
    if (m_markModified)
        m_markModified();
}

bool CCellComboBox::IsPopupShown() const
{
    gboolean shown = FALSE;
    if (GtkWidget* widget = GetHandle(); widget && GTK_IS_COMBO_BOX(widget))
        g_object_get(widget, "popup-shown", &shown, nullptr);
    return shown;
}

bool CCellComboBox::HasFocusInside() const
{
    for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
        if (focus == this)
            return true;
    return false;
}

void CCellComboBox::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Losing the focus ends the edit without writing; opening the drop-down list takes the focus into
    // its pop-up, and the editor stays for the pick.
    if (IsShown() && !IsPopupShown() && !HasFocusInside())
        Hide();
}

void CCellComboBox::OnBeginCellEdit(wxCommandEvent& event)
{
    CellEditMessage message;
    message.message = WM_BEGIN_CELLEDIT;
    message.wParam = event.GetInt();
    message.lParam = event.GetExtraLong();
    HandleMessage(message);
}
