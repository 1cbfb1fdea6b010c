/*
 * Finds the edited row again through its record after the list is re-sorted or refreshed.
 */
#include "ui/ListCellEditor.h"

#include "ui/ListViewBase.h"

void CListCellEditor::RememberRecord(long row)
{
    m_pRecord = m_pList ? m_pList->RowRecord(row) : nullptr;
}

long CListCellEditor::EditedRow()
{
    if (!m_pList)
        return -1;
    const long row = m_pList->RowOfRecord(m_pRecord);
    if (row != -1)
        m_nRow = row;
    return row;
}
