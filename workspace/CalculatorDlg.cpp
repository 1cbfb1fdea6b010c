#include "CalculatorDlg.h"

#include "QuillmarkImages.h"
#include "core/quillmark/AppData.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

constexpr int kHelpWidth = 380;

}  // namespace

CCalculatorPageView::CCalculatorPageView(wxWindow* parent, CalcPage page)
    : wxPanel(parent, wxID_ANY), m_model(page)
{
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 6, 8);
    grid->AddGrowableCol(1);
    for (const CalcField& field : m_model.Fields()) {
        grid->Add(new wxStaticText(this, wxID_ANY, field.label), 0, wxALIGN_CENTER_VERTICAL);
        wxTextCtrl* edit = new wxTextCtrl(this, field.id, wxEmptyString, wxDefaultPosition, wxSize(120, -1));
        m_fields[field.id] = edit;
        grid->Add(edit, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, field.unit), 0, wxALIGN_CENTER_VERTICAL);
        edit->Bind(wxEVT_TEXT, &CCalculatorPageView::OnFieldText, this);
        const int id = field.id;
        edit->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) {
            OnFieldFocus(id);
            event.Skip();
        });
    }
    // The help area is as tall as the longest of the page's help texts needs once wrapped, so that each
    // is read in full; it keeps that size whichever text it shows.
    m_help = new wxStaticText(this, IDC_HELP, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    int helpHeight = 0;
    for (const CalcField& field : m_model.Fields()) {
        ShowHelp(field);
        m_help->InvalidateBestSize();
        helpHeight = std::max(helpHeight, m_help->GetBestSize().y);
    }
    m_help->SetLabelText(wxEmptyString);
    m_help->SetMinSize(wxSize(kHelpWidth, helpHeight));

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 12);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    top->Add(m_help, 1, wxEXPAND | wxALL, 12);
    SetSizerAndFit(top);
}

wxTextCtrl* CCalculatorPageView::GetField(int id) const
{
    auto it = m_fields.find(id);
    return it != m_fields.end() ? it->second : nullptr;
}

void CCalculatorPageView::OnFieldText(wxCommandEvent& event)
{
    // The page reads every field, computes, and writes back only the texts that changed; writing
    // does not raise another change.
    for (const auto& [id, edit] : m_fields)
        m_model.SetText(id, edit->GetValue().utf8_string());
    m_model.OnFieldChange(event.GetId());
    for (const auto& [id, edit] : m_fields) {
        const wxString text = wxString::FromUTF8(m_model.GetText(id));
        if (edit->GetValue() != text)
            edit->ChangeValue(text);
    }
}

void CCalculatorPageView::OnFieldFocus(int id)
{
    const CalcField* field = CAdCalculatorPage::FindField(m_model.GetPage(), id);
    if (!field)
        return;
    ShowHelp(*field);
    m_help->Refresh();
}

void CCalculatorPageView::ShowHelp(const CalcField& field)
{
    m_help->SetLabelText(wxString::FromUTF8(g_appData.m_strCalcHelp[field.help]));
    m_help->Wrap(kHelpWidth);
}

CCalculatorDlg::CCalculatorDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Advertise Calculator", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX)
{
    SetIcon(wxIcon(quillmark_xpm));
    // A dialog is made transient for its parent, and window managers minimise a transient window
    // together with the window it belongs to. The calculator is a window of its own that minimises
    // alone; as a child of the main window it still closes with it.
    gtk_window_set_transient_for(GTK_WINDOW(GetHandle()), nullptr);
    m_tabs = new wxNotebook(this, IDC_TABS, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxCLIP_SIBLINGS);
    m_pages[0] = new CDialogROI(m_tabs);
    m_pages[1] = new CDialogCPC(m_tabs);
    m_pages[2] = new CDialogCPM(m_tabs);
    m_tabs->AddPage(m_pages[0], " ROI  ", true);
    m_tabs->AddPage(m_pages[1], " CPC  ");
    m_tabs->AddPage(m_pages[2], " CPM  ");

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_tabs, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnOK(); });
}

CCalculatorPageView* CCalculatorDlg::GetPage(CalcPage page) const
{
    return m_pages[static_cast<int>(page)];
}

void CCalculatorDlg::OnOK()
{
    // The main window holds a weak reference, cleared when the window is deleted; until then it sees
    // the dialog closing.
    m_closing = true;
    Destroy();
}
