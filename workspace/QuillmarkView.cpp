/*
 * Shows the project's site list from g_appData.m_arrEngines as a five-column report, and each row
 * carries a pointer to its SEARCHENGINE record. OnInitialUpdate builds the columns and rows once,
 * and later handlers reach a row's record through RowSite. A click opens a site through the main
 * frame, or opens a combo editor on the "Submit State" cell that writes into the record. Menu
 * commands for find, selection, stepping, auto submit, printing and opening are bound in the
 * constructor and routed by OnCommand. Changes made through the editor or by auto submit mark the
 * project modified through the main frame.
 */
#include "QuillmarkView.h"

#include "CommandIds.h"
#include "MainFrame.h"
#include "ListReportTable.h"
#include "QuillmarkDoc.h"
#include "SubmitReport.h"
#include "core/quillmark/AppData.h"
#include "core/MessageBox.h"
#include "core/TextUtil.h"

#include <wx/app.h>

#include <wx/menu.h>
#include <wx/toplevel.h>

// Mouse handlers are bound on the rows window that RowsWindow returns. Ten command ids are bound
// on the list itself, and each id gets both its menu handler and its update-UI handler.
CQuillmarkView::CQuillmarkView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
    EnableHeaderSort();
    wxWindow* rows = RowsWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &CQuillmarkView::OnLButtonDown, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CQuillmarkView::OnLButtonDblClk, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CQuillmarkView::OnRButtonDown, this);

    // The int() casts give the initializer list one element type, because it mixes wx's standard
    // ids with this program's own ids.
    for (int id : {int(wxID_FIND), int(ID_EDIT_FINDNEXT), int(ID_EDIT_SELECTALL), int(ID_EDIT_INVERTSELECTION),
                   int(ID_UP), int(ID_DOWN), int(ID_AUTO_SUBMIT_SELECTED), int(ID_OPEN_IN_NEW_WINDOW),
                   int(wxID_PRINT), int(wxID_PREVIEW)}) {
        Bind(wxEVT_MENU, &CQuillmarkView::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CQuillmarkView::OnUpdateCommand, this, id);
    }

    // The state editor: its three entries; a choice is written into the site's record, and a change
    // marks the project modified.
    m_stateEditor = new CCellComboBox;
    // If Create fails, the editor is deleted and left null, and each later use checks
    // m_stateEditor before touching it.
    if (m_stateEditor->Create(this, 0, wxID_ANY)) {
        // The entries are the unsubmitted, OK and error texts in that order. They are copied once
        // here, so later changes to those strings do not reach the editor.
        for (const std::string* text : {&g_appData.m_strUnSubmit, &g_appData.m_strSubmitOK, &g_appData.m_strSubmitError})
            m_stateEditor->Append(wxString::FromUTF8(*text));
        // The record pointer is the one stored per row in OnInitialUpdate. The writer returns
        // false and leaves the record untouched when the chosen text already equals the site's
        // state; otherwise it copies the text in and returns true.
        m_stateEditor->SetRecordWriter([](void* record, const std::string& text) {
            auto* site = static_cast<SEARCHENGINE*>(record);
            if (text == site->szstate)
                return false;
            CopyField(site->szstate, text);
            return true;
        });
        // The frame is looked up when the marker runs. A view that is not inside a CMainFrame
        // marks nothing.
        m_stateEditor->SetModifiedMarker([this] {
            if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
                frame->MarkProjectModified();
        });
    } else {
        delete m_stateEditor;
        m_stateEditor = nullptr;
    }
}

CQuillmarkView::~CQuillmarkView() = default;

// Every method other than SUBMIT_MANUAL shows "AUTO", and manual sites show "SEMI".
std::string CQuillmarkView::TypeText(const SEARCHENGINE* site)
{
    return site->nmethod != SUBMIT_MANUAL ? "AUTO" : "SEMI";
}

