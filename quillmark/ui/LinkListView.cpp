#include "quillmark/ui/LinkListView.h"

#include "quillmark/ui/AddLinkDlg.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/core/LinkImport.h"
#include "quillmark/ui/LinkImportDlg.h"
#include "ui/ListClipboard.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "ui/SaveTarget.h"
#include "quillmark/core/AppData.h"
#include "core/IEView.h"
#include "core/MessageBox.h"
#include "core/Messages.h"
#include "core/OpenForUser.h"
#include "core/TextUtil.h"
#include "platform/ExternalOpen.h"
#include "platform/FileFilter.h"
#include "platform/NotifyTarget.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>

namespace {

wxDEFINE_EVENT(EVT_LINK_LIST_NOTIFY, wxThreadEvent);

// An import makes room ahead for at most this many links (128 MB of entries in each of the links and
// the rows); a larger one grows them as it goes.
constexpr uint64_t kMostExpectedLinks = 16 * 1024 * 1024;

struct ColumnInfo {
    const char* title;
    wxListColumnFormat format;
};

const ColumnInfo kColumns[CLinkListView::kColumnCount] = {
    {"Link URL", wxLIST_FORMAT_LEFT}, {"Link Title", wxLIST_FORMAT_LEFT}, {"Rank", wxLIST_FORMAT_CENTRE},
    {"Note", wxLIST_FORMAT_LEFT},     {"Email", wxLIST_FORMAT_LEFT},      {"IP Address", wxLIST_FORMAT_LEFT},
};

}  // namespace

const int CLinkListView::kChooserWidths[kColumnCount] = {88, 88, 48, 48, 80, 100};

CLinkListView::CLinkListView(wxWindow* parent, wxWindowID id)
    : CListViewBase(parent, id)
{
    EnableHeaderSort();
    wxWindow* rows = RowsWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &CLinkListView::OnLButtonDown, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CLinkListView::OnLButtonDblClk, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CLinkListView::OnRButtonDown, this);
    Bind(wxEVT_LIST_COL_BEGIN_DRAG, &CLinkListView::OnColumnBeginDrag, this);

    for (int id : {int(wxID_FIND), int(ID_EDIT_FINDNEXT), int(ID_EDIT_SELECTALL), int(ID_EDIT_INVERTSELECTION),
                   int(ID_UP), int(ID_DOWN), int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(wxID_PRINT),
                   int(wxID_PREVIEW), int(ID_OPEN_IN_NEW_WINDOW), int(ID_LINK_ADD), int(ID_LINK_EDIT),
                   int(ID_LINK_DELETE), int(ID_LINK_OPEN_IN_BROWSER), int(ID_LINK_SEND_EMAIL)}) {
        Bind(wxEVT_MENU, &CLinkListView::OnCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CLinkListView::OnUpdateCommand, this, id);
    }
    Bind(wxEVT_MENU, &CLinkListView::OnCommand, this, ID_LINK_COLUMN_FIRST, ID_LINK_COLUMN_LAST);
    Bind(EVT_LINK_LIST_NOTIFY, &CLinkListView::OnNotifyEvent, this);

    // Link jobs post to this id from their threads; it is unregistered before the list goes, so later
    // posts are dropped.
    m_notifyId = RegisterNotifyTarget([this](uint32_t message, void* wParam, intptr_t lParam) {
        if (message != WM_LINK_FOUND && message != WM_ROW_UPDATED)
            return;
        auto* event = new wxThreadEvent(EVT_LINK_LIST_NOTIFY);
        event->SetInt(static_cast<int>(message));
        event->SetPayload<void*>(wParam);
        event->SetExtraLong(static_cast<long>(lParam));
        wxQueueEvent(this, event);
    });
}

CLinkListView::~CLinkListView()
{
    UnregisterNotifyTarget(m_notifyId);
}

