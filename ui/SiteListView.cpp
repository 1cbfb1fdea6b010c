/*
 * Shows the project's sites as a CListViewBase whose columns come from SiteListSetup, each column
 * naming the SiteCell it draws from the record's fields. A click on the State cell opens a
 * combo-box editor that writes the chosen state into the record. A click on any other cell passes
 * the record to OpenSite. A right-click chooses the automatic or semi-automatic menu from the
 * selection. OnCommand sends the menu ids to automatic submit, opening, the browser, printing and
 * preview. InitPrinter is run again before each print job.
 */
#include "ui/SiteListView.h"

#include "core/MessageBox.h"
#include "core/SubmitReport.h"
#include "core/OpenForUser.h"
#include "core/TextUtil.h"
#include "platform/ExternalOpen.h"
#include "ui/CellComboBox.h"
#include "ui/ListReportTable.h"

#include <wx/app.h>
#include <wx/menu.h>

#include <ctime>

// Commands with id 0 are skipped, so a setup can leave any of them out. Each command bound here is
// always enabled.
CSiteListView::CSiteListView(wxWindow* parent, wxWindowID id, SiteListSetup setup)
    : CListViewBase(parent, id), m_setup(std::move(setup))
{
    EnableHeaderSort();
    BindRowMouse();

    BindListCommands(m_setup.listCommands);
    for (int command : {m_setup.autoSubmitSelected, m_setup.openInNewWindow, m_setup.openInBrowser,
                        int(wxID_PRINT), int(wxID_PREVIEW)}) {
        if (command == 0)
            continue;
        Bind(wxEVT_MENU, &CSiteListView::OnCommand, this, command);
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, command);
    }

    // The state editor: its three entries; a choice is written into the site's record, and a change
    // marks the project modified.
    m_stateEditor = new CCellComboBox;
    // When Create fails, the editor is deleted and left null. Every later use tests for null, so a
    // State click then goes to OpenSite like any other cell.
    if (m_stateEditor->Create(this, 0, wxID_ANY)) {
        for (const std::string* text : {&m_setup.unSubmit, &m_setup.submitOK, &m_setup.submitError})
            m_stateEditor->Append(wxString::FromUTF8(*text));
        // The writer returns false for a text equal to the current state, and true only after the
        // text is copied into the state field, whose size bounds the copy.
        m_stateEditor->SetRecordWriter([this](void* record, const std::string& text) {
            const SiteFields site = Fields(record);
            if (text == site.state)
                return false;
            CopyField(site.state, site.stateSize, text);
            return true;
        });
        m_stateEditor->SetModifiedMarker([this] { MarkProjectModified(); });
    } else {
        delete m_stateEditor;
        m_stateEditor = nullptr;
    }
}

CSiteListView::~CSiteListView() = default;

// A linear search of the setup's columns. -1 when no column shows that cell.
int CSiteListView::ColumnOf(SiteCell cell) const
{
    for (size_t col = 0; col < m_setup.columns.size(); ++col)
        if (m_setup.columns[col].cell == cell)
            return static_cast<int>(col);
    return -1;
}

// A site with automatic set shows "AUTO", any other "SEMI". The rank is shown in decimal, and a
// null state shows as empty text.
std::string CSiteListView::SiteCellText(const SiteFields& site, SiteCell cell)
{
    switch (cell) {
    case SiteCell::Name: return site.name;
    case SiteCell::Country: return site.country;
    case SiteCell::Type: return site.automatic ? "AUTO" : "SEMI";
    case SiteCell::Rank: return std::to_string(site.rank);
    case SiteCell::State: return site.state ? site.state : "";
    }
    return std::string();
}

// Runs only while the list has fewer than two columns, so a repeated call neither adds columns nor
// reloads rows. columnWidths is read at the same index as columns, so it needs at least as many
// entries.
void CSiteListView::OnInitialUpdate()
{
    if (GetColumnCount() >= 2)
        return;
    for (size_t col = 0; col < m_setup.columns.size(); ++col) {
        const SiteListColumn& column = m_setup.columns[col];
        InsertColumn(static_cast<long>(col), column.caption, column.format, m_setup.columnWidths[col]);
    }
    SetRecords(SiteRecords());
    InitPrinter();
}

// Empty for a row without a record or for a column outside the setup.
std::string CSiteListView::CellText(long row, int column) const
{
    void* record = RowRecord(row);
    if (!record || column < 0 || static_cast<size_t>(column) >= m_setup.columns.size())
        return std::string();
    return SiteCellText(Fields(record), m_setup.columns[static_cast<size_t>(column)].cell);
}

std::string CSiteListView::PrintTitle() const
{
    return wxTheApp ? wxTheApp->GetAppDisplayName().utf8_string() : std::string();
}

