#pragma once

#include "ui/CellComboBox.h"
#include "ui/ListPrinter.h"
#include "ui/ListViewBase.h"
#include "quillmark/core/Records.h"

#include <string>
#include <vector>

// The site list "Search Engine Submit": one row per site of the project with its name, country,
// submission type, page rank and submission state.
class CQuillmarkView : public CListViewBase {
public:
    enum { COL_NAME, COL_COUNTRY, COL_TYPE, COL_RANK, COL_STATE };
    // The context menus: one for a selection with automatic sites, one for manual sites only.
    enum { MENU_AUTO = 132, MENU_SEMI = 133 };

    explicit CQuillmarkView(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CQuillmarkView() override;

    // Columns, then one row per site record of the project, in project order.
    void OnInitialUpdate();

    static std::string TypeText(const SEARCHENGINE* site);
    SEARCHENGINE* RowSite(long row) const { return static_cast<SEARCHENGINE*>(RowRecord(row)); }
    // Rewrites every row's "Submit State" cell from its record.
    void RefreshStates();
    // A worker changed the record's rank: the row that shows it takes the new value.
    void OnRowUpdated(SEARCHENGINE* record, long row);
    void OnRankUpdateDone();

    // A right-click on the row (or on no row, -1): the first selected row loses its selection and the
    // clicked row is selected. The menu that fits the selection (MENU_AUTO or MENU_SEMI).
    int PrepareContextMenu(long row);
    // The selected sites, top to bottom, whose method is not SUBMIT_MANUAL.
    std::vector<SEARCHENGINE*> SelectedAutoSites() const;

    // Moves the selection one row up or down and opens that row's site in the browser pane.
    void OnUp();
    void OnDown();

    // The HTML submission report of this list; false, after "Create file error!", when the file
    // could not be written.
    bool WriteSubmitReport(const std::string& path);

    CListPrinter& GetPrinter() { return m_printer; }
    // The in-place editor of the "Submit State" column.
    CCellComboBox* GetStateEditor() const { return m_stateEditor; }

private:
    // The printer takes the list, the program's name and the project's title of this moment.
    void InitPrinter();
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    CListPrinter m_printer;
    CCellComboBox* m_stateEditor = nullptr;
};
