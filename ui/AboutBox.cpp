/*
 * Builds the About dialog: a column with the name in larger bold type, a version line, the summary
 * and optional website and mail links, placed beside an optional icon, with an OK button below on
 * the right. Clicks on the links are sent to the program's own openers instead of the control's
 * default launch.
 */
#include "ui/AboutBox.h"

#include "cmake/VersionStamp.h"
#include "core/OpenForUser.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <string>

CAboutBox::CAboutBox(wxWindow* parent, const Text& text)
    : wxDialog(parent, wxID_ANY, text.title)
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxStaticText* name = new wxStaticText(this, wxID_ANY, text.name);
    name->SetFont(name->GetFont().Bold().Scaled(1.4f));
    column->Add(name, 0, wxBOTTOM, 4);
    // The version text comes from the build stamp macro SUITE_VERSION_TEXT.
    column->Add(new wxStaticText(this, wxID_ANY, wxString("Version ") + SUITE_VERSION_TEXT), 0, wxBOTTOM, 8);
    column->Add(new wxStaticText(this, wxID_ANY, text.summary), 0, wxBOTTOM, 8);
    if (text.website)
        column->Add(new wxHyperlinkCtrl(this, IDC_MAKER_WEBSITE, text.website, text.website), 0, wxBOTTOM, 4);
    if (text.email)
        column->Add(new wxHyperlinkCtrl(this, IDC_SUPPORT_EMAIL, text.email, wxString("mailto:") + text.email), 0);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    if (text.icon)
        row->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(text.icon)), 0, wxRIGHT, 16);
    row->Add(column, 1);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxALL, 16);
    wxButton* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 16);
    // Sizes the dialog to its contents before it is centred on the parent.
    SetSizerAndFit(top);
    CentreOnParent();
    // The box starts on OK, not on the first link: Enter closes it and opens nothing.
    ok->SetFocus();

    // The links open through the program's own opener, which checks what it opens.
    Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent& event) {
        const std::string url = event.GetURL().utf8_string();
        // rfind with a start position of 0 tests whether the target begins with "mailto:".
        // substr(7) removes those seven characters, so "mailto:x" opens mail to "x". The event is
        // not skipped, so the control's default launch does not run.
        if (url.rfind("mailto:", 0) == 0)
            OpenMailToForUser(url.substr(7));
        else
            OpenWebAddressForUser(url);
    });
}
