#include "quillmark/ui/AboutDlg.h"

#include "res/QuillmarkImages.h"
#include "VersionStamp.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

const char* const CAboutDlg::kMakerWebsite = "https://www.corvessa.example/quillmark/";
const char* const CAboutDlg::kSupportEmail = "support@corvessa.example";

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Kestry")
{
    wxBoxSizer* text = new wxBoxSizer(wxVERTICAL);
    wxStaticText* name = new wxStaticText(this, wxID_ANY, "Quillmark");
    name->SetFont(name->GetFont().Bold().Scaled(1.4f));
    text->Add(name, 0, wxBOTTOM, 4);
    text->Add(new wxStaticText(this, wxID_ANY, wxString("Version ") + SUITE_VERSION_TEXT), 0, wxBOTTOM, 8);
    text->Add(new wxStaticText(this, wxID_ANY, "Submits your website to search engines and directories."), 0,
              wxBOTTOM, 8);
    // Both links open in the desktop's own browser and mail program.
    text->Add(new wxHyperlinkCtrl(this, IDC_MAKER_WEBSITE, kMakerWebsite, kMakerWebsite), 0, wxBOTTOM, 4);
    text->Add(new wxHyperlinkCtrl(this, IDC_SUPPORT_EMAIL, kSupportEmail, wxString("mailto:") + kSupportEmail), 0);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(quillmark_xpm)), 0, wxRIGHT, 16);
    row->Add(text, 1);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxALL, 16);
    wxButton* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 16);
    SetSizerAndFit(top);
    CentreOnParent();
}