void CLinkListView::OnInitialUpdate()
{
    if (GetColumnCount() >= 2)
        return;
    for (int i = 0; i < kColumnCount; ++i) {
        const int width = g_appData.linkme_column_width[i];
        InsertColumn(i, kColumns[i].title, kColumns[i].format, width > 0 ? width : 0);
    }
    for (int i = 0; i < GetColumnCount() && i < 32; ++i)
        m_bColumnShown[i] = g_appData.linkme_column_width[i] > 0;
    std::vector<void*> links;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        links.assign(g_appData.m_arrLinks.begin(), g_appData.m_arrLinks.end());
    }
    SetRecords(links);
    InitPrinter();
}

void CLinkListView::InitPrinter()
{
    // The application's name at the left of every page, the project's title at the right.
    m_listPrinter.SetListCtrl(this);
    m_listPrinter.SetView(this);
    m_listPrinter.SetTitle(wxTheApp ? wxTheApp->GetAppDisplayName().utf8_string() : std::string());
    // Read when the job starts: New and Open name the project after the list is built.
    m_listPrinter.SetSubTitleSource([this] {
        CMainFrame* frame = Frame();
        CQuillmarkDoc* doc = frame ? frame->GetProjectDoc() : nullptr;
        return doc ? doc->GetTitle().utf8_string() : std::string();
    });
}

std::string CLinkListView::CellText(long row, int column) const
{
    const LINKINFO* link = RowLink(row);
    if (!link)
        return std::string();
    // Link workers write into the records under the lock.
    std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
    switch (column) {
    case COL_URL: return FieldText(link->m_szlink);
    case COL_TITLE: return FieldText(link->m_szlinktext);
    case COL_RANK: return link->m_pagerank == -1 ? std::string("-") : std::to_string(link->m_pagerank);
    case COL_NOTE: return FieldText(link->m_sznote);
    case COL_EMAIL: return FieldText(link->m_email);
    case COL_IP: return FieldText(link->m_ip);
    default: return std::string();
    }
}

bool CLinkListView::IsColumnDrawn(int column) const
{
    return IsColumnShown(column);
}

void CLinkListView::AppendRow(LINKINFO* link)
{
    AppendRecords({link});
}

std::string CLinkListView::RowAddress(long row) const
{
    return CellText(row, COL_URL);
}

CMainFrame* CLinkListView::Frame() const
{
    return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CLinkListView*>(this)));
}

void CLinkListView::MarkModified()
{
    if (CMainFrame* frame = Frame())
        frame->MarkProjectModified();
}

bool CLinkListView::IsLinkJobRunning() const
{
    CMainFrame* frame = Frame();
    if (!frame)
        return false;
    for (int timer : {TIMER_SEARCH_LINKS, TIMER_LINKS_REPORT, TIMER_LINK_CHECKS})
        if (frame->IsJobTimerRunning(timer))
            return true;
    return false;
}

// ---- Adding, editing, deleting ----

void CLinkListView::OnAdd()
{
    auto link = std::make_unique<LINKINFO>();
    CAddLinkDlg dlg(link.get(), this);
    if (dlg.ShowModal() != wxID_OK)
        return;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        g_appData.m_arrLinks.push_back(link.get());
    }
    AppendRow(link.release());
    MarkModified();
}

void CLinkListView::OnEdit()
{
    const long row = FirstSelected();
    LINKINFO* link = row != -1 ? RowLink(row) : nullptr;
    if (!link)
        return;
    CAddLinkDlg dlg(link, this);
    if (dlg.ShowModal() != wxID_OK)
        return;
    RefreshRow(row);
    MarkModified();
}

void CLinkListView::OnDelete()
{
    if (IsLinkJobRunning())
        return;
    const std::vector<long> rows = SelectedRows();
    std::unordered_set<const LINKINFO*> links;
    for (long row : rows)
        links.insert(RowLink(row));
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        g_appData.m_arrLinks.EraseRecords(links);
    }
    // The rows go before their records.
    RemoveRows(rows);
    for (const LINKINFO* link : links)
        delete link;
    MarkModified();
}

void CLinkListView::OnCopy()
{
    std::vector<std::string> addresses;
    for (long row : SelectedRows())
        if (RowLink(row))
            addresses.push_back(RowAddress(row));
    CopyLinesToClipboard(addresses);
}

void CLinkListView::OnCut()
{
    if (IsLinkJobRunning())
        return;
    OnCopy();
    OnDelete();
}

