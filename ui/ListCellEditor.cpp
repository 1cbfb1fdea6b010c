#include "ui/ListCellEditor.h"

#include <wx/listctrl.h>

void CListCellEditor::RememberRecord(long row)
{
    m_pRecord = m_pList ? reinterpret_cast<void*>(m_pList->GetItemData(row)) : nullptr;
}

long CListCellEditor::EditedRow()
{
    if (!m_pList)
        return -1;
    const long count = m_pList->GetItemCount();
    if (!m_pRecord)
        return (m_nRow >= 0 && m_nRow < count && m_pList->GetItemData(m_nRow) == 0) ? m_nRow : -1;
    if (m_nRow >= 0 && m_nRow < count && reinterpret_cast<void*>(m_pList->GetItemData(m_nRow)) == m_pRecord)
        return m_nRow;
    for (long row = 0; row < count; ++row) {
        if (reinterpret_cast<void*>(m_pList->GetItemData(row)) == m_pRecord) {
            m_nRow = row;
            return row;
        }
    }
    return -1;
}
