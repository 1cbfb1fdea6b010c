/*
 * Implements the software-description dialog. The constructor copies g_padData's fields into
 * string members. CreateControls builds the edits, and ShowFields puts the members into them.
 * "Get" starts a CPadFetchJob on a worker thread, whose result comes back through CallAfter to
 * OnFetchDone; that fills the shown edits and merges every element it read into m_imported. OK
 * stops any fetch, reads the controls back and validates them, then writes m_imported and then the
 * shown fields into g_padData. m_fetch and m_fetchNumber together decide whether a queued result
 * still counts.
 */
#include "ferncliff/ui/DlgPad.h"

#include "ferncliff/core/PadData.h"
#include "core/MessageBox.h"
#include "core/TextUtil.h"
#include "ui/FieldWidthLimit.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace {

// The dialog's strings are kept as UTF-8 in std::string and converted only at the control
// boundary.
wxString Wx(const std::string& s)
{
    return wxString::FromUTF8(s);
}

// The shown fields that "Get" fills: the element, its control and the width of its g_padData field.
struct ShownImport {
    PadElement element;
    int id;
    size_t width;
};
// Each width is the full size of the g_padData field. OnFetchDone cuts the fetched text to one
// byte less than that width.
constexpr ShownImport kShownImports[] = {
    {PadElement::Company_Name, CDLGPAD::IDC_COMPANY, sizeof CPadData::m_company},
    {PadElement::Company_WebSite_URL, CDLGPAD::IDC_WEBSITE, sizeof CPadData::m_website},
    {PadElement::General_Email, CDLGPAD::IDC_EMAIL, sizeof CPadData::m_email},
    {PadElement::Program_Name, CDLGPAD::IDC_TITLE, sizeof CPadData::m_title},
    {PadElement::Program_Category_Class, CDLGPAD::IDC_CATEGORY, sizeof CPadData::m_Program_Category_Class},
    {PadElement::Keywords, CDLGPAD::IDC_KEYWORD, sizeof CPadData::m_keyword},
    {PadElement::Char_Desc_80, CDLGPAD::IDC_DESCRIPTION, sizeof CPadData::m_description},
    {PadElement::Primary_Download_URL, CDLGPAD::IDC_DOWNLOAD, sizeof CPadData::m_download},
};

std::string Format(const char* pattern, const std::string& value)
{
    // Only the first "%s" is replaced, and the value goes in literally, so a '%' inside a URL is
    // harmless. Example: Format("Connect to %s error!", "x") gives "Connect to x error!". A
    // pattern without "%s" comes back unchanged.
    std::string text = pattern;
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

}  // namespace

CDLGPAD::CDLGPAD(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "New Submit :Notice:* - required fields", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    const CPadData& d = g_padData;
    m_szurl = FieldText(d.m_szurl);
    m_title = FieldText(d.m_title);
    m_email = FieldText(d.m_email);
    m_website = FieldText(d.m_website);
    m_company = FieldText(d.m_company);
    m_keyword = FieldText(d.m_keyword);
    m_category = FieldText(d.m_Program_Category_Class);
    m_download = FieldText(d.m_download);
    m_description = FieldText(d.m_description);
    m_categoryAddon = FieldText(d.m_category_addon1);
    m_username = FieldText(d.m_username);
    m_password = FieldText(d.m_password);
    // The retype field starts equal to the stored password, so pressing OK without touching either
    // field passes the comparison.
    m_password2 = m_password;
    m_regnowid = FieldText(d.m_regnowid);
    m_shareitid = FieldText(d.m_shareitid);

    // CreateControls must run before ShowFields, because ShowFields finds the edits by id and uses
    // m_addon.
    CreateControls();
    ShowFields();

    Bind(wxEVT_BUTTON, &CDLGPAD::OnBnClickedOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDLGPAD::OnBnClickedGet, this, IDC_GET);
}

CDLGPAD::~CDLGPAD()
{
    // Waits for the worker, so that it queues nothing for this dialog once it is gone.
    m_fetch.reset();
}

