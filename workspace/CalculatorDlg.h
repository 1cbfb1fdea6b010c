#pragma once

#include "AdCalculator.h"

#include <map>

#include <wx/dialog.h>
#include <wx/panel.h>

class wxNotebook;
class wxStaticText;
class wxTextCtrl;

// One page of the calculator: its fields with their labels and units, and below a line the help text
// of the field that has the focus. A change of a field computes the page's results again.
class CCalculatorPageView : public wxPanel {
public:
    enum { IDC_HELP = 1003 };

    CCalculatorPageView(wxWindow* parent, CalcPage page);

    wxTextCtrl* GetField(int id) const;
    wxStaticText* GetHelp() const { return m_help; }
    const CAdCalculatorPage& GetModel() const { return m_model; }

private:
    void OnFieldText(wxCommandEvent& event);
    void OnFieldFocus(int id);
    // The field's help text, wrapped to the width of the help area.
    void ShowHelp(const CalcField& field);

    CAdCalculatorPage m_model;
    std::map<int, wxTextCtrl*> m_fields;
    wxStaticText* m_help = nullptr;
};

// The return on investment and profit of a campaign.
class CDialogROI : public CCalculatorPageView {
public:
    explicit CDialogROI(wxWindow* parent) : CCalculatorPageView(parent, CalcPage::ROI) {}
};

// The highest price per click worth paying.
class CDialogCPC : public CCalculatorPageView {
public:
    explicit CDialogCPC(wxWindow* parent) : CCalculatorPageView(parent, CalcPage::CPC) {}
};

// The actual price per click of a campaign bought per thousand impressions.
class CDialogCPM : public CCalculatorPageView {
public:
    explicit CDialogCPM(wxWindow* parent) : CCalculatorPageView(parent, CalcPage::CPM) {}
};

// "Advertise Calculator": a modeless dialog with the three calculator pages on tabs. OK and Cancel
// both close it; its fields start empty each time it is made.
class CCalculatorDlg : public wxDialog {
public:
    enum { IDC_TABS = 1000 };

    explicit CCalculatorDlg(wxWindow* parent);

    wxNotebook* GetTabs() const { return m_tabs; }
    CCalculatorPageView* GetPage(CalcPage page) const;

    // OK and Cancel alike: the dialog goes.
    void OnOK();
    // OK or Cancel was pressed: the window goes at the next idle time and is no longer reused.
    bool IsClosing() const { return m_closing; }

private:
    bool m_closing = false;
    wxNotebook* m_tabs = nullptr;
    CCalculatorPageView* m_pages[3] = {};
};
