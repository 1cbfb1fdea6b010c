#include "quillmark/core/FormFiller.h"

#include "core/TextUtil.h"

namespace {

struct Rename {
    const char* from;
    const char* to;
};

// Built-in name corrections for sites whose forms use names the rules do not understand.
// Used only for sites without a field map of their own.
struct SiteCorrections {
    const char* site;
    bool siteContains;  // "Google" covers every national Google site
    bool noCase;        // the whole name is compared without regard to case
    Rename renames[6];  // applied in order, each to the name the ones before left
};

const SiteCorrections kSiteCorrections[] = {
    {"Jubii", false, false,
     {{"V0", "NAME"}, {"V1", "TITLE"}, {"V2", "TELPHONE"}, {"V3", "URL"}, {"V4", "KEYWORD"}, {"V5", "DESCRIPT"}}},
    {"Google", true, false, {{"Q", "URL"}}},
    {"Bellnet", false, false, {{"BESCHR", "DQ"}, {"STADT", "COUNTRY"}, {"KOMMENT", "DESCRIPT"}, {"TEL", "TELPHONE"}}},
    {"Clickey", false, false, {{"DOMAIN", "URL"}}},
    {"Fybersearch", false, false, {{"WEBSITE", "URL"}}},
    {"Jdgo", false, false, {{"LINK", "URL"}}},
    {"About-australia", false, true,
     {{"txtNumber", "TELPHONE"}, {"txt" "WebAddress", "URL"}, {"txtMsg", "DESCRIPT"}}},
    {"Bestnetcraft", false, true, {{"MSG", "DESCRIPT"}, {"key", "KEYWORD"}}},
    {"Onekey", false, false, {{"Q", "URL"}}},
    {"SearchCH", false, false, {{"EXPLANATION", "DESCRIPT"}}},
    {"Suchnase", false, false, {{"TELEFON", "TELPHONE"}}},
    {"Truesearch", false, false,
     {{"FROM", "NAME"}, {"PHONE", "TELPHONE"}, {"INFO", "DESCRIPT"}, {"SITENAME", "TITLE"}}},
    {"2-surf", false, false, {{"BUSINESS", "DESCRIPT"}, {"WWW", "URL"}}},
};

// The only fields "At-la" wants filled; every other one is renamed so that no rule matches it.
const char* const kAtlaFields[] = {"aURL1", "aDesc1", "iname", "iemail", "submit"};

}  // namespace

void CFormFiller::NormalizeFieldName(std::string& name, const std::string& type) const
{
    if (ApplyFieldMap(name) || !m_pSite)
        return;

    const std::string site = FieldText(m_pSite->szname);
    for (const SiteCorrections& row : kSiteCorrections) {
        const bool siteMatches = row.siteContains ? site.find(row.site) != std::string::npos : site == row.site;
        if (!siteMatches)
            continue;
        for (const Rename& rename : row.renames) {
            if (!rename.from)
                break;
            if (row.noCase ? EqualsNoCase(name, rename.from) : name == rename.from)
                name = rename.to;
        }
    }

    if (site == "InternetCruiser" && type == "IMAGE")
        name = "ADD";  // the site's trigger presses the image input by this name

    if (site == "At-la") {
        bool wanted = false;
        for (const char* field : kAtlaFields)
            wanted = wanted || EqualsNoCase(name, field);
        if (!wanted)
            name = "NOUSE";
    }
}

