#pragma once

#include <string>

#include <wx/dialog.h>

class wxChoice;
class wxTextCtrl;

// The website-details dialog: the details of the website that Quillmark submits.
class CDomainDlg : public wxDialog {
public:
    // Control ids of the dialog.
    enum {
        IDC_URL = 1000,
        IDC_EMAIL = 1001,
        IDC_LONGDESCRIPT = 1002,
        IDC_FIRSTNAME = 1003,
        IDC_LASTNAME = 1004,
        IDC_KEYWORD = 1005,
        IDC_TITLE = 1006,
        IDC_SHORTDESCRIPT = 1007,
        IDC_TELEPHONE = 1008,
        IDC_ADDRESS = 1009,
        IDC_ZIP = 1010,
        IDC_CITY = 1011,
        IDC_PASSWORD = 1012,
        IDC_USER = 1013,
        IDC_COUNTRY = 1019,
        IDC_CATEGORY = 1020,
        IDC_CATEGORY_ADDON = 1021,
        IDC_GET_FROM_WEB = 1024,
    };
    static constexpr size_t kShortDescriptLimit = 80;

    // bNew: the details of a new project (empty fields, nothing taken from the project data). Otherwise
    // the fields start from the open project, and OK writes them back at once. A new project's details
    // are written by its document only once the old project has been released (StoreDetails).
    CDomainDlg(bool bNew, wxWindow* parent);
    ~CDomainDlg() override;

    // The fields, in the order in which they are stored.
    std::string m_szurl, m_email, m_title, m_firstname, m_lastname, m_keyword, m_longdescript, m_shortdescript,
        m_telephone, m_category, m_country, m_category_addon1, m_address, m_zip, m_city, m_password, m_user;

    // Copies the fields into the project data (each cut to its member's width), rebuilds the keyword
    // lists and sets the host name.
    void StoreDetails() const;
    // Reads the controls into the fields; false, after the warning, when a text is too long.
    bool ReadControls();
    void LoadControls();

    // "Get From Web": reads the page of the URL and takes its non-empty title, keywords and descriptions.
    void OnBnClickedGetFromWeb();

private:
    void OnBnClickedOk(wxCommandEvent& event);
    void FillLists();
    wxTextCtrl* Edit(int id) const;
    wxChoice* List(int id) const;

    bool m_bNew;
};
