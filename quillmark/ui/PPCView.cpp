/*
 * Shows the project's pay-per-click engines in a read-only list and passes row clicks, the context
 * menu and four commands to the main frame's browser. OnInitialUpdate adds three columns and hands
 * the engine records to the base list. The base list then gets each row's cell text, address and
 * clipboard text through RowEngine.
 */
#include "quillmark/ui/PPCView.h"

#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/MainFrame.h"
#include "core/TextUtil.h"
#include "quillmark/core/AppData.h"

#include <wx/menu.h>
#include <wx/toplevel.h>

namespace {

// Each of these ids is bound to OnCommand, and the constructor's update-UI handler enables all of
// them at all times.
const int kCommands[] = {wxID_COPY, ID_OPEN_IN_BROWSER, ID_PPC_OPEN_IN_NEW_WINDOW, ID_OPEN_IN_NEW_WINDOW};

}  // namespace

CPPCView::CPPCView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
    EnableHeaderSort();
    BindRowMouse();
    BindListCommands({ID_EDIT_FINDNEXT, ID_EDIT_SELECTALL, ID_EDIT_INVERTSELECTION, ID_UP, ID_DOWN});
    for (int command : kCommands) {
        Bind(wxEVT_MENU, &CPPCView::OnCommand, this, command);
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, command);
    }
}

void CPPCView::OnInitialUpdate()
{
    // A list that already has two or more columns was set up before, so a repeated call adds no
    // columns or rows.
    if (GetColumnCount() >= 2)
        return;
    // The pay-per-click list shares the site list's stored widths (entries 0, 1 and 3).
    const int32_t* widths = g_appData.m_column_width;
    InsertColumn(COL_NAME, "PPC Search Engine", wxLIST_FORMAT_LEFT, widths[0]);
    InsertColumn(COL_COUNTRY, "Country", wxLIST_FORMAT_LEFT, widths[1]);
    // Rank takes the width of the site list's Rank column, so the Type column's width is skipped.
    InsertColumn(COL_RANK, "Rank", wxLIST_FORMAT_CENTRE, widths[3]);
    // RowEngine casts each row's record back to PPCENGINE.
    SetRecords({g_appData.m_arrPPCEngines.begin(), g_appData.m_arrPPCEngines.end()});
}

std::string CPPCView::CellText(long row, int column) const
{
    const PPCENGINE* engine = RowEngine(row);
    if (!engine)
        return std::string();
    switch (column) {
    case COL_NAME: return FieldText(engine->szname);
    case COL_COUNTRY: return FieldText(engine->szcountry);
    case COL_RANK: return std::to_string(engine->nrank);
    default: return std::string();
    }
}

std::string CPPCView::RowAddress(long row) const
{
    const PPCENGINE* engine = RowEngine(row);
    return engine ? FieldText(engine->szurl) : std::string();
}

std::string CPPCView::RowCopyText(long row) const
{
    const PPCENGINE* engine = RowEngine(row);
    return engine ? FieldText(engine->szname) : std::string();
}

void CPPCView::ShowRow(long row, bool newTab)
{
    // Nothing opens for a row without a record, or when the top-level parent is not a CMainFrame.
    if (row < 0 || !RowEngine(row))
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
        frame->OpenPageInBrowser(RowAddress(row), newTab);
}

bool CPPCView::ClickRow(long row, int)
{
    // A click outside any row gives false, so the list handles it as usual.
    if (row == -1)
        return false;
    if (!RowEngine(row))
        return true;  // a row without a record ignores the click
    auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
    if (frame && frame->SelectBrowserTabShowing(RowAddress(row)))
        return true;
    // The page opens in the current tab, and false lets the list's selection follow the click.
    ShowRow(row, false);
    return false;
}

void CPPCView::FillContextMenu(long row, wxMenu& menu)
{
    // The row is selected first because both menu commands act on the selection.
    SelectForContextMenu(row);
    menu.Append(ID_PPC_OPEN_IN_NEW_WINDOW, "Open in New Window");
    menu.Append(ID_OPEN_IN_BROWSER, "Open in Browser");
}

void CPPCView::OnOpenInNewWindow()
{
    ShowRow(FirstSelected(), true);
}

void CPPCView::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_COPY:
        CopySelectedRows();
        break;
    case ID_OPEN_IN_BROWSER:
        OpenSelectedInBrowser();
        break;
    case ID_PPC_OPEN_IN_NEW_WINDOW:
    case ID_OPEN_IN_NEW_WINDOW:
        OnOpenInNewWindow();
        break;
    default:
        event.Skip();
    }
}