void CFormFiller::FillInput(IFormElement& element, const InputReading& reading, int& step) const
{
    const std::string& n = reading.name;
    auto has = [&n](const char* word) { return n.find(word) != std::string::npos; };
    auto is = [&n](const char* word) { return n == word; };
    const std::string fullName = FieldText(m_data.m_firstname) + " " + FieldText(m_data.m_lastname);
    // "LNAME" is the last-name abbreviation, but it also sits inside "FULLNAME", which wants the whole name.
    std::string lnameTest = n;
    for (size_t at = lnameTest.find("FULLNAME"); at != std::string::npos; at = lnameTest.find("FULLNAME", at))
        lnameTest[at + 3] = '_';
    const bool hasLname = lnameTest.find("LNAME") != std::string::npos;

    // The rules look at the name only, whatever the input's type; every match writes, so the last one decides.
    if (is("DQ"))
        element.SetValue(FieldText(m_data.m_shortdescript));
    if (has("URL") || reading.value.find("HTTP://") != std::string::npos) {
        element.SetValue(FieldText(m_data.m_szurl));
        step = STEP_ARMED;
    }
    if (has("MAIL"))
        element.SetValue(FieldText(m_data.m_email));
    if (has("COUNTRY"))
        element.SetValue(FieldText(m_data.m_country));
    if (has("TITLE") || has("TITOLO") || has("TITEL") || has("SIDENAVN"))
        element.SetValue(FieldText(m_data.m_title));
    if (has("PAGENAME"))
        element.SetValue(FieldText(m_data.m_title));
    if (has("KEYWORD") || has("KEY"))
        element.SetValue(FieldText(m_data.m_keyword));
    if (has("DESCRIPT") || has("DESC") || has("DESCRIPTION"))
        element.SetValue(FieldText(m_data.m_longdescript));
    if (has("COMPANY"))
        element.SetValue(FieldText(m_data.m_title));
    if (has("NOTE"))
        element.SetValue(FieldText(m_data.m_longdescript));
    if (has("FIRST") || has("FNAME"))
        element.SetValue(FieldText(m_data.m_firstname));
    if (has("LAST") || hasLname)
        element.SetValue(FieldText(m_data.m_lastname));
    if (has("NAME") && !has("LAST") && !has("FIRST") && !hasLname && !has("FNAME") && !has("PAGENAME"))
        element.SetValue(fullName);
    if (has("USER"))
        element.SetValue(FieldText(m_data.m_user));
    if (has("LOGINID"))
        element.SetValue(FieldText(m_data.m_user));
    if (has("LOGIN"))
        element.SetValue(FieldText(m_data.m_user));
    if (has("PASS"))
        element.SetValue(FieldText(m_data.m_password));
    if (is("PWD"))
        element.SetValue(FieldText(m_data.m_password));
    if (has("PERSON"))
        element.SetValue(fullName);
    if (is("COUNTRY"))
        element.SetValue(FieldText(m_data.m_country));
    if (has("WEBMASTER"))
        element.SetValue(fullName);
    if (is("TEL") || is("TELPHONE") || is("PHONE"))
        element.SetValue(FieldText(m_data.m_telephone));
    if (has("PHONE"))
        element.SetValue(FieldText(m_data.m_telephone));
    if (has("CITY"))
        element.SetValue(FieldText(m_data.m_city));
    if (has("ADDRESS"))
        element.SetValue(FieldText(m_data.m_address));
    if (has("POST") || has("ZIP"))
        element.SetValue(FieldText(m_data.m_zip));
    if (has("DOMAINSERVER")) {
        element.SetValue(FieldText(m_data.m_szHost));
        step = STEP_ARMED;
    }
}

void CFormFiller::FillTextArea(IFormElement& element, const std::string& name, int& step) const
{
    auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
    if (has("KEYWORD"))
        element.SetValue(FieldText(m_data.m_keyword));
    if (has("DESCRIPT") || has("DESC") || has("DESCRIPTION") || has("COMMENT"))
        element.SetValue(FieldText(m_data.m_longdescript));
    if (has("DESCRIZIONE") || has("CONTENT"))
        element.SetValue(FieldText(m_data.m_longdescript));
    if (has("NOTE"))
        element.SetValue(FieldText(m_data.m_longdescript));
    if (has("URL")) {
        element.SetValue(FieldText(m_data.m_szurl));
        step = STEP_ARMED;  // a URL field on an answer page arms the triggers again
    }
    if (has("DQ"))
        element.SetValue(FieldText(m_data.m_shortdescript));
}

bool CFormFiller::FillOwnList(IFormElement& element, const std::string& name) const
{
    // A country list takes the first option holding the website's country ("USA" stands for "United
    // States"); when none does, nothing is selected.
    if (name.find("COUNTRY") == std::string::npos)
        return false;
    const std::string country = FieldText(m_data.m_country);
    const int count = element.GetOptionCount();
    for (int i = 0; i < count; ++i) {
        const std::string text = element.GetOptionText(i);
        if (text.find(country) != std::string::npos ||
            (country == "United States" && text.find("USA") != std::string::npos)) {
            element.SelectOption(i);
            break;
        }
    }
    return true;
}
