/*
 * The dialog for the details of the website being submitted. For an existing project, the
 * constructor copies the text fields from g_appData. It then builds a two-column grid of labels
 * and controls and caps each edit at the width of its project field. Next, LoadControls puts the
 * fields into the edits, and FillLists fills the country and category lists and selects their
 * entries. On OK, ReadControls copies the controls back into the members; it refuses a short
 * description longer than kShortDescriptLimit. StoreDetails then writes the members into
 * g_appData, but only for an existing project. "Get From Web" reads the controls, runs the
 * page-fetch dialog, takes the texts it found and reloads the controls.
 */
#include "quillmark/ui/DomainDlg.h"

#include "quillmark/core/DomainLists.h"
#include "quillmark/ui/HTMLGetDlg.h"
#include "quillmark/core/AppData.h"
#include "core/KeywordLists.h"
#include "core/MessageBox.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "ui/FieldWidthLimit.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString FromUtf8(const std::string& s)
{
    return wxString::FromUTF8(s.data(), s.size());
}

// Selects the last entry whose text equals the text exactly; wxNOT_FOUND when none does.
int FindLastExact(const wxChoice* list, const std::string& text)
{
    // The text is compared as a wxString, so it matches entries appended with FromUTF8. A later
    // equal entry overrides an earlier one: with entries A, B, A, a search for A gives index 2.
    const wxString wanted = FromUtf8(text);
    int found = wxNOT_FOUND;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (list->GetString(i) == wanted)
            found = static_cast<int>(i);
    return found;
}

}  // namespace