void CDLGPAD::CreateControls()
{
    auto* outerBox = new wxStaticBoxSizer(wxVERTICAL, this);
    wxStaticBox* outer = outerBox->GetStaticBox();
    auto* innerBox = new wxStaticBoxSizer(wxVERTICAL, outer);
    wxStaticBox* inner = innerBox->GetStaticBox();

    // The inner grid has three columns (label, edit and a third cell). The Get button fills the
    // third cell of the PAD URL row, and a spacer fills it on every other row. The outer grid has
    // only label and edit.
    auto* innerGrid = new wxFlexGridSizer(3, wxSize(8, 4));
    innerGrid->AddGrowableCol(1);
    auto* outerGrid = new wxFlexGridSizer(2, wxSize(8, 4));
    outerGrid->AddGrowableCol(1);

    // Edit width is set in dialog units, so it scales with the dialog font.
    const int editWidth = ConvertDialogToPixels(wxSize(190, 0)).x;
    // One label width in both boxes, so that their edits line up.
    const int labelWidth = GetTextExtent("Password (retype):").x + 4;
    auto addRow = [&](wxWindow* box, wxFlexGridSizer* grid, const char* label, wxWindow* control) {
        auto* text = new wxStaticText(box, wxID_ANY, label);
        text->SetMinSize(wxSize(labelWidth, -1));
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
        // The PAD URL row gets no spacer, because the Get button is added right after it to fill
        // that third cell.
        if (grid->GetCols() == 3 && control->GetId() != IDC_PADURL)
            grid->AddSpacer(0);
    };
    auto edit = [&](wxWindow* box, int id, long style = 0) {
        return new wxTextCtrl(box, id, wxEmptyString, wxDefaultPosition, wxSize(editWidth, -1), style);
    };

    // Created in tab order.
    addRow(inner, innerGrid, "PAD URL  : *", edit(inner, IDC_PADURL));
    m_get = new wxButton(inner, IDC_GET, "Get");
    innerGrid->Add(m_get, 0, wxALIGN_CENTER_VERTICAL);
    addRow(inner, innerGrid, "Software Name : *", edit(inner, IDC_TITLE));
    addRow(inner, innerGrid, "Contact Email : *", edit(inner, IDC_EMAIL));
    addRow(inner, innerGrid, "Website : *", edit(inner, IDC_WEBSITE));
    addRow(inner, innerGrid, "Company Name : *", edit(inner, IDC_COMPANY));
    addRow(inner, innerGrid, "Keyword : *", edit(inner, IDC_KEYWORD));
    addRow(inner, innerGrid, "Category : *", edit(inner, IDC_CATEGORY));
    addRow(inner, innerGrid, "Download : *", edit(inner, IDC_DOWNLOAD));
    addRow(inner, innerGrid, "Description : *", edit(inner, IDC_DESCRIPTION));
    innerBox->Add(innerGrid, 1, wxEXPAND | wxALL, 4);

    m_addon = new wxChoice(outer, IDC_CATEGORY_ADDON);
    // The list keeps the table's order.
    for (size_t i = 0; g_padCategories[i][0] != '\0'; ++i)
        m_addon->Append(Wx(g_padCategories[i]));
    addRow(outer, outerGrid, "Category add on : ", m_addon);
    addRow(outer, outerGrid, "User Name:", edit(outer, IDC_USERNAME));
    addRow(outer, outerGrid, "Password:", edit(outer, IDC_PASSWORD, wxTE_PASSWORD));
    addRow(outer, outerGrid, "Password (retype):", edit(outer, IDC_PASSWORD2, wxTE_PASSWORD));
    addRow(outer, outerGrid, "Regnow ID:", edit(outer, IDC_REGNOWID));
    addRow(outer, outerGrid, "ShareIt ID:", edit(outer, IDC_SHAREITID));

    outerBox->Add(innerBox, 0, wxEXPAND | wxALL, 4);
    outerBox->Add(outerGrid, 0, wxEXPAND | wxALL, 8);

    // Each edit takes no more than its field of the description holds, so that OK stores what it shows.
    const CPadData& fields = g_padData;
    const struct {
        int id;
        size_t width;
    } widths[] = {
        {IDC_PADURL, sizeof fields.m_szurl},       {IDC_TITLE, sizeof fields.m_title},
        {IDC_EMAIL, sizeof fields.m_email},        {IDC_WEBSITE, sizeof fields.m_website},
        {IDC_COMPANY, sizeof fields.m_company},    {IDC_KEYWORD, sizeof fields.m_keyword},
        {IDC_CATEGORY, sizeof fields.m_Program_Category_Class}, {IDC_DOWNLOAD, sizeof fields.m_download},
        {IDC_DESCRIPTION, sizeof fields.m_description}, {IDC_USERNAME, sizeof fields.m_username},
        {IDC_PASSWORD, sizeof fields.m_password},  {IDC_PASSWORD2, sizeof fields.m_password},
        {IDC_REGNOWID, sizeof fields.m_regnowid},  {IDC_SHAREITID, sizeof fields.m_shareitid},
    };
    for (const auto& w : widths)
        LimitToFieldWidth(Edit(w.id), w.width);

    // The default button: Enter in a one-line edit presses it, and Esc presses Cancel.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(outerBox, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
}

