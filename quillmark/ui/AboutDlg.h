#pragma once

#include "ui/AboutBox.h"

// Quillmark's About box: the program's name and version, its icon, the maker's website and the
// support address.
class CAboutDlg : public CAboutBox {
public:
    static const char* const kMakerWebsite;
    static const char* const kSupportEmail;

    explicit CAboutDlg(wxWindow* parent);
};
