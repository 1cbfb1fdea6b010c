/*
 * Fills a three-column list from the project's pay-per-click engines, with one row for each
 * non-null engine and a pointer to that engine stored on its row.
 */
#include "PPCView.h"

#include "core/quillmark/AppData.h"

CPPCView::CPPCView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
}

void CPPCView::OnInitialUpdate()
{
    // A repeated call finds the columns already present and returns, so rows are not added a
    // second time.
    if (GetColumnCount() >= 2)
        return;
    // The pay-per-click list shares the site list's stored widths (entries 0, 1 and 3).
    const int32_t* widths = g_appData.m_column_width;
    InsertColumn(0, "PPC Search Engine", wxLIST_FORMAT_LEFT, widths[0]);
    InsertColumn(1, "Country", wxLIST_FORMAT_LEFT, widths[1]);
    InsertColumn(2, "Rank", wxLIST_FORMAT_CENTRE, widths[3]);
    long row = 0;
    for (PPCENGINE* engine : g_appData.m_arrPPCEngines) {
        // Null entries are skipped without using up a row index, so the rows stay contiguous.
        if (!engine)
            continue;
        InsertItem(row, wxString::FromUTF8(engine->szname));
        SetItem(row, 1, wxString::FromUTF8(engine->szcountry));
        SetItem(row, 2, wxString::Format("%d", engine->nrank));
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(engine));
        ++row;
    }
}