// The cast holds only for ids of text edits. The Get button and the add-on choice are reached
// through m_get and m_addon instead.
wxTextCtrl* CDLGPAD::Edit(int id) const
{
    return static_cast<wxTextCtrl*>(FindWindow(id));
}

void CDLGPAD::ReadControls()
{
    auto text = [this](int id) { return Edit(id)->GetValue().utf8_string(); };
    m_szurl = text(IDC_PADURL);
    m_title = text(IDC_TITLE);
    m_email = text(IDC_EMAIL);
    m_website = text(IDC_WEBSITE);
    m_company = text(IDC_COMPANY);
    m_keyword = text(IDC_KEYWORD);
    m_category = text(IDC_CATEGORY);
    m_download = text(IDC_DOWNLOAD);
    m_description = text(IDC_DESCRIPTION);
    // With no selection the add-on is stored empty, not as any item's text.
    m_categoryAddon = m_addon->GetSelection() == wxNOT_FOUND ? std::string() : m_addon->GetStringSelection().utf8_string();
    m_username = text(IDC_USERNAME);
    m_password = text(IDC_PASSWORD);
    m_password2 = text(IDC_PASSWORD2);
    m_regnowid = text(IDC_REGNOWID);
    m_shareitid = text(IDC_SHAREITID);
}

void CDLGPAD::ShowFields()
{
    // ChangeValue sets the text without sending a text-changed event.
    auto show = [this](int id, const std::string& s) { Edit(id)->ChangeValue(Wx(s)); };
    show(IDC_PADURL, m_szurl);
    show(IDC_TITLE, m_title);
    show(IDC_EMAIL, m_email);
    show(IDC_WEBSITE, m_website);
    show(IDC_COMPANY, m_company);
    show(IDC_KEYWORD, m_keyword);
    show(IDC_CATEGORY, m_category);
    show(IDC_DOWNLOAD, m_download);
    show(IDC_DESCRIPTION, m_description);
    show(IDC_USERNAME, m_username);
    show(IDC_PASSWORD, m_password);
    show(IDC_PASSWORD2, m_password2);
    show(IDC_REGNOWID, m_regnowid);
    show(IDC_SHAREITID, m_shareitid);
    // Only the item whose text equals the stored add-on exactly is selected.
    m_addon->SetSelection(m_categoryAddon.empty() ? wxNOT_FOUND : m_addon->FindString(Wx(m_categoryAddon), true));
}

void CDLGPAD::OnBnClickedOk(wxCommandEvent&)
{
    // What a fetch still running would bring is not wanted any more.
    StopFetch();
    // The controls are read only after the fetch is stopped, so no late result can change an edit
    // between reading and storing.
    ReadControls();
    if (m_password != m_password2) {
        ShowMessage("The password  is different,Please input the password again!");
        return;
    }
    // Only these four fields are enforced. They are checked in order, and only the first empty one
    // is reported.
    const std::pair<const std::string*, const char*> required[] = {
        {&m_szurl, "Please input the PAD file!"},
        {&m_title, "Please input the software name!"},
        {&m_email, "Please input the email address!"},
        {&m_website, "Please input the website address!"},
    };
    for (const auto& [field, message] : required) {
        if (field->empty()) {
            ShowMessage(message);
            return;
        }
    }

    CPadData& d = g_padData;
    // First what "Get" read, then the shown fields, which the user may have changed since.
    ApplyPadDocument(m_imported, d);
    CopyField(d.m_szurl, m_szurl);
    CopyField(d.m_title, m_title);
    CopyField(d.m_email, m_email);
    CopyField(d.m_regnowid, m_regnowid);
    CopyField(d.m_shareitid, m_shareitid);
    CopyField(d.m_company, m_company);
    CopyField(d.m_website, m_website);
    CopyField(d.m_keyword, m_keyword);
    CopyField(d.m_Program_Category_Class, m_category);
    CopyField(d.m_category_addon1, m_categoryAddon);
    CopyField(d.m_download, m_download);
    CopyField(d.m_description, m_description);
    CopyField(d.m_username, m_username);
    CopyField(d.m_password, m_password);
    // The keyword lists are rebuilt from the keyword text that was just stored.
    BuildPadKeywordLists(d);
    // This calls the class's own EndModal, which stops a fetch again; by this point that does
    // nothing.
    EndModal(wxID_OK);
}

