#pragma once

#include "Records.h"

#include <vector>

#include <wx/dialog.h>

// The modal "Auto Submit" dialog through which every automatic submission runs: one site started per
// tick while fewer than five jobs run, one row per started site, counters, elapsed time, final summary.
class CAutoSubmitDlg : public wxDialog {
public:
    // The sites belong to the caller (records of the project data); none of them is SUBMIT_MANUAL.
    CAutoSubmitDlg(std::vector<SEARCHENGINE*>* sites, wxWindow* parent);
    ~CAutoSubmitDlg() override;
};
