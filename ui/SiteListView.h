#pragma once

#include "ui/ListPrinter.h"
#include "ui/ListViewBase.h"

#include <wx/toplevel.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCellComboBox;
struct SubmitReportData;

// What a column of a site list shows of its site.
enum class SiteCell { Name, Country, Type, Rank, State };

struct SiteListColumn {
    const char* caption;
    wxListColumnFormat format;
    SiteCell cell;
};

// A site record as the list reads and writes it: views of the fields of the program's own record.
struct SiteFields {
    const char* name = "";
    const char* country = "";
    const char* url = "";
    int rank = 0;
    bool automatic = false;  // submitted by the dispatcher, not only by hand
    char* state = nullptr;   // written by the state editor
    size_t stateSize = 0;
    const char* message = "";
};

struct SiteMenuEntry {
    int id;
    const char* text;
};

// What a program tells its site list once: its command ids, columns, state texts and context menus.
struct SiteListSetup {
    ListCommandIds listCommands;
    int autoSubmitSelected = 0;
    int openInNewWindow = 0;
    int openInBrowser = 0;  // 0: the program's list has no such command
    std::vector<SiteListColumn> columns;
    const int32_t* columnWidths = nullptr;  // the project's stored widths, one per column
    std::string unSubmit, submitOK, submitError;  // the state editor's entries, in this order
    std::vector<SiteMenuEntry> autoMenu;  // the context menu with an automatic site among the selection
    std::vector<SiteMenuEntry> semiMenu;  // the context menu with manual sites only
};

// The site list of a program's main window: one row per site of the project with its name, type, page
// rank and submission state (each row's record is the program's own, owned by the project data).
// From it the user edits a site's state in place, finds and selects sites, submits the selected ones,
// opens a site's submission page in the browser pane (a click, Up and Down in the selected tab, a
// double-click and "Open in New Window" in a new one) or in the desktop's browser, prints the list and
// writes its HTML submission report. The program supplies its records and what it does with them.
class CSiteListView : public CListViewBase {
public:
    // The context menus: one for a selection with an automatic site, one for manual sites only.
    enum { MENU_AUTO = 132, MENU_SEMI = 133 };

    CSiteListView(wxWindow* parent, wxWindowID id, SiteListSetup setup);
    ~CSiteListView() override;

    // Unless the list has its columns already: the columns with the project's widths, then one row per
    // site record of the project, in project order.
    void OnInitialUpdate();
    // Draws every row's state cell again from its record.
    void RefreshStates();
    // The record's rank changed: the row that shows it is drawn again, wherever sorting moved it (the
    // row a notice names is where the record was, not where it is); a record no row shows changes
    // nothing.
    void OnRowUpdated(const void* record, long row);

    // A right-click on the row (or on no row, -1): the selection as SelectForContextMenu leaves it,
    // then the menu that fits it (MENU_AUTO or MENU_SEMI).
    int PrepareContextMenu(long row);
    // The records of the selected rows, top to bottom, whose sites are automatic.
    std::vector<void*> SelectedAutoRecords() const;
    // A click on a row's cell: the state editor on the state column, the site in the browser pane
    // otherwise. True when the click ends there (the selection stays as it was).
    bool OnCellClicked(long row, int column);

    // Submits the selected automatic sites (no dialog without one), marks the project modified and
    // rewrites the states.
    void OnAutoSubmitSelected();
    // Each selected site in a new browser tab, filled without its field map.
    void OnOpenInNewWindow();
    // Each selected site's address in the desktop's browser (http and https only). When no application
    // could open one, the program's message says so and the rest are not tried.
    void OnOpenInBrowser();

    // The HTML submission report of the list as it is shown; "Create file error!" and false when the
    // file cannot be written.
    bool WriteSubmitReport(const std::string& path);

    CListPrinter& GetPrinter() { return m_printer; }
    // The in-place editor of the state column; null when it could not be made.
    CCellComboBox* GetStateEditor() const { return m_stateEditor; }
    std::string RowAddress(long row) const override;
    std::string CellText(long row, int column) const override;

protected:
    // The project's site records, in project order (null entries are passed over).
    virtual std::vector<void*> SiteRecords() const = 0;
    virtual SiteFields Fields(void* record) const = 0;
    // Opens the site's submission page in the browser pane for the user to send: in the selected tab (a
    // new one when there is none) or in a new tab; its form filled with or without the site's field map.
    virtual void OpenSite(void* record, bool newTab, bool withFieldMap) = 0;
    // Runs the program's "Auto Submit" dispatcher modally on the sites.
    virtual void RunAutoSubmit(const std::vector<void*>& records) = 0;
    virtual void MarkProjectModified() = 0;
    // The project's title, the printed pages' sub-title.
    virtual std::string ProjectTitle() const = 0;
    // The printed pages' title: the application's name.
    virtual std::string PrintTitle() const;
    // The report's heading and the project's details above its table.
    virtual void DescribeReport(SubmitReportData& data) const = 0;

    void ShowRow(long row, bool newTab) override;
    bool ClickRow(long row, int column) override;
    void FillContextMenu(long row, wxMenu& menu) override;

private:
    int ColumnOf(SiteCell cell) const;
    static std::string SiteCellText(const SiteFields& site, SiteCell cell);
    // The printer takes the list, the program's name and the source of the project's title.
    void InitPrinter();
    void OnCommand(wxCommandEvent& event);

    SiteListSetup m_setup;
    CListPrinter m_printer;
    CCellComboBox* m_stateEditor = nullptr;
};

// A program's site list over its record type and its main window. The records name their fields alike
// (szname, szurl, rank, nmethod, szstate, szerrormsg; nmethod ManualMethod for a site submitted only by
// hand); the window offers RunAutoSubmitDialog(std::vector<Record*>&), MarkProjectModified() and
// GetProjectDoc(). What reads those fields and passes records on to the window is written here once.
template <typename Record, typename Frame, int ManualMethod>
class CSiteListOf : public CSiteListView {
public:
    using CSiteListView::CSiteListView;

    Record* RowSite(long row) const { return static_cast<Record*>(RowRecord(row)); }

protected:
    SiteFields Fields(void* record) const override
    {
        auto* site = static_cast<Record*>(record);
        SiteFields fields;
        fields.name = site->szname;
        fields.url = site->szurl;
        fields.rank = site->rank;
        fields.automatic = site->nmethod != ManualMethod;
        fields.state = site->szstate;
        fields.stateSize = sizeof site->szstate;
        fields.message = site->szerrormsg;
        return fields;
    }
    Frame* MainFrame() const
    {
        return dynamic_cast<Frame*>(wxGetTopLevelParent(const_cast<CSiteListOf*>(this)));
    }
    void RunAutoSubmit(const std::vector<void*>& records) override
    {
        std::vector<Record*> sites;
        for (void* record : records)
            sites.push_back(static_cast<Record*>(record));
        if (Frame* frame = MainFrame())
            frame->RunAutoSubmitDialog(sites);
    }
    void MarkProjectModified() override
    {
        if (Frame* frame = MainFrame())
            frame->MarkProjectModified();
    }
    std::string ProjectTitle() const override
    {
        Frame* frame = MainFrame();
        auto* doc = frame ? frame->GetProjectDoc() : nullptr;
        return doc ? doc->GetTitle().utf8_string() : std::string();
    }
};
