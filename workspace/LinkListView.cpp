/*
 * Fills the link list once from the global project data: six columns with their stored widths,
 * then one row per link record, with a pointer to the record kept as the row's item data.
 */
#include "LinkListView.h"

#include "core/AppData.h"

CLinkListView::CLinkListView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
}

void CLinkListView::OnInitialUpdate()
{
    // Two or more columns mean the list is already filled, so a repeated call adds neither columns
    // nor duplicate rows.
    if (GetColumnCount() >= 2)
        return;
    struct Column {
        const char* title;
        wxListColumnFormat format;
    };
    const Column columns[] = {
        {"Link URL", wxLIST_FORMAT_LEFT}, {"Link Title", wxLIST_FORMAT_LEFT}, {"Rank", wxLIST_FORMAT_CENTRE},
        {"Note", wxLIST_FORMAT_LEFT},     {"Email", wxLIST_FORMAT_LEFT},      {"IP Address", wxLIST_FORMAT_LEFT},
    };
    for (int i = 0; i < 6; ++i) {
        const int width = g_appData.linkme_column_width[i];
        InsertColumn(i, columns[i].title, columns[i].format, width > 0 ? width : 0);
    }
    long row = 0;
    for (LINKINFO* link : g_appData.m_arrLinks) {
        // A null entry takes no row, so a row's index can differ from the link's index in
        // m_arrLinks.
        if (!link)
            continue;
        InsertItem(row, wxString::FromUTF8(link->m_szlink));
        SetItem(row, 1, wxString::FromUTF8(link->m_szlinktext));
        SetItem(row, 2, link->m_pagerank == -1 ? wxString("-") : wxString::Format("%d", link->m_pagerank));
        SetItem(row, 3, wxString::FromUTF8(link->m_sznote));
        SetItem(row, 4, wxString::FromUTF8(link->m_email));
        SetItem(row, 5, wxString::FromUTF8(link->m_ip));
        // The row only points at the record; the project's array keeps ownership of it.
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(link));
        ++row;
    }
}