void CQuillmarkView::OnInitialUpdate()
{
    // With two or more columns present the list is already built, so a repeated call adds neither
    // columns nor rows. It also returns before InitPrinter.
    if (GetColumnCount() >= 2)
        return;
    // The widths are read at indexes 0 to 4 in column order, so m_column_width must hold at least
    // five entries.
    const int32_t* widths = g_appData.m_column_width;
    InsertColumn(COL_NAME, "Search Engine", wxLIST_FORMAT_LEFT, widths[0]);
    InsertColumn(COL_COUNTRY, "Country", wxLIST_FORMAT_LEFT, widths[1]);
    InsertColumn(COL_TYPE, "Type", wxLIST_FORMAT_CENTRE, widths[2]);
    InsertColumn(COL_RANK, "Rank", wxLIST_FORMAT_CENTRE, widths[3]);
    InsertColumn(COL_STATE, "Submit State", wxLIST_FORMAT_LEFT, widths[4]);
    long row = 0;
    // Null entries are skipped and row only counts inserted sites, so a row index can differ from
    // the array index; entries A, null, B give row 0 for A and row 1 for B.
    for (SEARCHENGINE* site : g_appData.m_arrEngines) {
        if (!site)
            continue;
        InsertItem(row, wxString::FromUTF8(site->szname));
        SetItem(row, COL_COUNTRY, wxString::FromUTF8(site->szcountry));
        SetItem(row, COL_TYPE, TypeText(site));
        SetItem(row, COL_RANK, wxString::Format("%d", site->rank));
        SetItem(row, COL_STATE, wxString::FromUTF8(site->szstate));
        // Every later lookup of a row's record depends on this pointer. The records must outlive
        // the rows, which the document ensures by destroying the tabs before it frees the project
        // data.
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(site));
        ++row;
    }
    InitPrinter();
}

// Runs from OnInitialUpdate and again before every print or preview, so each job starts with
// freshly set list, view and title.
void CQuillmarkView::InitPrinter()
{
    m_printer.SetListCtrl(this);
    m_printer.SetView(this);
    m_printer.SetTitle(wxTheApp ? wxTheApp->GetAppDisplayName().utf8_string() : std::string());
    // The project's title when the job starts: New and Open name the project after the list is built.
    m_printer.SetSubTitleSource([this] {
        auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
        CQuillmarkDoc* doc = frame ? frame->GetProjectDoc() : nullptr;
        return doc ? doc->GetTitle().utf8_string() : std::string();
    });
}

// Fills the heading with the site address and ten project details in a fixed order, stamps the
// current time, and takes the table from the list. It shows "Create file error!" and returns false
// when the write fails, including for an empty path.
bool CQuillmarkView::WriteSubmitReport(const std::string& path)
{
    SubmitReportData data;
    data.headingLabel = "Website";
    data.headingValue = g_appData.m_szurl;
    data.details = {
        {"Title", g_appData.m_title},
        {"Contact Email", g_appData.m_email},
        {"First Name", g_appData.m_firstname},
        {"Last Name", g_appData.m_lastname},
        {"Country", g_appData.m_country},
        {"Category", g_appData.m_category},
        {"Telephone", g_appData.m_telephone},
        {"Keyword", g_appData.m_keyword},
        {"Descript (Short)", g_appData.m_shortdescript},
        {"Descript (Long)", g_appData.m_longdescript},
    };
    data.when = std::time(nullptr);
    // The callback gives each row's state and last message from its record; the cells themselves
    // come from the list.
    CollectSubmitReportTable(*this, [](void* record, std::string& state, std::string& message) {
        const auto* site = static_cast<const SEARCHENGINE*>(record);
        state = site->szstate;
        message = site->szerrormsg;
    }, data);
    // The unsubmitted text fills empty cells, and the error text decides which rows show their
    // message.
    if (!WriteSubmitReportFile(path, data, g_appData.m_strUnSubmit, g_appData.m_strSubmitError)) {
        ShowMessage("Create file error!");
        return false;
    }
    return true;
}