// The title is read anew each time, since this runs again before every print and preview.
void CSiteListView::InitPrinter()
{
    m_printer.SetListCtrl(this);
    m_printer.SetView(this);
    m_printer.SetTitle(PrintTitle());
    // The project's title when the job starts: New and Open name the project after the list is built.
    m_printer.SetSubTitleSource([this] { return ProjectTitle(); });
}

// DescribeReport fills the report's description and the time is now. Each row then gives its state
// (empty when null) and message. False, after the "Create file error!" message, when the file
// cannot be written.
bool CSiteListView::WriteSubmitReport(const std::string& path)
{
    SubmitReportData data;
    DescribeReport(data);
    data.when = std::time(nullptr);
    CollectSubmitReportTable(*this, [this](void* record, std::string& state, std::string& message) {
        const SiteFields site = Fields(record);
        state = site.state ? site.state : "";
        message = site.message;
    }, data);
    if (!WriteSubmitReportFile(path, data, m_setup.unSubmit, m_setup.submitError)) {
        ShowMessage("Create file error!");
        return false;
    }
    return true;
}

void CSiteListView::RefreshStates()
{
    Refresh();
}

// The row is found by its record, since sorting may have moved it.
void CSiteListView::OnRowUpdated(const void* record, long)
{
    RefreshRow(RowOfRecord(record));
}

std::string CSiteListView::RowAddress(long row) const
{
    void* record = RowRecord(row);
    return record ? Fields(record).url : std::string();
}

// Only selected rows whose record is automatic, in SelectedRows order.
std::vector<void*> CSiteListView::SelectedAutoRecords() const
{
    std::vector<void*> records;
    for (long row : SelectedRows()) {
        void* record = RowRecord(row);
        if (record && Fields(record).automatic)
            records.push_back(record);
    }
    return records;
}

// The selection is settled first, so the menu follows what the right-click left selected.
// MENU_AUTO as soon as one selected site is automatic.
int CSiteListView::PrepareContextMenu(long row)
{
    SelectForContextMenu(row);
    return SelectedAutoRecords().empty() ? MENU_SEMI : MENU_AUTO;
}

// True stops the list's own selection handling. This happens for a row without a record and for a
// State click that opens the editor. Any other click passes the record to OpenSite and returns
// false, so the row is still selected.
bool CSiteListView::OnCellClicked(long row, int column)
{
    void* record = RowRecord(row);
    if (!record)
        return true;  // a row without a record ignores the click
    if (column == ColumnOf(SiteCell::State) && m_stateEditor) {
        m_stateEditor->BeginEdit(row, column);
        return true;
    }
    OpenSite(record, false, true);
    return false;
}

void CSiteListView::ShowRow(long row, bool newTab)
{
    if (void* record = RowRecord(row))
        OpenSite(record, newTab, true);
}

// Submits only when automatic sites are selected, yet marks the project modified and redraws the
// states every time.
void CSiteListView::OnAutoSubmitSelected()
{
    const std::vector<void*> records = SelectedAutoRecords();
    if (!records.empty())
        RunAutoSubmit(records);
    MarkProjectModified();
    RefreshStates();
}

void CSiteListView::OnOpenInNewWindow()
{
    // The site's field map is not loaded here: the page is filled by the general rules alone.
    for (long row : SelectedRows())
        if (void* record = RowRecord(row))
            OpenSite(record, true, false);
}

void CSiteListView::OnOpenInBrowser()
{
    // Only http and https addresses leave the program; anything else is refused by the opener. Once
    // no application could open one (its message shown), the rows after it are not tried: they would
    // each say the same.
    for (long row : SelectedRows()) {
        if (!RowRecord(row))
            continue;
        const std::string address = RowAddress(row);
        if (IsOpenableWebAddress(address) && !OpenWebAddressForUser(address))
            return;
    }
}

// A click beside the rows (-1) always returns false.
bool CSiteListView::ClickRow(long row, int column)
{
    // A click beside the open state editor ends it without writing, as losing the focus does (opening
    // a page below keeps the focus where it was).
    if (m_stateEditor && m_stateEditor->IsShown())
        m_stateEditor->Hide();
    return row != -1 && OnCellClicked(row, column);
}

void CSiteListView::FillContextMenu(long row, wxMenu& menu)
{
    const int which = PrepareContextMenu(row);
    for (const SiteMenuEntry& entry : which == MENU_AUTO ? m_setup.autoMenu : m_setup.semiMenu)
        menu.Append(entry.id, entry.text);
}

// Ids matched by none of these are skipped on to the next handler.
void CSiteListView::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == m_setup.autoSubmitSelected) {
        OnAutoSubmitSelected();
    } else if (id == m_setup.openInNewWindow) {
        OnOpenInNewWindow();
    } else if (id == m_setup.openInBrowser) {
        OnOpenInBrowser();
    } else if (id == wxID_PRINT) {
        InitPrinter();
        m_printer.Print(this);
    } else if (id == wxID_PREVIEW) {
        InitPrinter();
        m_printer.Preview(this);
    } else {
        event.Skip();
    }
}
