/*
 * Shows the proxy variables libcurl reads, each with the value found in the process environment
 * when the dialog is built, under a line naming the program. The values are read once and are not
 * refreshed while the dialog stays open.
 */
#include "InternetOptionDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>

namespace {

// Returns the first of the two names with a non-empty value, so the lower-case name wins when both
// are set. A null name is skipped. For example, an empty https_proxy with HTTPS_PROXY set gives
// HTTPS_PROXY's value.
std::string ValueOf(const char* lower, const char* upper)
{
    for (const char* name : {lower, upper}) {
        const char* value = name ? std::getenv(name) : nullptr;
        if (value && *value)
            return value;
    }
    return "(not set)";
}

}  // namespace

std::vector<CInternetOptionDlg::Setting> CInternetOptionDlg::ProxySettings()
{
    return {
        // libcurl ignores an upper-case HTTP_PROXY, which a web server's environment could set.
        {"http_proxy", ValueOf("http_proxy", nullptr)},
        {"https_proxy", ValueOf("https_proxy", "HTTPS_PROXY")},
        {"no_proxy", ValueOf("no_proxy", "NO_PROXY")},
    };
}

CInternetOptionDlg::CInternetOptionDlg(wxWindow* parent, const std::string& programName)
    : wxDialog(parent, wxID_ANY, "Internet Option")
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, IDC_INTRO,
                              wxString::FromUTF8(programName) +
                                  " connects directly unless these proxy settings of the environment say otherwise:"),
             0, wxALL, 12);
    // Two columns: each setting adds its name, then its value, as one row.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, wxSize(12, 4));
    for (const Setting& s : ProxySettings()) {
        grid->Add(new wxStaticText(this, wxID_ANY, s.name));
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(s.value)));
    }
    top->Add(grid, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    top->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 12);
    // Sizes the dialog to fit the intro, the grid and the button.
    SetSizerAndFit(top);
    CentreOnParent();
}
