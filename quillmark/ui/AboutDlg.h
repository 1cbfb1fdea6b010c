#pragma once

#include <wx/dialog.h>

// The About box: the program's name and version, the maker's website and the support address.
class CAboutDlg : public wxDialog {
public:
    enum { IDC_SUPPORT_EMAIL = 1007, IDC_MAKER_WEBSITE = 1008 };
    static const char* const kMakerWebsite;
    static const char* const kSupportEmail;

    explicit CAboutDlg(wxWindow* parent);
};
