#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

// "Internet Option": the proxy settings in effect for the program's HTTP requests (libcurl reads them
// from the environment). Both programs show it, each under its own name.
class CInternetOptionDlg : public wxDialog {
public:
    enum { IDC_INTRO = 1000 };

    CInternetOptionDlg(wxWindow* parent, const std::string& programName);

    struct Setting {
        std::string name;
        std::string value;  // "(not set)" when the variable is absent or empty
    };
    // The variables libcurl honours, each with the value in effect (the lower-case name first).
    static std::vector<Setting> ProxySettings();
};