// ---- Opening links ----

CIEView* CLinkListView::ShowInBrowser(const std::string& address, bool newTab)
{
    CMainFrame* frame = Frame();
    CBrowseView* pane = frame ? frame->GetBrowseView() : nullptr;
    // Only web pages: an imported or found "javascript:" or "file:" address opens nothing.
    if (!pane || !IsOpenableWebAddress(address))
        return nullptr;
    // The frame keeps this list the active view with the focus, also when a context menu's command
    // opens the tab, so that Up and Down go on walking it.
    frame->SetActiveView(this);
    return frame->OpenPageInBrowser(address, newTab);
}

void CLinkListView::OnOpenInNewWindow()
{
    const long row = FirstSelected();
    if (row != -1 && RowLink(row))
        ShowInBrowser(RowAddress(row), true);
}

void CLinkListView::OnOpenInBrowser()
{
    const long row = FirstSelected();
    if (row != -1 && RowLink(row))
        OpenWebAddressForUser(RowAddress(row));
}

void CLinkListView::OnSendEmail()
{
    const long row = FirstSelected();
    if (row != -1 && RowLink(row))
        OpenMailToForUser(CellText(row, COL_EMAIL));
}

void CLinkListView::OnUp()
{
    const long row = StepSelection(-1);
    if (row != -1 && RowLink(row))
        ShowInBrowser(RowAddress(row), false);
}

void CLinkListView::OnDown()
{
    const long row = StepSelection(1);
    if (row != -1 && RowLink(row))
        ShowInBrowser(RowAddress(row), false);
}

// ---- Import and export ----

void CLinkListView::OnImportLinks()
{
    // No name is proposed: the filter lists the text files.
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        wxString::FromUTF8(CaseFreeFileFilter("TEXT (*.TXT)|*.TXT")),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (ShowFileDialog(dialog) != wxID_OK)
        return;
    const std::string chosen = ChosenDialogPath(dialog);
    if (!chosen.empty())
        ImportLinksFromFile(chosen);
}

void CLinkListView::ImportLinksFromFile(const std::string& path)
{
    auto job = std::make_unique<CLinkImportJob>();
    if (!job->Open(path)) {
        ShowMessage("Open import file error! ");
        return;
    }
    // The dialog owns the job until it has taken its last records.
    const CLinkImportJob* reading = job.get();
    bool first = true;
    auto taker = [this, reading, &first](std::vector<std::unique_ptr<LINKINFO>> records) {
        if (first) {
            first = false;
            // Some lines of the file have been read by the first batch: the count they point to, and
            // an eighth more, is made room for.
            const uint64_t expected = reading->LinksExpected();
            ExpectImportedLinks(static_cast<size_t>(std::min<uint64_t>(expected + expected / 8, kMostExpectedLinks)));
        }
        AddImportedLinks(std::move(records));
    };
    CLinkImportDlg dialog(this, std::move(job), taker);
    dialog.RunImport();
}

void CLinkListView::ExpectImportedLinks(size_t count)
{
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        g_appData.m_arrLinks.reserve(g_appData.m_arrLinks.size() + count);
    }
    ReserveMoreRows(count);
}

void CLinkListView::AddImportedLinks(std::vector<std::unique_ptr<LINKINFO>> records)
{
    if (records.empty())
        return;
    std::vector<void*> rows;
    rows.reserve(records.size());
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        for (std::unique_ptr<LINKINFO>& link : records) {
            rows.push_back(link.get());
            g_appData.m_arrLinks.push_back(link.release());
        }
    }
    AppendRecords(rows);
    MarkModified();
}

