#pragma once

#include "ui/ListViewBase.h"
#include "quillmark/core/Records.h"

// The pay-per-click list "PPC Manage": one row per pay-per-click engine of the project, read-only.
// A click shows the engine's advertiser page in the browser pane (or selects the tab that already
// shows it), a double-click or "Open in New Window" opens it in a new tab, "Open in Browser" in the
// desktop's browser; Copy puts the selected engines' names on the clipboard.
class CPPCView : public CListViewBase {
public:
    enum { COL_NAME, COL_COUNTRY, COL_RANK };

    explicit CPPCView(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Columns and rows from the project data.
    void OnInitialUpdate();

    PPCENGINE* RowEngine(long row) const { return static_cast<PPCENGINE*>(RowRecord(row)); }
    std::string CellText(long row, int column) const override;
    std::string RowAddress(long row) const override;
    std::string RowCopyText(long row) const override;

    // A click on the row: the tab that already shows its page is selected (true: the click ends
    // there and the list's selection stays as it was); otherwise the page is shown in the selected
    // tab, or in a first one.
    bool ClickRow(long row, int column) override;
    // The first selected row's page in a new tab.
    void OnOpenInNewWindow();

private:
    void ShowRow(long row, bool newTab) override;
    void FillContextMenu(long row, wxMenu& menu) override;
    void OnCommand(wxCommandEvent& event);
};
