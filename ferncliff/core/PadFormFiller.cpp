#include "ferncliff/core/PadFormFiller.h"

#include "core/TextUtil.h"

namespace {

// Names some sites' forms use that the rules would not understand; only for sites without a field map.
// A null site applies to every site. Applied in order, each to the name the ones before left.
struct Correction {
    const char* site;
    const char* from;
    const char* to;
};

const Correction kCorrections[] = {
    {"downloadfreetrial", "SUBJECT", "PAD"},
    {"bluesofts", "LINKBACKURL", "BACK"},  // a link-back address: no rule fills it
    {"4soft", "RNPID", "REGNOW"},
    {"by32", "SHATEIT", "SHAREIT"},
    {nullptr, "PNAME", "PAD"},
    {nullptr, "VISITOR_NAME", "PAD"},
    {"trialfiles", "FILE", "PAD"},
    {"qarchive", "USERNAME", "EMAIL"},
    {"recentsoft", "EDTURL2", "PAD"},
    {"resourcedb", "SO", "PAD"},
    {"npsoft", "TEXTFIELD3", "PAD"},
};

}  // namespace

bool IsTextLikeInputType(const std::string& type)
{
    // Hidden inputs carry the page's own state (__VIEWSTATE and the like), buttons their captions, and
    // check boxes, radio buttons and file inputs values the page chose: writing into them breaks forms.
    for (const char* t : {"", "TEXT", "SEARCH", "EMAIL", "URL", "TEL", "NUMBER", "PASSWORD"}) {
        if (type == t)
            return true;
    }
    return false;
}

void CPadFormFiller::NormalizeFieldName(std::string& name, const std::string&) const
{
    // The PAD file's address goes into a field named URL on every site, before any map is asked.
    if (name == "URL")
        name = "PAD";
    if (ApplyFieldMap(name) || !m_pSite)
        return;
    const std::string site = FieldText(m_pSite->szname);
    for (const Correction& c : kCorrections) {
        if ((!c.site || site == c.site) && name == c.from)
            name = c.to;
    }
}

void CPadFormFiller::FillInput(IFormElement& element, const InputReading& reading, int& step) const
{
    if (!IsTextLikeInputType(reading.type))
        return;

    const std::string& n = reading.name;
    auto has = [&n](const char* word) { return n.find(word) != std::string::npos; };
    auto is = [&n](const char* word) { return n == word; };
    auto write = [&element](const auto& field) { element.SetValue(FieldText(field)); };
    const CPadData& d = m_data;

    // Every matching rule writes, so the last one decides.
    if (has("PAD") || has("XML")) {
        write(d.m_szurl);
        step = STEP_ARMED;
    }
    if (has("WEBSITE"))
        write(d.m_website);
    if (has("DESCRIPTION"))
        write(d.m_description);
    if (has("HOMEPAGE"))
        write(d.m_website);
    if (has("VERSION"))
        write(d.m_version);
    if (has("COMPANY"))
        write(d.m_company);
    if (has("EMAIL"))
        write(d.m_email);
    if (has("MAIL"))
        write(d.m_email);
    if (has("KEYWORD"))
        write(d.m_keyword);
    if (has("SHOT"))
        write(d.m_screeshot);
    if (has("FIRST") && has("NAME"))
        write(d.m_firstname);
    if (has("LAST") && has("NAME"))
        write(d.m_lastname);
    if (has("CONTACTNAME"))
        element.SetValue(FieldText(d.m_firstname) + " " + FieldText(d.m_lastname));
    if (has("ORDER"))
        write(d.m_order);
    if (has("SECONDARY"))
        write(d.m_download2);
    if (has("SIZE"))
        write(d.m_size_k);
    if (has("REGNOW"))
        write(d.m_regnowid);
    if (has("SHAREIT"))
        write(d.m_shareitid);
    if (has("USER"))
        write(d.m_username);
    if (has("LOGINID"))
        write(d.m_username);
    // The account password goes only where the page hides what is typed.
    if (has("PASS") && reading.type == "PASSWORD")
        write(d.m_password);
    if (has("TITLE"))
        write(d.m_title);
    if (has("DOWNLOAD"))
        write(d.m_download);
    if (has("PUBLISHER"))
        write(d.m_company);
    if (has("PRODUCTPAGE"))
        write(d.m_product);
    if (has("PRODUCT") && !has("PRODUCTPAGE"))
        write(d.m_title);
    if (has("PRICE"))
        write(d.m_price);
    if (has("ICON"))
        write(d.m_icon);
    if (has("COUNTRY"))
        write(d.m_country);
    if (has("CITY"))
        write(d.m_city);
    if (has("STATE"))
        write(d.m_state);
    if (has("PHONE") || has("TEL"))
        write(d.m_salephone);
    if (is("OS"))
        write(d.m_os);
    if (is("CATEGORY"))
        write(d.m_Program_Category_Class);
    if (is("ADDRESS"))
        write(d.m_address);
}

void CPadFormFiller::FillTextArea(IFormElement& element, const std::string& name, int& step) const
{
    auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
    // A PAD field on an answer page arms the triggers again.
    if (has("ADD_PAD")) {
        element.SetValue(FieldText(m_data.m_szurl));
        step = STEP_ARMED;
    }
    if (has("PAD")) {
        element.SetValue(FieldText(m_data.m_szurl));
        step = STEP_ARMED;
    }
    if (has("DESCRIPTION"))
        element.SetValue(FieldText(m_data.m_description));
}