void CLinkListView::OnOutputLinksToFile()
{
    // No name is proposed: the user names the file; the chosen type's extension is added to a bare name.
    wxFileDialog dialog(nullptr, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        wxString::FromUTF8(CaseFreeFileFilter("TXT File (*.TXT)|*.TXT|HTML File (*.HTM)|*.HTM|"
                                                              "XML File (*.XML)|*.XML|Excel File (*.XLSX)|*.XLSX")),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ShowFileDialog(dialog) != wxID_OK)
        return;
    // The file types in the order of the dialog's filters: the chosen one decides for a name without
    // an extension of its own.
    const ExportFormat types[] = {ExportFormat::Text, ExportFormat::Html, ExportFormat::Xml, ExportFormat::Spreadsheet};
    const int type = dialog.GetFilterIndex();
    const std::string chosen = ChosenDialogPath(dialog);
    if (chosen.empty())
        return;  // no file was named: a bare extension would name one in the program's folder
    const std::string path = ExportPathForChoice(chosen, types[type >= 0 && type < 4 ? type : 0]);
    // The dialog asked about the name as typed; a file that only the added extension names is asked
    // about here.
    if (!ConfirmReplacingAddedName(Frame(), wxString::FromUTF8(chosen), wxString::FromUTF8(path)))
        return;
    OutputLinksToFile(path);
}

ExportTable CLinkListView::ExportSnapshot() const
{
    ExportTable table;
    const int columns = GetColumnCount();
    for (int col = 0; col < columns; ++col) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        ExportColumn column;
        column.captionReadable = GetColumn(col, item);
        column.caption = item.GetText().utf8_string();
        column.width = GetColumnWidth(col);
        table.columns.push_back(column);
    }
    for (long row = 0; row < GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int col = 0; col < columns; ++col)
            cells.push_back(CellText(row, col));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

bool CLinkListView::OutputLinksToFile(const std::string& path)
{
    return ExportList(ExportSnapshot(), path);
}

// ---- Column chooser and context menu ----

bool CLinkListView::IsColumnShown(int column) const
{
    return column >= 0 && column < 32 && m_bColumnShown[column] != 0;
}

void CLinkListView::ToggleColumn(int column)
{
    if (column < 0 || column >= GetColumnCount() || column >= 32)
        return;
    m_bColumnShown[column] = !m_bColumnShown[column];
    const int shownWidth = column < kColumnCount ? kChooserWidths[column] : 88;
    SetColumnWidth(column, m_bColumnShown[column] ? shownWidth : 0);
    Refresh();
}

void CLinkListView::OnColumnBeginDrag(wxListEvent& event)
{
    // A hidden column cannot be dragged open; only the chooser shows it again.
    const int column = event.GetColumn();
    if (column >= 0 && !IsColumnShown(column)) {
        event.Veto();
        return;
    }
    event.Skip();
}

void CLinkListView::PrepareContextMenu(long row)
{
    SelectForContextMenu(row);
}

wxMenu* CLinkListView::BuildContextMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(ID_LINK_ADD, "Add");
    menu->Append(ID_LINK_EDIT, "Edit");
    menu->Append(ID_LINK_DELETE, "Delete");
    menu->AppendSeparator();
    menu->Append(wxID_CUT, "Cut");
    menu->Append(wxID_COPY, "Copy");
    menu->AppendSeparator();
    menu->Append(ID_OPEN_IN_NEW_WINDOW, "Open in new window");
    menu->Append(ID_LINK_OPEN_IN_BROWSER, "Open In Browser");
    menu->Append(ID_LINK_SEND_EMAIL, "Send Email");
    menu->AppendSeparator();
    menu->Append(ID_IMPORT_LINKS, "Import Links From File");
    menu->Append(ID_OUTPUT_LINKS, "Output Links  To File");
    auto* columns = new wxMenu;
    for (int col = 0; col < GetColumnCount() && col < 32; ++col) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        if (!GetColumn(col, item)) {
            delete menu;
            delete columns;
            return nullptr;
        }
        columns->AppendCheckItem(ID_LINK_COLUMN_FIRST + col, item.GetText())->Check(IsColumnShown(col));
    }
    menu->AppendSeparator();
    menu->AppendSubMenu(columns, "Item Select");
    return menu;
}

// ---- Mouse ----

void CLinkListView::OnLButtonDown(wxMouseEvent& event)
{
    BecomeActive();
    const long row = HitTestCell(event.GetPosition(), nullptr);
    if (row == -1 || !RowLink(row)) {
        event.Skip();
        return;
    }
    const std::string address = RowAddress(row);
    // The page is open already: its tab comes to the front and the list's selection stays.
    if (CMainFrame* frame = Frame(); frame && frame->SelectBrowserTabShowing(address)) {
        frame->SetActiveView(this);
        return;
    }
    ShowInBrowser(address, false);
    event.Skip();
}