void CDLGPAD::OnBnClickedGet(wxCommandEvent&)
{
    // While fetching, the button stops the fetch.
    if (m_fetch) {
        StopFetch();
        return;
    }
    const std::string url = Edit(IDC_PADURL)->GetValue().utf8_string();
    m_get->SetLabel("Stop");
    // The number goes up on every start. A result carrying an older number belongs to a fetch that
    // was stopped before it.
    const unsigned number = ++m_fetchNumber;
    // The callback captures the URL, so messages name the address that was fetched even if the
    // edit has changed since.
    m_fetch = std::make_unique<CPadFetchJob>(url, m_limits, [this, url, number](PadFetchResult result) {
        // On the worker thread: hand the result to the dialog's own thread.
        CallAfter([this, url, number, result = std::move(result)] { OnFetchDone(result, url, number); });
    });
}

void CDLGPAD::OnFetchDone(const PadFetchResult& result, const std::string& url, unsigned number)
{
    // A fetch stopped after it had queued its result has no say any more.
    if (!m_fetch || number != m_fetchNumber)
        return;
    // Resetting here ends the finished job and marks the dialog as no longer fetching.
    m_fetch.reset();
    m_get->SetLabel("Get");

    switch (result.status) {
    case PadFetchResult::Cancelled:
        // A cancelled fetch was stopped by the user, so no message is shown.
        return;
    case PadFetchResult::NotReached:
        ShowMessage(Format("Connect to %s error!", url));
        return;
    // The server was reached: what went wrong is said, not taken for a failed connection.
    case PadFetchResult::TimedOut:
        ShowMessage(Format("Get %s error: the transfer timed out!", url));
        return;
    case PadFetchResult::HttpError:
        ShowMessage(Format("Get %s error: the server answered with HTTP status ", url) +
                    std::to_string(result.httpStatus) + "!");
        return;
    case PadFetchResult::TooLarge:
        ShowMessage(Format("Get %s error: the answer is too large to be a PAD file!", url));
        return;
    case PadFetchResult::NotXml:
        ShowMessage(Format("%s is not a PAD file!", url));
        return;
    case PadFetchResult::Read:
        break;
    }
    // A document in which no PAD element was found is reported just like a non-XML answer, and
    // nothing is imported.
    if (!result.document.AnyFound()) {
        ShowMessage(Format("%s is not a PAD file!", url));
        return;
    }
    // Only elements this fetch found overwrite m_imported. Elements that only an earlier fetch
    // read are kept.
    for (size_t i = 0; i < kPadElementCount; ++i)
        if (result.document.values[i].state != PadValue::Absent)
            m_imported.values[i] = result.document.values[i];
    m_imported.parsed = true;
    // Each shown field shows what OK would store: the text cut to its field.
    for (const ShownImport& shown : kShownImports) {
        const PadValue& value = result.document[shown.element];
        // An element the file lacks leaves its edit as it was. Example: with width 81, at most 80
        // bytes are shown, and a multi-byte character is never split.
        if (value.state != PadValue::Absent)
            Edit(shown.id)->ChangeValue(Wx(value.text.substr(0, Utf8CutLength(value.text, shown.width - 1))));
    }
}

void CDLGPAD::StopFetch()
{
    // Nothing happens when no fetch is running, so the label stays as it is.
    if (!m_fetch)
        return;
    m_fetch.reset();  // cancels and waits for the worker
    m_get->SetLabel("Get");
}

void CDLGPAD::EndModal(int retCode)
{
    // Stopping here covers any close that ends the modal loop through EndModal, not only OK.
    StopFetch();
    wxDialog::EndModal(retCode);
}
