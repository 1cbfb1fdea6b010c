#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CListViewBase;
class wxWindow;

// What an in-place editor looks at before its window handles it: WM_BEGIN_CELLEDIT (wParam the row,
// lParam the column), posted to the editor, or a key press (wParam the wx key code).
struct CellEditMessage {
    static constexpr uint32_t kKeyDown = 0x0100;
    uint32_t message = 0;
    long wParam = 0;
    long lParam = 0;
};

// Writes an edited value into the row's record; true when the record changed.
using CellRecordWriter = std::function<bool(void* record, const std::string& text)>;

// The editing part of an in-place cell editor of a report list: which cell is edited, the list, the
// editor's own window, and the record the edit belongs to. The list's rows may be sorted or
// refreshed while the editor is open, so a commit goes to the row that shows that record now.
class CListCellEditor {
public:
    virtual ~CListCellEditor() = default;

    // Writes the editor's value into the cell and the row's record.
    virtual void Commit() = 0;
    // Places the editor over the cell, loaded with the cell's value.
    virtual void BeginEdit(long row, int column) = 0;
    // Looks at a message before the editor window does; true when it has consumed it.
    virtual bool HandleMessage(const CellEditMessage& message) = 0;

    long m_nRow = -1;
    int m_nColumn = -1;
    CListViewBase* m_pList = nullptr;
    wxWindow* m_pEditorWnd = nullptr;

protected:
    // The row that shows the edited record now; -1 when it is no longer in the list.
    long EditedRow();
    void RememberRecord(long row);

    void* m_pRecord = nullptr;
};
