/*
 * Edits one LINKINFO record in a dialog. The constructor copies the record's texts into string
 * members under the links mutex. It then shows five edits, each capped at its field's width, plus
 * a hidden description edit and a hidden status list. OnOk reads the edits back and refuses an
 * empty address. Otherwise it writes the texts into the record under the same mutex, keeps the
 * address index in step, and stamps the add time once. The status member is read but never written
 * back, so the record's status survives an edit.
 */
#include "quillmark/ui/AddLinkDlg.h"

#include "quillmark/core/AppData.h"
#include "core/MessageBox.h"
#include "core/TextUtil.h"
#include "ui/FieldWidthLimit.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>
#include <mutex>

namespace {

wxString FromUtf8(const std::string& s)
{
    // The length is passed, so the whole string is decoded as UTF-8 rather than in the current
    // locale.
    return wxString::FromUTF8(s.data(), s.size());
}

}  // namespace

CAddLinkDlg::CAddLinkDlg(LINKINFO* link, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Link URL"), m_pLink(link)
{
    {
        // Link workers write records concurrently; copying under the lock lets the dialog stay
        // open without holding it.
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        m_strLink = FieldText(link->m_szlink);
        m_strLinkText = FieldText(link->m_szlinktext);
        m_strDescript = FieldText(link->m_szdescript);
        m_strStatus = FieldText(link->m_status);
        m_strContactName = FieldText(link->m_contactname);
        m_strEmail = FieldText(link->m_email);
        m_strNote = FieldText(link->m_sznote);
    }

    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1);
    // Each edit takes no more than its field of the record holds (bytes of UTF-8), so that OK stores
    // what it shows.
    const struct {
        const char* label;
        int id;
        // References to the members filled above, so the array copies no strings and the edits
        // show the record's current texts.
        const std::string& text;
        size_t width;
    } edits[] = {
        {"Link URL", IDC_LINK, m_strLink, decltype(LINKINFO::m_szlink)::kWidth},
        {"Link Title", IDC_LINKTEXT, m_strLinkText, decltype(LINKINFO::m_szlinktext)::kWidth},
        {"Note", IDC_NOTE, m_strNote, decltype(LINKINFO::m_sznote)::kWidth},
        {"Contact email", IDC_EMAIL, m_strEmail, decltype(LINKINFO::m_email)::kWidth},
        {"Contact name", IDC_CONTACTNAME, m_strContactName, decltype(LINKINFO::m_contactname)::kWidth},
    };
    for (const auto& e : edits) {
        grid->Add(new wxStaticText(this, wxID_ANY, e.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, e.id, wxEmptyString, wxDefaultPosition, wxSize(360, -1));
        LimitToFieldWidth(edit, e.width);
        // ChangeValue, unlike SetValue, sends no text-changed event while the dialog is being
        // filled.
        edit->ChangeValue(FromUtf8(e.text));
        grid->Add(edit, 1, wxEXPAND);
    }
    // The description and the status are kept by the dialog but not shown.
    auto* descript = new wxTextCtrl(this, IDC_DESCRIPT, FromUtf8(m_strDescript), wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE);
    // (A multi-line edit takes no entry limit here; the record's field cuts the text.)
    descript->Hide();
    // Left empty and hidden; nothing reads it back, which is why the record's status is never
    // changed here.
    auto* status = new wxChoice(this, IDC_STATUS);
    status->Hide();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    // Only OK gets a handler; the wxID_CANCEL button ends the modal loop through wxDialog's
    // default handling.
    Bind(wxEVT_BUTTON, &CAddLinkDlg::OnOk, this, wxID_OK);
    Edit(IDC_LINK)->SetFocus();
}

wxTextCtrl* CAddLinkDlg::Edit(int id) const
{
    // The cast assumes the id names a text control; IDC_STATUS is a wxChoice and must never be
    // passed here.
    return static_cast<wxTextCtrl*>(FindWindow(id));
}

void CAddLinkDlg::OnOk(wxCommandEvent&)
{
    // All edits are read before the empty-address check, so a refusal keeps the typed texts in the
    // members while the record stays untouched and the dialog stays open.
    m_strLink = Edit(IDC_LINK)->GetValue().utf8_string();
    m_strLinkText = Edit(IDC_LINKTEXT)->GetValue().utf8_string();
    m_strNote = Edit(IDC_NOTE)->GetValue().utf8_string();
    m_strEmail = Edit(IDC_EMAIL)->GetValue().utf8_string();
    m_strContactName = Edit(IDC_CONTACTNAME)->GetValue().utf8_string();
    m_strDescript = Edit(IDC_DESCRIPT)->GetValue().utf8_string();
    if (m_strLink.empty()) {
        ShowMessage("Please input the Link URL!");
        return;
    }
    {
        // Link workers write into records too; the status a check recorded is kept.
        std::lock_guard<std::mutex> lock(g_appData.m_mutexLinks);
        // Taken before CopyField overwrites the address, because AddressChanged needs the previous
        // address as well as the record's new one.
        const std::string oldLink = FieldText(m_pLink->m_szlink);
        CopyField(m_pLink->m_szlink, m_strLink);
        // A link of the project keeps its place in the index of addresses.
        g_appData.m_arrLinks.AddressChanged(m_pLink, oldLink);
        CopyField(m_pLink->m_szlinktext, m_strLinkText);
        CopyField(m_pLink->m_szdescript, m_strDescript);
        CopyField(m_pLink->m_contactname, m_strContactName);
        CopyField(m_pLink->m_email, m_strEmail);
        CopyField(m_pLink->m_sznote, m_strNote);
        // Zero means the record was never stored, so the time is set on the first OK only and
        // later edits keep it.
        if (m_pLink->m_addtime == 0)
            m_pLink->m_addtime = static_cast<int32_t>(std::time(nullptr));
    }
    // Called after the lock is released, so closing the dialog never runs with the links mutex
    // held.
    EndModal(wxID_OK);
}
