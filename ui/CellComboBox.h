#pragma once

#include "ui/ListCellEditor.h"

#include <functional>

#include <wx/choice.h>
#include <wx/listbase.h>
#include <wx/event.h>

class CListViewBase;

// Posted to an editor window to begin editing a cell: the event's int is the row, its extra long the
// column. It works the same whether or not the editor is shown.
wxDECLARE_EVENT(EVT_BEGIN_CELLEDIT, wxCommandEvent);
void PostBeginCellEdit(wxWindow* editor, long row, int column);

// A drop-down list laid over one cell of a report list. Enter and Tab commit the chosen entry, Up and
// Down move through the entries without committing, Esc cancels, a pick with the mouse commits (also of
// the entry already chosen), and losing the focus hides it without writing anything; so does anything
// that moves the cell from under it: sorting, scrolling, resizing a column. The mouse wheel over it
// changes nothing. It is as wide as its longest entry needs, and no taller than the row. The host
// supplies the entries, the function that writes a record and the one that marks its document modified.
class CCellComboBox : public wxChoice, public CListCellEditor {
public:
    CCellComboBox() = default;
    ~CCellComboBox() override;

    // Creates the editor window over the list's rows, hidden until the first edit.
    bool Create(CListViewBase* list, long style, wxWindowID id);

    void SetRecordWriter(CellRecordWriter writer) { m_writeRecord = std::move(writer); }
    void SetModifiedMarker(std::function<void()> marker) { m_markModified = std::move(marker); }

    void Commit() override;
    void BeginEdit(long row, int column) override;
    bool HandleMessage(const CellEditMessage& message) override;

    // Columns narrower than this are not edited.
    static constexpr int kMinimumColumnWidth = 5;

private:
    // Where the edited cell lies: its row's record, the list's scroll position and the cell's columns.
    struct Placement {
        long row = -1;
        void* record = nullptr;
        int viewX = 0, viewY = 0;
        int left = 0, width = 0;
    };
    Placement CurrentPlacement(long row, int column) const;
    // The edited cell still lies where the editor was placed over it.
    bool PlacementHolds() const;
    // Commit, telling whether the record changed.
    bool CommitChanged();
    // A pick from the drop-down list: written at once, and the document is marked modified.
    void CommitPick();
    void HideAndReturnFocus();
    bool IsPopupShown() const;
    void OnCharHook(wxKeyEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnPopupShown();
    void OnListColumnEvent(wxListEvent& event);
    // The toolkit's callbacks: the drop-down list opened or closed; one of its entries was activated.
    friend struct CellComboBoxToolkitEvents;
    bool HasFocusInside() const;
    void OnIdle(wxIdleEvent& event);
    void OnBeginCellEdit(wxCommandEvent& event);

    wxWindow* m_rows = nullptr;  // the list's window that draws the rows: the editor's parent
    CellRecordWriter m_writeRecord;
    std::function<void()> m_markModified;
    Placement m_placement;
};