void CLinkListView::OnLButtonDblClk(wxMouseEvent& event)
{
    const long row = HitTestCell(event.GetPosition(), nullptr);
    if (row != -1 && RowLink(row))
        ShowInBrowser(RowAddress(row), true);
    event.Skip();
}

void CLinkListView::OnRButtonDown(wxMouseEvent& event)
{
    BecomeActive();
    PrepareContextMenu(HitTestCell(event.GetPosition(), nullptr));
    wxMenu* menu = BuildContextMenu();
    if (!menu) {
        event.Skip();
        return;
    }
    PopupMenu(menu, event.GetPosition());
    delete menu;
}

// ---- Commands ----

void CLinkListView::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id >= ID_LINK_COLUMN_FIRST && id <= ID_LINK_COLUMN_LAST) {
        ToggleColumn(id - ID_LINK_COLUMN_FIRST);
        return;
    }
    switch (id) {
    case wxID_FIND: OpenFindDialog(); break;
    case ID_EDIT_FINDNEXT: FindNext(); break;
    case ID_EDIT_SELECTALL: SelectAllRows(); break;
    case ID_EDIT_INVERTSELECTION: InvertSelection(); break;
    case ID_UP: OnUp(); break;
    case ID_DOWN: OnDown(); break;
    case wxID_CUT: OnCut(); break;
    case wxID_COPY: OnCopy(); break;
    case ID_OPEN_IN_NEW_WINDOW: OnOpenInNewWindow(); break;
    case ID_LINK_ADD: OnAdd(); break;
    case ID_LINK_EDIT: OnEdit(); break;
    case ID_LINK_DELETE: OnDelete(); break;
    case ID_LINK_OPEN_IN_BROWSER: OnOpenInBrowser(); break;
    case ID_LINK_SEND_EMAIL: OnSendEmail(); break;
    case wxID_PRINT: m_listPrinter.Print(this); break;
    case wxID_PREVIEW: m_listPrinter.Preview(this); break;
    default: event.Skip();
    }
}

void CLinkListView::OnUpdateCommand(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case ID_EDIT_FINDNEXT:
        event.Enable(CanFindNext());
        break;
    case wxID_PASTE:
        event.Enable(false);
        break;
    case wxID_CUT:
    case ID_LINK_DELETE:
        event.Enable(!IsLinkJobRunning());
        break;
    default:
        event.Enable(true);
    }
}

// ---- Messages of link jobs ----

void CLinkListView::OnNotifyEvent(wxThreadEvent& event)
{
    auto* link = static_cast<LINKINFO*>(event.GetPayload<void*>());
    if (static_cast<uint32_t>(event.GetInt()) == WM_LINK_FOUND)
        OnLinkFound(link);
    else
        OnRowUpdated(link, event.GetExtraLong());
}

void CLinkListView::OnLinkFound(LINKINFO* link)
{
    // The found links were appended to the project's links together, the announced one first. Every
    // link from there on that has no row yet gets one; a record no longer in the project (the message
    // outlived its project) is not found and changes nothing.
    if (!link)
        return;
    std::vector<void*> found;
    {
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        const auto& links = g_appData.m_arrLinks;
        auto first = links.end();
        while (first != links.begin() && *(first - 1) != link)
            --first;
        if (first == links.begin())
            return;
        for (auto it = first - 1; it != links.end(); ++it)
            if (*it && RowOfRecord(*it) == -1)
                found.push_back(*it);
    }
    if (found.empty())
        return;
    AppendRecords(found);
    // Links the job added to the project are saved with it; exit asks.
    MarkModified();
}

void CLinkListView::OnRowUpdated(LINKINFO* link, long)
{
    // The rows hold only records of the project (the list goes before a project's records do): a
    // record without a row is not touched. The job changed the record: a change to save.
    const long row = RowOfRecord(link);
    if (row == -1)
        return;
    RefreshRow(row);
    MarkModified();
}
