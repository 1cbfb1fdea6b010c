#pragma once

#include "quillmark/core/Records.h"

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

// The dialog that adds or edits one link: its address, title, note, contact e-mail and contact name.
// OK writes the texts into the record (under the links lock); the record's status stays as it was.
class CAddLinkDlg : public wxDialog {
public:
    enum {
        IDC_EMAIL = 1001,
        IDC_LINK = 1014,
        IDC_LINKTEXT = 1015,
        IDC_STATUS = 1016,
        IDC_DESCRIPT = 1017,
        IDC_CONTACTNAME = 1018,
        IDC_NOTE = 1020,
    };

    CAddLinkDlg(LINKINFO* link, wxWindow* parent);

    LINKINFO* m_pLink;
    std::string m_strLink, m_strLinkText, m_strDescript, m_strStatus, m_strContactName, m_strEmail, m_strNote;

private:
    void OnOk(wxCommandEvent& event);
    wxTextCtrl* Edit(int id) const;
};
