#pragma once

#include "ui/ListPrinter.h"
#include "ui/ListViewBase.h"
#include "quillmark/core/Records.h"
#include "quillmark/core/ListExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CIEView;
class CMainFrame;
class wxMenu;

// Commands of the link list's context menu (their historical numbers less 20000, as in CommandIds.h).
enum {
    ID_LINK_DELETE = 12793,
    ID_LINK_OPEN_IN_BROWSER = 12795,
    ID_LINK_EDIT = 12796,
    ID_LINK_ADD = 12801,
    ID_LINK_SEND_EMAIL = 12802,
    // Show or hide column i: ID_LINK_COLUMN_FIRST + i.
    ID_LINK_COLUMN_FIRST = 12001,
    ID_LINK_COLUMN_LAST = 12032,
};

// The link list "Link To My Website": one row per back-link of the project. Links are added, edited,
// deleted, cut and copied here, imported from a text file and exported; a click shows a link's page in
// the browser pane, "Open In Browser" and "Send Email" go to the desktop's programs. Background link
// jobs announce found links and changed rows through the list's notification target.
//
// Every change of the link array, and every read of a record that a worker may write, happens under
// g_appData.m_mutexLinks. Delete and Cut are refused while a link job (back-link search, link checks,
// links report) runs, so no worker holds a record that the list frees. The list draws its cells from
// the records; its rows hold only records of the project, for the list is destroyed before a
// project's records are released.
class CLinkListView : public CListViewBase {
public:
    enum { COL_URL, COL_TITLE, COL_RANK, COL_NOTE, COL_EMAIL, COL_IP, kColumnCount };
    // Widths of columns shown again through the chooser, by index.
    static const int kChooserWidths[kColumnCount];

    explicit CLinkListView(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CLinkListView() override;

    // Columns (a stored width of 0 or less hides its column) and rows from the project data.
    void OnInitialUpdate();

    LINKINFO* RowLink(long row) const { return static_cast<LINKINFO*>(RowRecord(row)); }
    // The record's text, read under the links lock; a hidden column's cells are drawn blank.
    std::string CellText(long row, int column) const override;
    // The id that link jobs post WM_LINK_FOUND and WM_ROW_UPDATED to (the list's window handle).
    uint32_t GetNotifyId() const { return m_notifyId; }

    // The commands.
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnCut();
    void OnCopy();
    void OnOpenInNewWindow();
    void OnOpenInBrowser();
    void OnSendEmail();
    void OnUp();
    void OnDown();
    // The file dialogs, then the import or export of the chosen file.
    void OnImportLinks();
    void OnOutputLinksToFile();
    // Reads the file on a worker behind the import's progress dialog (CLinkImportDlg), adding its links
    // in batches as they come; returns when the import has ended or was cancelled (the links added by
    // then stay). "Open import file error! " when the file cannot be read.
    void ImportLinksFromFile(const std::string& path);
    bool OutputLinksToFile(const std::string& path);
    // The columns, widths and cell texts of the list as the export writes them.
    ExportTable ExportSnapshot() const;

    // The column chooser.
    bool IsColumnShown(int column) const;
    void ToggleColumn(int column);

    // A right-click on the row (or on no row, -1): the selection as SelectForContextMenu leaves it.
    // The context menu with one entry per column at the end.
    void PrepareContextMenu(long row);
    wxMenu* BuildContextMenu() const;

    // A link job appended found links to the link array, link the first of them: each gets a row, in
    // one step for all. Or a job changed a record's rank, e-mail or IP address: the row that shows the
    // record is drawn again, found by the record wherever sorting moved it (index is where the record
    // was in the array). Either marks the project modified; a record of no row changes nothing.
    void OnLinkFound(LINKINFO* link);
    void OnRowUpdated(LINKINFO* link, long index);

    // Shows the address in the browser pane: in the selected tab (a new one when there is none) or in
    // a new tab. Only http and https addresses are shown.
    CIEView* ShowInBrowser(const std::string& address, bool newTab);
    // True while a back-link search, link checks or the links report runs.
    bool IsLinkJobRunning() const;

    // Print and Print Preview of the list as it is shown (shown columns, rows as sorted).
    CListPrinter& GetPrinter() { return m_listPrinter; }

protected:
    bool IsColumnDrawn(int column) const override;

private:
    void AppendRow(LINKINFO* link);
    // A batch of the import: appended to the project's links and to the rows, the project marked.
    void AddImportedLinks(std::vector<std::unique_ptr<LINKINFO>> records);
    // Room in the links and the rows for this many more links, so that an import of a million never
    // moves them all to a larger block while it adds a batch.
    void ExpectImportedLinks(size_t count);
    std::string RowAddress(long row) const override;
    CMainFrame* Frame() const;
    void MarkModified();
    void InitPrinter();

    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnColumnBeginDrag(wxListEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnNotifyEvent(wxThreadEvent& event);

    int32_t m_bColumnShown[32] = {};
    CListPrinter m_listPrinter;
    uint32_t m_notifyId = 0;
};
