#pragma once

#include <wx/dialog.h>

// The About box of either program: its name and version and what it does; with the program's icon,
// the maker's website and the support address where it has them (both open in the desktop's own
// browser and mail program).
class CAboutBox : public wxDialog {
public:
    enum { IDC_SUPPORT_EMAIL = 1007, IDC_MAKER_WEBSITE = 1008 };
    struct Text {
        const char* title;
        const char* name;
        const char* summary;
        const char* const* icon = nullptr;  // XPM
        const char* website = nullptr;
        const char* email = nullptr;
    };

    CAboutBox(wxWindow* parent, const Text& text);
};
