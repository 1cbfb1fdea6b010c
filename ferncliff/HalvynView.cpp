/*
 * Shows the project's sites in a sortable list with Website, Type, Rank and Submit State columns,
 * each row carrying a pointer to its PADSITE in g_padData. For each project the document empties
 * the list with ResetList and rebuilds it with OnInitialUpdate. Rows map back to records through
 * RowSite, so handlers act on the records and then copy the changes into the cells. Clicks open a
 * site in the main frame's browser pane or start the combo editor on the state cell; find,
 * selection, stepping, submit, open and print commands are bound to the list itself.
 * CHalvynDocView only ties the wxWidgets document to the main frame and forwards filename changes
 * to its title.
 */
#include "HalvynView.h"

#include "FernCommandIds.h"
#include "FernMainFrame.h"
#include "PadData.h"
#include "HalvynDoc.h"
#include "core/MessageBox.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"
#include "platform/ExternalOpen.h"
#include "workspace/CellComboBox.h"
#include "workspace/ListReportTable.h"
#include "workspace/SubmitReport.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

const wxColour CHalvynView::kBackground(245, 253, 254);

CHalvynView::CHalvynView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
    EnableHeaderSort();
    SetBackgroundColour(kBackground);
    SetForegroundColour(*wxBLACK);
    wxWindow* rows = RowsWindow();
    // Mouse events are bound on the rows window, where the clicks land, rather than on the list as
    // a whole.
    rows->Bind(wxEVT_LEFT_DOWN, &CHalvynView::OnLButtonDown, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CHalvynView::OnLButtonDblClk, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CHalvynView::OnRButtonDown, this);

    // Each id gets both a command and an update-UI handler; an id reaching OnCommand's default is
    // skipped on.
    for (int id : {int(wxID_FIND), int(ID_FERN_EDIT_FINDNEXT), int(ID_FERN_EDIT_SELECTALL),
                   int(ID_FERN_EDIT_INVERTSELECTION), int(ID_FERN_UP), int(ID_FERN_DOWN),
                   int(ID_FERN_AUTO_SUBMIT_SELECTED), int(ID_FERN_OPEN_IN_NEW_WINDOW), int(ID_FERN_OPEN_IN_BROWSER),
                   int(wxID_PRINT), int(wxID_PREVIEW)}) {
        Bind(wxEVT_MENU, &CHalvynView::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CHalvynView::OnUpdateCommand, this, id);
    }

    // The state editor: its three entries; a choice is written into the site's record, and a change
    // marks the project modified.
    m_stateEditor = new CCellComboBox;
    // If the combo cannot be created it is dropped, and a click on a state cell then opens the
    // site like any other cell.
    if (m_stateEditor->Create(this, 0, wxID_ANY)) {
        // The entries, in order, are the project's texts for not submitted, submitted and submit
        // error.
        for (const std::string* text : {&g_padData.m_strUnSubmit, &g_padData.m_strSubmitOK, &g_padData.m_strSubmitError})
            m_stateEditor->Append(wxString::FromUTF8(*text));
        m_stateEditor->SetRecordWriter([](void* record, const std::string& text) {
            auto* site = static_cast<PADSITE*>(record);
            // Choosing the text the record already holds reports no change; any other choice is
            // copied into szstate and reported as one.
            if (text == site->szstate)
                return false;
            CopyField(site->szstate, text);
            return true;
        });
        m_stateEditor->SetModifiedMarker([this] {
            if (CMainFrame* frame = Frame())
                frame->MarkProjectModified();
        });
    } else {
        delete m_stateEditor;
        m_stateEditor = nullptr;
    }
}

CHalvynView::~CHalvynView() = default;

CMainFrame* CHalvynView::Frame() const
{
    // Null when the list's top-level window is not the main frame; every caller checks it.
    return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CHalvynView*>(this)));
}

std::string CHalvynView::TypeText(const PADSITE* site)
{
    // Any method other than PADSITE_MANUAL is shown as AUTO.
    return site->nmethod != PADSITE_MANUAL ? "AUTO" : "SEMI";
}

void CHalvynView::OnInitialUpdate()
{
    // The document empties the list before each project, so the columns are always inserted afresh.
    const int32_t* widths = g_padData.m_column_width;
    // The four stored widths are indexed in column order: name, type, rank, state.
    InsertColumn(COL_NAME, "Website", wxLIST_FORMAT_LEFT, widths[0]);
    InsertColumn(COL_TYPE, "Type", wxLIST_FORMAT_CENTRE, widths[1]);
    InsertColumn(COL_RANK, "Rank", wxLIST_FORMAT_CENTRE, widths[2]);
    InsertColumn(COL_STATE, "Submit State", wxLIST_FORMAT_LEFT, widths[3]);
    long row = 0;
    for (PADSITE* site : g_padData.m_arrSites) {
        // Null records get no row, so row numbers can differ from indexes into m_arrSites; the
        // pointer kept in each row keeps the link.
        if (!site)
            continue;
        InsertItem(row, wxString::FromUTF8(site->szname));
        SetItem(row, COL_TYPE, TypeText(site));
        SetItem(row, COL_RANK, wxString::Format("%d", site->rank));
        SetItem(row, COL_STATE, wxString::FromUTF8(site->szstate));
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(site));
        ++row;
    }
    InitPrinter();
}

