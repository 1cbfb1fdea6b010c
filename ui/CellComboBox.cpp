#include "ui/CellComboBox.h"

#include "core/Messages.h"
#include "ui/ListViewBase.h"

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

// The toolkit draws a drop-down list's field with the padding of a button, taller than a list row:
// the editor's field (found by its widget name) keeps only what its text and arrow need.
constexpr char kEditorWidgetName[] = "list-cell-editor";
constexpr char kCompactStyle[] = "#list-cell-editor button, #list-cell-editor box, #list-cell-editor cellview {"
                                 " min-height: 0; padding-top: 0; padding-bottom: 0;"
                                 " margin-top: 0; margin-bottom: 0; }";
// Marks the drop-down list's entries whose activation the editor already watches.
constexpr char kPickWatched[] = "list-cell-editor-pick";

void UseCompactStyle(GtkWidget* widget)
{
    gtk_widget_set_name(widget, kEditorWidgetName);
    static GtkCssProvider* provider = nullptr;
    if (provider)
        return;
    provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kCompactStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(widget), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

struct CellComboBoxToolkitEvents {
    static void PopupShownChanged(GObject*, GParamSpec*, gpointer editor)
    {
        static_cast<CCellComboBox*>(editor)->OnPopupShown();
    }

    static void MenuItemActivated(GtkMenuItem*, gpointer data)
    {
        // A pick that changed the entry has been committed by its change report and hid the editor;
        // the entry selected already is committed here, once the drop-down list has closed.
        auto* editor = static_cast<CCellComboBox*>(data);
        editor->CallAfter([editor] {
            if (editor->IsShown())
                editor->CommitPick();
        });
    }
};

CCellComboBox::~CCellComboBox() = default;

bool CCellComboBox::Create(CListViewBase* list, long style, wxWindowID id)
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
    UseCompactStyle(GetHandle());
    Bind(wxEVT_CHAR_HOOK, &CCellComboBox::OnCharHook, this);
    Bind(wxEVT_CHOICE, &CCellComboBox::OnChoice, this);
    // The toolkit's drop-down list steps through its entries on a turn of the wheel: a scroll is not a
    // pick, so the wheel is taken here and goes no further.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    // The toolkit's drop-down list keeps its focus in a button inside it, whose focus changes wx does
    // not report: the editor looks where the focus is whenever the program is idle.
    Bind(wxEVT_IDLE, &CCellComboBox::OnIdle, this);
    Bind(EVT_BEGIN_CELLEDIT, &CCellComboBox::OnBeginCellEdit, this);
    // A header click sorts the list and a dragged divider resizes a column: either ends the edit.
    list->Bind(wxEVT_LIST_COL_CLICK, &CCellComboBox::OnListColumnEvent, this);
    list->Bind(wxEVT_LIST_COL_BEGIN_DRAG, &CCellComboBox::OnListColumnEvent, this);
    // The toolkit reports no change when the entry picked is the one selected already; the editor
    // watches the drop-down list's entries themselves.
    g_signal_connect(GetHandle(), "notify::popup-shown", G_CALLBACK(CellComboBoxToolkitEvents::PopupShownChanged),
                     this);
    return true;
}

CCellComboBox::Placement CCellComboBox::CurrentPlacement(long row, int column) const
{
    Placement placement;
    placement.row = row;
    if (row >= 0 && row < m_pList->GetItemCount())
        placement.record = m_pList->RowRecord(row);
    if (auto* scroller = dynamic_cast<wxScrollHelper*>(m_pList))
        scroller->GetViewStart(&placement.viewX, &placement.viewY);
    for (int col = 0; col < column && col < m_pList->GetColumnCount(); ++col)
        placement.left += m_pList->GetColumnWidth(col);
    placement.width = column < m_pList->GetColumnCount() ? m_pList->GetColumnWidth(column) : 0;
    return placement;
}

bool CCellComboBox::PlacementHolds() const
{
    if (!m_pList || m_nRow < 0 || m_nRow >= m_pList->GetItemCount())
        return false;
    const Placement now = CurrentPlacement(m_nRow, m_nColumn);
    return now.row == m_placement.row && now.record == m_placement.record && now.viewX == m_placement.viewX &&
           now.viewY == m_placement.viewY && now.left == m_placement.left && now.width == m_placement.width;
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

    // The editor covers its row and no other; it is as wide as its longest entry needs, beyond its
    // column when that is narrower, and kept inside the rows window. The toolkit measures only a shown
    // field with an entry selected, and without the size the last edit gave it.
    Show();
    gtk_widget_set_size_request(GetHandle(), -1, -1);
    gint minimumWidth = 0, naturalWidth = 0;
    gtk_widget_get_preferred_width(GetHandle(), &minimumWidth, &naturalWidth);
    const int width = std::max(m_pList->GetColumnWidth(column), naturalWidth);
    int left = rect.GetLeft() + offset + 1;
    if (left + width > clientWidth)
        left = std::max(0, clientWidth - width);
    SetSize(left, rect.GetTop(), width, rect.GetHeight());
    Raise();
    SetFocus();

    m_nRow = row;
    m_nColumn = column;
    RememberRecord(row);
    m_placement = CurrentPlacement(row, column);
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
    void* record = m_pList->RowRecord(row);
    const bool changed = record && m_writeRecord && m_writeRecord(record, text.utf8_string());
    // The cell shows its record's text.
    m_pList->RefreshRow(row);
    return changed;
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
        // The cell has moved from under the editor (the list was sorted or scrolled, or a column
        // resized): the edit ends without writing.
        if (!PlacementHolds()) {
            HideAndReturnFocus();
            return true;
        }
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
    CommitPick();
}

void CCellComboBox::CommitPick()
{
    if (!PlacementHolds()) {
        HideAndReturnFocus();
        return;
    }
    CommitChanged();
    HideAndReturnFocus();
    if (m_markModified)
        m_markModified();
}

void CCellComboBox::OnPopupShown()
{
    if (!IsPopupShown())
        return;
    for (GList* menu = gtk_menu_get_for_attach_widget(GetHandle()); menu; menu = menu->next) {
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu->data));
        for (GList* item = items; item; item = item->next) {
            if (g_object_get_data(G_OBJECT(item->data), kPickWatched))
                continue;
            g_object_set_data(G_OBJECT(item->data), kPickWatched, this);
            // After the drop-down list's own handler, which selects the entry (and reports a change).
            g_signal_connect_after(item->data, "activate", G_CALLBACK(CellComboBoxToolkitEvents::MenuItemActivated),
                                   this);
        }
        g_list_free(items);
    }
}

void CCellComboBox::OnListColumnEvent(wxListEvent& event)
{
    event.Skip();
    if (IsShown())
        HideAndReturnFocus();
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
    // its pop-up, and the editor stays for the pick. So does a cell moved from under the editor.
    if (!IsShown())
        return;
    if (!PlacementHolds())
        HideAndReturnFocus();
    else if (!IsPopupShown() && !HasFocusInside())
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
