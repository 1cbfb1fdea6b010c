#pragma once

#include "ListViewBase.h"

// The pay-per-click list "PPC Manage": one row per pay-per-click engine of the project, read-only.
// Its commands (opening an engine's page, finding, copying) come with the pay-per-click tools.
class CPPCView : public CListViewBase {
public:
    explicit CPPCView(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Columns and rows from the project data.
    void OnInitialUpdate();
};
