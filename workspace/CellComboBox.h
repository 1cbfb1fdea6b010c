#pragma once

#include "ListCellEditor.h"

#include <functional>

#include <wx/choice.h>
#include <wx/event.h>

class wxListCtrl;

// Posted to an editor window to begin editing a cell: the event's int is the row, its extra long the
// column. It works the same whether or not the editor is shown.
wxDECLARE_EVENT(EVT_BEGIN_CELLEDIT, wxCommandEvent);
void PostBeginCellEdit(wxWindow* editor, long row, int column);

// A drop-down list laid over one cell of a report list. Enter and Tab commit the chosen entry, Up and
// Down move through the entries without committing, Esc cancels, a pick with the mouse commits, and
// losing the focus hides it without writing anything. The host supplies the entries, the function that
// writes a record and the one that marks its document modified.
class CCellComboBox : public wxChoice, public CListCellEditor {
public:
    CCellComboBox() = default;
    ~CCellComboBox() override;

    // Creates the editor window over the list's rows, hidden until the first edit.
    bool Create(wxListCtrl* list, long style, wxWindowID id);

    void SetRecordWriter(CellRecordWriter writer) { m_writeRecord = std::move(writer); }
    void SetModifiedMarker(std::function<void()> marker) { m_markModified = std::move(marker); }

    void Commit() override;
    void BeginEdit(long row, int column) override;
    bool HandleMessage(const CellEditMessage& message) override;

    // Columns narrower than this are not edited.
    static constexpr int kMinimumColumnWidth = 5;

private:
    // Commit, telling whether the record changed.
    bool CommitChanged();
    void HideAndReturnFocus();
    bool IsPopupShown() const;
    void OnCharHook(wxKeyEvent& event);
    void OnChoice(wxCommandEvent& event);
    bool HasFocusInside() const;
    void OnIdle(wxIdleEvent& event);
    void OnBeginCellEdit(wxCommandEvent& event);

    wxWindow* m_rows = nullptr;  // the list's window that draws the rows: the editor's parent
    CellRecordWriter m_writeRecord;
    std::function<void()> m_markModified;
};
