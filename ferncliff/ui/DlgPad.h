#pragma once

#include "ferncliff/core/PadImport.h"

#include <memory>
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxTextCtrl;

// The software-description dialog: the main fields of g_padData, which "Get" can fill from the
// program's PAD file. "Get" fills the dialog only; OK stores the fields (and what "Get" read for the
// fields the dialog does not show) into g_padData, Cancel leaves g_padData as it was. A caller marks
// its project modified when the dialog ends with wxID_OK.
class CDLGPAD : public wxDialog {
public:
    // Control ids of the dialog.
    enum {
        IDC_PADURL = 1000,
        IDC_EMAIL = 1001,
        IDC_REGNOWID = 1002,
        IDC_SHAREITID = 1003,
        IDC_WEBSITE = 1004,
        IDC_COMPANY = 1005,
        IDC_TITLE = 1006,
        IDC_KEYWORD = 1007,
        IDC_CATEGORY = 1008,
        IDC_USERNAME = 1009,
        IDC_PASSWORD = 1010,
        IDC_PASSWORD2 = 1011,
        IDC_DOWNLOAD = 1012,
        IDC_DESCRIPTION = 1013,
        IDC_GET = 1023,
        IDC_CATEGORY_ADDON = 1024,
    };

    explicit CDLGPAD(wxWindow* parent = nullptr);
    ~CDLGPAD() override;

    // Limits of the "Get" fetch; tests shorten them.
    void SetFetchLimits(const PadFetchLimits& limits) { m_limits = limits; }
    // True while "Get" is fetching (the button then reads "Stop").
    bool IsFetching() const { return m_fetch != nullptr; }

    void EndModal(int retCode) override;

    // The dialog's fields, one per control (the category add-on is empty when nothing is selected).
    std::string m_szurl, m_title, m_email, m_website, m_company, m_keyword, m_category, m_download,
        m_description, m_categoryAddon, m_username, m_password, m_password2, m_regnowid, m_shareitid;

private:
    void CreateControls();
    void ReadControls();
    void ShowFields();
    void OnBnClickedOk(wxCommandEvent& event);
    void OnBnClickedGet(wxCommandEvent& event);
    void OnFetchDone(const PadFetchResult& result, const std::string& url, unsigned number);
    void StopFetch();
    wxTextCtrl* Edit(int id) const;

    PadFetchLimits m_limits;
    std::unique_ptr<CPadFetchJob> m_fetch;
    unsigned m_fetchNumber = 0;  // tells the running fetch's result from one stopped before
    // Every element the fetches so far have read, the later fetch winning; stored only by OK.
    PadDocument m_imported;
    wxChoice* m_addon = nullptr;
    wxButton* m_get = nullptr;
};