CDomainDlg::CDomainDlg(bool bNew, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Input your website detail", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | (parent ? 0 : wxDIALOG_NO_PARENT)),
      m_bNew(bNew)
{
    if (!bNew) {
        const CAppData& d = g_appData;
        m_szurl = d.m_szurl;
        m_email = d.m_email;
        m_title = d.m_title;
        m_firstname = d.m_firstname;
        m_lastname = d.m_lastname;
        m_keyword = d.m_keyword;
        m_longdescript = d.m_longdescript;
        m_shortdescript = d.m_shortdescript;
        m_telephone = d.m_telephone;
        m_address = d.m_address;
        m_zip = d.m_zip;
        m_city = d.m_city;
        m_password = d.m_password;
        m_user = d.m_user;
    }
    // Also applies to a new project, so the URL edit never starts empty and the user types only
    // the rest of the address.
    if (m_szurl.empty())
        m_szurl = "http://";

    // The controls are created as children of the group's static box, which is the parent wx
    // expects for controls inside a wxStaticBoxSizer.
    wxStaticBoxSizer* group = new wxStaticBoxSizer(wxVERTICAL, this);
    wxWindow* box = group->GetStaticBox();
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    grid->AddGrowableCol(1);
    const int editWidth = 380;

    // Each row adds exactly one label and one control, keeping the grid's two columns aligned. The
    // URL row adds its label and its edit-plus-button sizer by hand for the same reason.
    auto addRow = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    auto edit = [&](int id, long style = 0) {
        return new wxTextCtrl(box, id, wxEmptyString, wxDefaultPosition, wxSize(editWidth, -1), style);
    };
    auto list = [&](int id) { return new wxChoice(box, id, wxDefaultPosition, wxSize(editWidth, -1)); };

    wxBoxSizer* urlRow = new wxBoxSizer(wxHORIZONTAL);
    urlRow->Add(edit(IDC_URL), 1, wxEXPAND | wxRIGHT, 4);
    wxButton* getFromWeb = new wxButton(box, IDC_GET_FROM_WEB, "Get From Web");
    urlRow->Add(getFromWeb, 0);
    grid->Add(new wxStaticText(box, wxID_ANY, "Website URL"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(urlRow, 1, wxEXPAND);

    addRow("Title of website", edit(IDC_TITLE));
    addRow("Contact Email", edit(IDC_EMAIL));
    addRow("First Name", edit(IDC_FIRSTNAME));
    addRow("Last Name", edit(IDC_LASTNAME));
    addRow("ZIP Code", edit(IDC_ZIP));
    addRow("City", edit(IDC_CITY));
    addRow("Address", edit(IDC_ADDRESS));
    addRow("Country", list(IDC_COUNTRY));
    addRow("Category", list(IDC_CATEGORY));
    addRow("Category addon", list(IDC_CATEGORY_ADDON));
    addRow("Telephone", edit(IDC_TELEPHONE));
    addRow("Keword", edit(IDC_KEYWORD));
    addRow("Descript (Short)", edit(IDC_SHORTDESCRIPT));
    wxTextCtrl* longDescript = new wxTextCtrl(box, IDC_LONGDESCRIPT, wxEmptyString, wxDefaultPosition,
                                              wxSize(editWidth, 64), wxTE_MULTILINE);
    addRow("Descript (Long)", longDescript);
    addRow("Submission User ", edit(IDC_USER));
    addRow("Submission Password", edit(IDC_PASSWORD, wxTE_PASSWORD));
    group->Add(grid, 1, wxEXPAND | wxALL, 8);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The default button: Enter in a one-line edit presses it (a new line in the long description),
    // and Esc presses Cancel.
    wxButton* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
    // Centred on the screen rather than on a parent, since the parent may be null.
    CentreOnScreen();

    // Each edit takes no more than its field of the project holds, so that OK stores what it shows.
    const CAppData& fields = g_appData;
    const struct {
        // The widths are the sizes of CAppData's character arrays, so StoreDetails' CopyField
        // never has to cut what an edit accepted.
        int id;
        size_t width;
    } widths[] = {
        {IDC_URL, sizeof fields.m_szurl},           {IDC_EMAIL, sizeof fields.m_email},
        {IDC_TITLE, sizeof fields.m_title},         {IDC_FIRSTNAME, sizeof fields.m_firstname},
        {IDC_LASTNAME, sizeof fields.m_lastname},   {IDC_KEYWORD, sizeof fields.m_keyword},
        {IDC_LONGDESCRIPT, sizeof fields.m_longdescript}, {IDC_SHORTDESCRIPT, sizeof fields.m_shortdescript},
        {IDC_TELEPHONE, sizeof fields.m_telephone}, {IDC_ADDRESS, sizeof fields.m_address},
        {IDC_ZIP, sizeof fields.m_zip},             {IDC_CITY, sizeof fields.m_city},
        {IDC_PASSWORD, sizeof fields.m_password},   {IDC_USER, sizeof fields.m_user},
    };
    for (const auto& w : widths)
        LimitToFieldWidth(Edit(w.id), w.width);

    // The lists are still empty here and the list members are not yet set, so only the edits take
    // effect; FillLists selects the list entries.
    LoadControls();
    // A stored text longer than the limit stays whole in the edit, so that OK can warn about it
    // instead of the edit cutting it silently.
    if (FromUtf8(m_shortdescript).length() <= kShortDescriptLimit)
        Edit(IDC_SHORTDESCRIPT)->SetMaxLength(kShortDescriptLimit);
    FillLists();

    Bind(wxEVT_BUTTON, &CDomainDlg::OnBnClickedOk, this, wxID_OK);
    // A lambda, because OnBnClickedGetFromWeb takes no event argument and is also callable
    // directly.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedGetFromWeb(); }, IDC_GET_FROM_WEB);
    Edit(IDC_URL)->SetFocus();
}

CDomainDlg::~CDomainDlg() = default;

wxTextCtrl* CDomainDlg::Edit(int id) const
{
    return static_cast<wxTextCtrl*>(FindWindow(id));
}

wxChoice* CDomainDlg::List(int id) const
{
    // The cast relies on the id naming one of the three wxChoice lists.
    return static_cast<wxChoice*>(FindWindow(id));
}

void CDomainDlg::FillLists()
{
    wxChoice* country = List(IDC_COUNTRY);
    wxChoice* category = List(IDC_CATEGORY);
    wxChoice* addon = List(IDC_CATEGORY_ADDON);
    // Entries are appended in table order. This runs only from the constructor; a second call
    // would append every entry again.
    for (const char* text : g_countries)
        country->Append(wxString::FromUTF8(text));
    for (const char* text : g_categories)
        category->Append(wxString::FromUTF8(text));
    for (const char* text : g_categoryAddons)
        addon->Append(wxString::FromUTF8(text));

    // A new project's lists start from nothing, not from the project that is still open.
    const std::string storedCountry = m_bNew ? std::string() : g_appData.m_country;
    const std::string storedCategory = m_bNew ? std::string() : g_appData.m_category;
    const std::string storedAddon = m_bNew ? std::string() : g_appData.m_category_addon1;

    int n = FindLastExact(country, storedCountry);
    // With no exact match, for example the empty text of a new project, the last country entry is
    // selected.
    country->SetSelection(n != wxNOT_FOUND ? n : static_cast<int>(country->GetCount()) - 1);
    n = FindLastExact(category, storedCategory);
    // An unmatched category selects the entry at index 2.
    category->SetSelection(n != wxNOT_FOUND ? n : 2);
    // wxNOT_FOUND clears the selection, so an unmatched add-on starts with nothing selected.
    addon->SetSelection(FindLastExact(addon, storedAddon));
}

void CDomainDlg::LoadControls()
{
    struct {
        int id;
        const std::string& text;
    } edits[] = {
        {IDC_URL, m_szurl},           {IDC_EMAIL, m_email},       {IDC_TITLE, m_title},
        {IDC_FIRSTNAME, m_firstname}, {IDC_LASTNAME, m_lastname}, {IDC_KEYWORD, m_keyword},
        {IDC_LONGDESCRIPT, m_longdescript}, {IDC_SHORTDESCRIPT, m_shortdescript},
        {IDC_TELEPHONE, m_telephone}, {IDC_ADDRESS, m_address},   {IDC_ZIP, m_zip},
        {IDC_CITY, m_city},           {IDC_PASSWORD, m_password}, {IDC_USER, m_user},
    };
    for (const auto& e : edits)
        Edit(e.id)->ChangeValue(FromUtf8(e.text));

    // A list shows the entry that begins with its field's text; an empty field leaves it as it is.
    struct {
        int id;
        const std::string& text;
    } lists[] = {{IDC_COUNTRY, m_country}, {IDC_CATEGORY, m_category}, {IDC_CATEGORY_ADDON, m_category_addon1}};
    for (const auto& l : lists) {
        wxChoice* list = List(l.id);
        // A list is skipped when its field is empty or already shown exactly. Otherwise the first
        // entry that begins with the text wins: with entries Arts and Art, the field Art selects
        // Arts. With no such entry, the selection stays unchanged.
        if (l.text.empty() || list->GetStringSelection() == FromUtf8(l.text))
            continue;
        const wxString prefix = FromUtf8(l.text);
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            if (list->GetString(i).StartsWith(prefix)) {
                list->SetSelection(static_cast<int>(i));
                break;
            }
        }
    }
}

bool CDomainDlg::ReadControls()
{
    wxTextCtrl* shortDescript = Edit(IDC_SHORTDESCRIPT);
    // Checked before anything is read, so a refusal leaves every member as it was; the length is
    // counted in characters.
    if (shortDescript->GetValue().length() > kShortDescriptLimit) {
        ShowMessage("Please enter no more than " + std::to_string(kShortDescriptLimit) + " characters.");
        shortDescript->SetFocus();
        shortDescript->SelectAll();
        return false;
    }
    struct {
        int id;
        std::string& text;
    } edits[] = {
        {IDC_URL, m_szurl},           {IDC_EMAIL, m_email},       {IDC_TITLE, m_title},
        {IDC_FIRSTNAME, m_firstname}, {IDC_LASTNAME, m_lastname}, {IDC_KEYWORD, m_keyword},
        {IDC_LONGDESCRIPT, m_longdescript}, {IDC_SHORTDESCRIPT, m_shortdescript},
        {IDC_TELEPHONE, m_telephone}, {IDC_ADDRESS, m_address},   {IDC_ZIP, m_zip},
        {IDC_CITY, m_city},           {IDC_PASSWORD, m_password}, {IDC_USER, m_user},
    };
    for (auto& e : edits)
        e.text = Edit(e.id)->GetValue().utf8_string();
    // GetStringSelection gives an empty string when nothing is selected, so an unselected add-on
    // is stored as empty.
    m_country = List(IDC_COUNTRY)->GetStringSelection().utf8_string();
    m_category = List(IDC_CATEGORY)->GetStringSelection().utf8_string();
    m_category_addon1 = List(IDC_CATEGORY_ADDON)->GetStringSelection().utf8_string();
    return true;
}

void CDomainDlg::StoreDetails() const
{
    CAppData& d = g_appData;
    CopyField(d.m_szurl, m_szurl);
    CopyField(d.m_email, m_email);
    CopyField(d.m_title, m_title);
    CopyField(d.m_firstname, m_firstname);
    CopyField(d.m_lastname, m_lastname);
    CopyField(d.m_keyword, m_keyword);
    CopyField(d.m_longdescript, m_longdescript);
    CopyField(d.m_shortdescript, m_shortdescript);
    CopyField(d.m_telephone, m_telephone);
    CopyField(d.m_category, m_category);
    CopyField(d.m_country, m_country);
    CopyField(d.m_category_addon1, m_category_addon1);
    CopyField(d.m_address, m_address);
    CopyField(d.m_zip, m_zip);
    CopyField(d.m_city, m_city);
    CopyField(d.m_password, m_password);
    CopyField(d.m_user, m_user);
    BuildKeywordLists();
    // The host is taken from the stored URL, which CopyField may have cut, so it always matches
    // what the project holds.
    CopyField(d.m_szHost, HostOfUrl(d.m_szurl));
}

void CDomainDlg::OnBnClickedOk(wxCommandEvent&)
{
    if (!ReadControls())
        return;
    // For a new project, OK only ends the dialog; the fields stay in the members for the caller to
    // store later.
    if (!m_bNew)
        StoreDetails();
    EndModal(wxID_OK);
}

void CDomainDlg::OnBnClickedGetFromWeb()
{
    // Reads the edits first, so the typed URL is used and a too-long short description stops the
    // dialog before any fetch.
    if (!ReadControls())
        return;
    if (m_szurl.empty()) {
        ShowMessage("Please input the website url!");
        return;
    }
    // Zero-initialised, so every field the fetch dialog leaves untouched reads as empty and is
    // skipped below.
    PAGEINFO info{};
    CopyField(info.szurl, m_szurl);
    {
        // Scoped so the fetch dialog is destroyed before the controls are reloaded.
        CHTMLGetDLG dlg(&info, this);
        dlg.ShowModal();
    }
    // Only what the page supplied replaces a field; a failed or cancelled read changes nothing.
    const struct {
        const char* text;
        std::string& field;
    } taken[] = {{info.sztitle, m_title},
                 {info.szkeywords, m_keyword},
                 {info.szdescript, m_longdescript},
                 {info.szshortdescript, m_shortdescript}};
    for (const auto& t : taken)
        if (t.text[0] != '\0')
            t.field = t.text;
    // A title longer than the short description's limit is shown whole, so that OK can warn about it.
    Edit(IDC_SHORTDESCRIPT)->SetMaxLength(FromUtf8(m_shortdescript).length() > kShortDescriptLimit ? 0 : kShortDescriptLimit);
    // Also reapplies the list selections, since ReadControls has just set the list members from
    // the current choices.
    LoadControls();
}