void CHalvynView::InitPrinter()
{
    m_printer.SetListCtrl(this);
    m_printer.SetView(this);
    m_printer.SetTitle("Halvyn");
    // Read when the job starts: New and Open name the project after the list is built.
    m_printer.SetSubTitleSource([this] {
        CMainFrame* frame = Frame();
        CHalvynDoc* doc = frame ? frame->GetProjectDoc() : nullptr;
        return doc ? doc->GetTitle().utf8_string() : std::string();
    });
}

bool CHalvynView::WriteSubmitReport(const std::string& path)
{
    SubmitReportData data;
    data.headingLabel = "PAD";
    data.headingValue = g_padData.m_szurl;
    data.details = {
        {"Title", g_padData.m_title},
        {"Contact Email", g_padData.m_email},
        {"REGNOW ID", g_padData.m_regnowid},
        {"ShareIT ID", g_padData.m_shareitid},
    };
    data.when = std::time(nullptr);
    // The table follows the list's own rows and their order; each row's record supplies its state
    // and error message.
    CollectSubmitReportTable(*this, [](void* record, std::string& state, std::string& message) {
        const auto* site = static_cast<const PADSITE*>(record);
        state = site->szstate;
        message = site->szerrormsg;
    }, data);
    // The table is closed, so that the report is a whole document.
    const std::string text =
        FormatSubmitReport(data, g_padData.m_strUnSubmit, g_padData.m_strSubmitError) + "</table>\n";
    // An empty path is treated like a failed write: the same message is shown and false returned.
    if (path.empty() || !WriteFileAtomic(path, text.data(), text.size())) {
        ShowMessage("Create file error!");
        return false;
    }
    return true;
}

void CHalvynView::OnCellClicked(long row, int column)
{
    if (column == COL_STATE && m_stateEditor) {
        m_stateEditor->BeginEdit(row, COL_STATE);
        return;
    }
    if (PADSITE* site = RowSite(row))
        if (CMainFrame* frame = Frame())
            frame->OpenSiteInBrowser(site, false);
}

void CHalvynView::ResetList()
{
    DeleteAllItems();
    // The columns go as well, so the next OnInitialUpdate can insert all four again without
    // doubling them.
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    RemoveSortIndicator();
}

void CHalvynView::RefreshStates()
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (const PADSITE* site = RowSite(row))
            SetItem(row, COL_STATE, wxString::FromUTF8(site->szstate));
}

