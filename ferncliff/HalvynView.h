#pragma once

#include "PadRecords.h"
#include "workspace/ListPrinter.h"
#include "workspace/ListViewBase.h"

#include <string>
#include <vector>

#include <wx/docview.h>

class CCellComboBox;
class CMainFrame;

// The site list: one row per download site of the project with its name, submission type, page rank
// and submission state. Each row's item data is its PADSITE record, owned by g_padData.
class CHalvynView : public CListViewBase {
public:
    enum { COL_NAME, COL_TYPE, COL_RANK, COL_STATE };
    // The context menus: with "Auto Submit" when a selected site is automatic, without it otherwise.
    enum { MENU_AUTO = 132, MENU_SEMI = 133 };
    static const wxColour kBackground;

    explicit CHalvynView(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CHalvynView() override;

    // The four columns from the project's widths, then one row per site record, in project order.
    void OnInitialUpdate();
    // Deletes every row, then every column: the list holds no record afterwards.
    void ResetList();

    static std::string TypeText(const PADSITE* site);
    PADSITE* RowSite(long row) const { return static_cast<PADSITE*>(RowRecord(row)); }
    // Rewrites every row's "Submit State" cell from its record.
    void RefreshStates();
    // The record's rank changed (the page-rank update's rank was taken into it): the row that shows it
    // takes the new value.
    void OnRowUpdated(PADSITE* record, long row);

    // A right-click on the row (or on no row, -1): the first selected row loses its selection and the
    // clicked row is selected. The menu that fits the selection (MENU_AUTO or MENU_SEMI).
    int PrepareContextMenu(long row);
    // The selected sites, top to bottom, whose method is not PADSITE_MANUAL.
    std::vector<PADSITE*> SelectedAutoSites() const;

    // The HTML submission report of the list as it is shown; "Create file error!" and false when the
    // file cannot be written.
    bool WriteSubmitReport(const std::string& path);
    CListPrinter& GetPrinter() { return m_printer; }
    CCellComboBox* GetStateEditor() const { return m_stateEditor; }
    // A click on a row's cell: the state editor on "Submit State", the site in the browser pane otherwise.
    void OnCellClicked(long row, int column);

    void OnUp();
    void OnDown();
    void OnAutoSubmitSelected();
    void OnOpenInNewWindow();
    // Opens each selected row's submission page in the user's browser.
    void OnOpenInBrowser();

private:
    CMainFrame* Frame() const;
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void InitPrinter();

    CListPrinter m_printer;
    CCellComboBox* m_stateEditor = nullptr;
};

// The document template's view: it ties the project document to the main window's site list, which
// lives as long as the main window.
class CHalvynDocView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CHalvynDocView);

public:
    CHalvynDocView() = default;
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override;
    CHalvynView* GetList() const;

private:
    CMainFrame* m_frame = nullptr;
};
