#include "QuillmarkView.h"

#include "CommandIds.h"
#include "MainFrame.h"
#include "core/AppData.h"
#include "core/MessageBox.h"

#include <wx/menu.h>
#include <wx/toplevel.h>

CQuillmarkView::CQuillmarkView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
    EnableHeaderSort();
    wxWindow* rows = RowsWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &CQuillmarkView::OnLButtonDown, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CQuillmarkView::OnLButtonDblClk, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CQuillmarkView::OnRButtonDown, this);

    for (int id : {int(wxID_FIND), int(ID_EDIT_FINDNEXT), int(ID_EDIT_SELECTALL), int(ID_EDIT_INVERTSELECTION),
                   int(ID_UP), int(ID_DOWN), int(ID_AUTO_SUBMIT_SELECTED), int(ID_OPEN_IN_NEW_WINDOW)}) {
        Bind(wxEVT_MENU, &CQuillmarkView::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CQuillmarkView::OnUpdateCommand, this, id);
    }
}

CQuillmarkView::~CQuillmarkView() = default;

std::string CQuillmarkView::TypeText(const SEARCHENGINE* site)
{
    return site->nmethod != SUBMIT_MANUAL ? "AUTO" : "SEMI";
}

void CQuillmarkView::OnInitialUpdate()
{
    if (GetColumnCount() >= 2)
        return;
    const int32_t* widths = g_appData.m_column_width;
    InsertColumn(COL_NAME, "Search Engine", wxLIST_FORMAT_LEFT, widths[0]);
    InsertColumn(COL_COUNTRY, "Country", wxLIST_FORMAT_LEFT, widths[1]);
    InsertColumn(COL_TYPE, "Type", wxLIST_FORMAT_CENTRE, widths[2]);
    InsertColumn(COL_RANK, "Rank", wxLIST_FORMAT_CENTRE, widths[3]);
    InsertColumn(COL_STATE, "Submit State", wxLIST_FORMAT_LEFT, widths[4]);
    long row = 0;
    for (SEARCHENGINE* site : g_appData.m_arrEngines) {
        if (!site)
            continue;
        InsertItem(row, wxString::FromUTF8(site->szname));
        SetItem(row, COL_COUNTRY, wxString::FromUTF8(site->szcountry));
        SetItem(row, COL_TYPE, TypeText(site));
        SetItem(row, COL_RANK, wxString::Format("%d", site->rank));
        SetItem(row, COL_STATE, wxString::FromUTF8(site->szstate));
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(site));
        ++row;
    }
}

void CQuillmarkView::RefreshStates()
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (const SEARCHENGINE* site = RowSite(row))
            SetItem(row, COL_STATE, wxString::FromUTF8(site->szstate));
}

void CQuillmarkView::OnRowUpdated(SEARCHENGINE* record, long row)
{
    if (!record)
        return;
    if (row < 0 || row >= GetItemCount() || RowSite(row) != record) {
        row = -1;
        for (long r = 0; r < GetItemCount(); ++r) {
            if (RowSite(r) == record) {
                row = r;
                break;
            }
        }
    }
    if (row != -1)
        SetItem(row, COL_RANK, wxString::Format("%d", record->rank));
}

void CQuillmarkView::OnRankUpdateDone()
{
    ShowMessage("Page Rank update finished!");
}

std::vector<SEARCHENGINE*> CQuillmarkView::SelectedAutoSites() const
{
    std::vector<SEARCHENGINE*> sites;
    for (long row : SelectedRows()) {
        SEARCHENGINE* site = RowSite(row);
        if (site && site->nmethod != SUBMIT_MANUAL)
            sites.push_back(site);
    }
    return sites;
}

int CQuillmarkView::PrepareContextMenu(long row)
{
    SelectForContextMenu(row);
    return SelectedAutoSites().empty() ? MENU_SEMI : MENU_AUTO;
}

void CQuillmarkView::OnUp()
{
    const long row = StepSelection(-1);
    if (SEARCHENGINE* site = row != -1 ? RowSite(row) : nullptr)
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->OpenSiteInBrowser(site, false, true);
}

void CQuillmarkView::OnDown()
{
    const long row = StepSelection(1);
    if (SEARCHENGINE* site = row != -1 ? RowSite(row) : nullptr)
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->OpenSiteInBrowser(site, false, true);
}

void CQuillmarkView::OnLButtonDown(wxMouseEvent& event)
{
    BecomeActive();
    int column = -1;
    const long row = HitTestCell(event.GetPosition(), &column);
    // A click on the "Submit State" cell belongs to the state editor, which comes with the in-place
    // cell editors; until then it is an ordinary click.
    if (row != -1) {
        SEARCHENGINE* site = RowSite(row);
        if (!site)
            return;  // a row without a record ignores the click
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->OpenSiteInBrowser(site, false, true);
    }
    event.Skip();
}

void CQuillmarkView::OnLButtonDblClk(wxMouseEvent& event)
{
    const long row = HitTestCell(event.GetPosition(), nullptr);
    if (SEARCHENGINE* site = row != -1 ? RowSite(row) : nullptr)
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->OpenSiteInBrowser(site, true, true);
    event.Skip();
}

void CQuillmarkView::OnRButtonDown(wxMouseEvent& event)
{
    BecomeActive();
    const int which = PrepareContextMenu(HitTestCell(event.GetPosition(), nullptr));
    wxMenu menu;
    if (which == MENU_AUTO) {
        menu.Append(ID_AUTO_SUBMIT_SELECTED, "Auto Submit");
        menu.Append(ID_OPEN_IN_NEW_WINDOW, "Open in new window");
    } else {
        menu.Append(ID_OPEN_IN_NEW_WINDOW, "Open in New Window");
    }
    // The list converts its client points as its rows window does.
    PopupMenu(&menu, event.GetPosition());
}

void CQuillmarkView::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_FIND:
        OpenFindDialog();
        break;
    case ID_EDIT_FINDNEXT:
        FindNext();
        break;
    case ID_EDIT_SELECTALL:
        SelectAllRows();
        break;
    case ID_EDIT_INVERTSELECTION:
        InvertSelection();
        break;
    case ID_UP:
        OnUp();
        break;
    case ID_DOWN:
        OnDown();
        break;
    case ID_AUTO_SUBMIT_SELECTED:
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this))) {
            std::vector<SEARCHENGINE*> sites = SelectedAutoSites();
            if (!sites.empty())
                frame->RunAutoSubmitDialog(sites);
            frame->MarkProjectModified();
            RefreshStates();
        }
        break;
    case ID_OPEN_IN_NEW_WINDOW:
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this))) {
            // The site's field map is not loaded here: the page is filled by the general rules alone.
            for (long row : SelectedRows())
                if (SEARCHENGINE* site = RowSite(row))
                    frame->OpenSiteInBrowser(site, true, false);
        }
        break;
    default:
        event.Skip();
    }
}

void CQuillmarkView::OnUpdateCommand(wxUpdateUIEvent& event)
{
    if (event.GetId() == ID_EDIT_FINDNEXT) {
        event.Enable(CanFindNext());
        return;
    }
    event.Enable(true);
}