// Only the State column is rewritten from the records. Rows without a record keep their text.
void CQuillmarkView::RefreshStates()
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (const SEARCHENGINE* site = RowSite(row))
            SetItem(row, COL_STATE, wxString::FromUTF8(site->szstate));
}

// The row passed in is only a hint. With header sorting the rows can move, so a hint that is out
// of range or points at another record triggers a linear search. A record no longer in the list
// updates nothing, and only the Rank column changes.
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

// Rows without a record and sites using SUBMIT_MANUAL are left out.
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

// After the row is selected for the menu, MENU_AUTO is returned if at least one selected site is
// automatic, and MENU_SEMI otherwise.
int CQuillmarkView::PrepareContextMenu(long row)
{
    SelectForContextMenu(row);
    return SelectedAutoSites().empty() ? MENU_SEMI : MENU_AUTO;
}

// StepSelection returns -1 when there is no row to move to. Otherwise the newly selected site
// opens with the same flags as a single click; OnDown does the same one row further down.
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

// The open editor is hidden first, so any click ends it.
void CQuillmarkView::OnLButtonDown(wxMouseEvent& event)
{
    BecomeActive();
    int column = -1;
    const long row = HitTestCell(event.GetPosition(), &column);
    // A click beside the open state editor ends it without writing, as losing the focus does (opening
    // a page below keeps the focus where it was).
    if (m_stateEditor && m_stateEditor->IsShown())
        m_stateEditor->Hide();
    // A click on the "Submit State" cell opens the state editor there; the selection stays.
    if (row != -1 && column == COL_STATE && m_stateEditor) {
        // Returning without Skip keeps the list's default click handling from running, so the
        // selection stays as it was.
        m_stateEditor->BeginEdit(row, COL_STATE);
        return;
    }
    if (row != -1) {
        SEARCHENGINE* site = RowSite(row);
        // This also returns without Skip, so the default click handling does not run either.
        if (!site)
            return;  // a row without a record ignores the click
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->OpenSiteInBrowser(site, false, true);
    }
    // An ordinary row click, or a click on empty space, still reaches the list's own handling,
    // which updates the selection.
    event.Skip();
}

// Opens the clicked site in a new window with its field map, matching a single click except for
// the new window.
void CQuillmarkView::OnLButtonDblClk(wxMouseEvent& event)
{
    const long row = HitTestCell(event.GetPosition(), nullptr);
    if (SEARCHENGINE* site = row != -1 ? RowSite(row) : nullptr)
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            frame->OpenSiteInBrowser(site, true, true);
    event.Skip();
}

// The event is not skipped, so the list's default right-click handling never runs. Only the
// automatic menu offers "Auto Submit".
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
    // The project is marked modified and the State column is re-read even when the selection holds
    // no automatic site and no dialog ran.
    case ID_AUTO_SUBMIT_SELECTED:
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this))) {
            std::vector<SEARCHENGINE*> sites = SelectedAutoSites();
            if (!sites.empty())
                frame->RunAutoSubmitDialog(sites);
            frame->MarkProjectModified();
            RefreshStates();
        }
        break;
    // The printer is set up again before both printing and preview.
    case wxID_PRINT:
        InitPrinter();
        m_printer.Print(this);
        break;
    case wxID_PREVIEW:
        InitPrinter();
        m_printer.Preview(this);
        break;
    case ID_OPEN_IN_NEW_WINDOW:
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this))) {
            // The site's field map is not loaded here: the page is filled by the general rules alone.
            for (long row : SelectedRows())
                if (SEARCHENGINE* site = RowSite(row))
                    frame->OpenSiteInBrowser(site, true, false);
        }
        break;
    // Ids that are not handled here pass on to other handlers.
    default:
        event.Skip();
    }
}

void CQuillmarkView::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // Only Find Next depends on state. Every other bound command is always enabled.
    if (event.GetId() == ID_EDIT_FINDNEXT) {
        event.Enable(CanFindNext());
        return;
    }
    event.Enable(true);
}