void CHalvynView::OnRowUpdated(PADSITE* record, long row)
{
    if (!record)
        return;
    // The row given is only a hint: if it is out of range or now holds another record, as after a
    // sort, the list is searched. For example, a hint of 5 in a three-row list triggers the
    // search, and a record not in the list changes nothing.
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

std::vector<PADSITE*> CHalvynView::SelectedAutoSites() const
{
    std::vector<PADSITE*> sites;
    for (long row : SelectedRows()) {
        PADSITE* site = RowSite(row);
        if (site && site->nmethod != PADSITE_MANUAL)
            sites.push_back(site);
    }
    return sites;
}

int CHalvynView::PrepareContextMenu(long row)
{
    const long first = FirstSelected();
    if (first != -1)
        SetRowSelected(first, false);
    if (row >= 0 && row < GetItemCount())
        SelectAndFocus(row);
    // MENU_AUTO when the selection holds at least one non-manual site, so the menu offers Auto
    // Submit; a click outside the rows (-1) selects no new row.
    return SelectedAutoSites().empty() ? MENU_SEMI : MENU_AUTO;
}

void CHalvynView::OnUp()
{
    // StepSelection returns -1 when there is no row to step to, and then nothing opens.
    const long row = StepSelection(-1);
    if (PADSITE* site = row != -1 ? RowSite(row) : nullptr)
        if (CMainFrame* frame = Frame())
            frame->OpenSiteInBrowser(site, false);
}

void CHalvynView::OnDown()
{
    const long row = StepSelection(1);
    if (PADSITE* site = row != -1 ? RowSite(row) : nullptr)
        if (CMainFrame* frame = Frame())
            frame->OpenSiteInBrowser(site, false);
}

void CHalvynView::OnAutoSubmitSelected()
{
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    std::vector<PADSITE*> sites = SelectedAutoSites();
    if (!sites.empty())
        frame->RunAutoSubmitDialog(sites);
    // The dispatcher may have rewritten the sites' states, so the project is marked modified and
    // every state cell is reread from its record.
    frame->MarkProjectModified();
    RefreshStates();
}

void CHalvynView::OnOpenInNewWindow()
{
    if (CMainFrame* frame = Frame())
        for (long row : SelectedRows())
            if (PADSITE* site = RowSite(row))
                frame->OpenSiteInBrowser(site, true);
}

void CHalvynView::OnOpenInBrowser()
{
    // Only http and https addresses leave the program; anything else is refused by the opener.
    for (long row : SelectedRows())
        if (const PADSITE* site = RowSite(row))
            OpenWebAddress(site->szurl);
}

void CHalvynView::OnLButtonDown(wxMouseEvent& event)
{
    // The list becomes the active view before the click is handled, so the frame's commands go to
    // it.
    BecomeActive();
    int column = -1;
    const long row = HitTestCell(event.GetPosition(), &column);
    if (row != -1) {
        PADSITE* site = RowSite(row);
        if (!site)
            return;  // a row without a record ignores the click
        // A click on the "Submit State" cell opens the state editor there; the selection stays.
        if (column == COL_STATE && m_stateEditor) {
            m_stateEditor->BeginEdit(row, COL_STATE);
            return;
        }
        // Any other cell of a row opens the site in the selected browser tab.
        OnCellClicked(row, column);
    }
    // Skip lets the list do its own selection handling after ours.
    event.Skip();
}

void CHalvynView::OnLButtonDblClk(wxMouseEvent& event)
{
    const long row = HitTestCell(event.GetPosition(), nullptr);
    // A double-click always opens the site in a new tab, whatever column it hits.
    if (PADSITE* site = row != -1 ? RowSite(row) : nullptr)
        if (CMainFrame* frame = Frame())
            frame->OpenSiteInBrowser(site, true);
    event.Skip();
}

void CHalvynView::OnRButtonDown(wxMouseEvent& event)
{
    BecomeActive();
    // The row under the pointer is selected before the menu is built, so the menu's commands act
    // on it.
    const int which = PrepareContextMenu(HitTestCell(event.GetPosition(), nullptr));
    wxMenu menu;
    if (which == MENU_AUTO)
        menu.Append(ID_FERN_AUTO_SUBMIT_SELECTED, "Auto Submit");
    menu.Append(ID_FERN_OPEN_IN_NEW_WINDOW, "Open In New Window");
    menu.Append(ID_FERN_OPEN_IN_BROWSER, "Open In Browser");
    PopupMenu(&menu, event.GetPosition());
}

void CHalvynView::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_FIND:
        OpenFindDialog();
        break;
    case ID_FERN_EDIT_FINDNEXT:
        FindNext();
        break;
    case ID_FERN_EDIT_SELECTALL:
        SelectAllRows();
        break;
    case ID_FERN_EDIT_INVERTSELECTION:
        InvertSelection();
        break;
    case ID_FERN_UP:
        OnUp();
        break;
    case ID_FERN_DOWN:
        OnDown();
        break;
    case ID_FERN_AUTO_SUBMIT_SELECTED:
        OnAutoSubmitSelected();
        break;
    case ID_FERN_OPEN_IN_NEW_WINDOW:
        OnOpenInNewWindow();
        break;
    case ID_FERN_OPEN_IN_BROWSER:
        OnOpenInBrowser();
        break;
    case wxID_PRINT:
        m_printer.Print(this);
        break;
    case wxID_PREVIEW:
        m_printer.Preview(this);
        break;
    default:
        event.Skip();
    }
}

void CHalvynView::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    // Find Next needs an earlier search, Auto Submit and Open In New Window defer to the frame,
    // and every other bound id stays enabled.
    if (id == ID_FERN_EDIT_FINDNEXT) {
        event.Enable(CanFindNext());
        return;
    }
    CMainFrame* frame = Frame();
    if (id == ID_FERN_AUTO_SUBMIT_SELECTED) {
        event.Enable(frame && frame->CanSubmit());
        return;
    }
    if (id == ID_FERN_OPEN_IN_NEW_WINDOW) {
        event.Enable(frame && frame->CanOpenSitesInTabs());
        return;
    }
    event.Enable(true);
}

// ---------------------------------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CHalvynDocView, wxView);

bool CHalvynDocView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    // The view attaches to the main frame, which StartUp makes top window before the document is
    // created; without it the view's creation fails.
    m_frame = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow());
    if (!m_frame)
        return false;
    SetFrame(m_frame);
    return true;
}

void CHalvynDocView::OnChangeFilename()
{
    // A title change reaches the frame only once the view is bound to it.
    if (m_frame)
        m_frame->UpdateTitle();
}

CHalvynView* CHalvynDocView::GetList() const
{
    return m_frame ? m_frame->GetSiteList() : nullptr;
}
