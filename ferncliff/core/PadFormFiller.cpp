#include "ferncliff/core/PadFormFiller.h"

#include "ferncliff/core/PadData.h"
#include "core/KeywordLists.h"
#include "core/TextUtil.h"

#include <cstring>
#include <string_view>

namespace {

bool IsFieldMapSeparator(char c)
{
    return c == ';' || c == '\t' || c == '\n';
}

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

CPadFormFiller::CPadFormFiller(const CPadData& data) : m_data(data) {}

void CPadFormFiller::LoadFieldMap()
{
    m_arrFieldMap.clear();
    if (!m_pSite)
        return;
    const std::string_view map(m_pSite->szfieldmap, strnlen(m_pSite->szfieldmap, sizeof m_pSite->szfieldmap - 1));
    size_t pos = 0;
    while (pos < map.size()) {
        while (pos < map.size() && IsFieldMapSeparator(map[pos]))
            ++pos;
        size_t end = pos;
        while (end < map.size() && !IsFieldMapSeparator(map[end]))
            ++end;
        const std::string_view token = map.substr(pos, end - pos);
        if (Utf8CharCount(token) > 1)
            m_arrFieldMap.emplace_back(token);
        pos = end;
    }
}

void CPadFormFiller::NormalizeFieldName(std::string& name, const std::string&) const
{
    // The PAD file's address goes into a field named URL on every site, before any map is asked.
    if (name == "URL")
        name = "PAD";
    // A site with a field map of its own gets only that map, even for names it does not mention.
    if (!m_arrFieldMap.empty()) {
        LookupFieldMap(m_arrFieldMap, name);
        return;
    }
    if (!m_pSite)
        return;
    const std::string site = FieldText(m_pSite->szname);
    for (const Correction& c : kCorrections) {
        if ((!c.site || site == c.site) && name == c.from)
            name = c.to;
    }
}

InputReading CPadFormFiller::FillInputElement(IFormElement& element, int& step) const
{
    InputReading reading;
    if (!m_pSite)
        return reading;

    reading.name = UpperAscii(element.GetName());
    reading.type = UpperAscii(element.GetType());
    reading.value = UpperAscii(element.GetValue());
    reading.src = element.GetSrc();
    NormalizeFieldName(reading.name, reading.type);
    // Once a submission control has been pressed the answer page is only read, never filled.
    if (step > STEP_ARMED)
        return reading;
    reading.rulesRan = true;
    if (!IsTextLikeInputType(reading.type))
        return reading;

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
    return reading;
}

void CPadFormFiller::FillTextAreaElement(IFormElement& element, int& step) const
{
    // A finished site is never filled again, and nothing takes it back from its end.
    if (!m_pSite || step == STEP_DONE)
        return;
    std::string name = UpperAscii(element.GetName());
    NormalizeFieldName(name, std::string());

    auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
    // Text areas are filled at every step before the end, answer pages included: a PAD field there
    // arms the triggers again.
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

void CPadFormFiller::FillSelectElement(IFormElement& element) const
{
    if (!m_pSite)
        return;
    std::string name = UpperAscii(element.GetName());
    NormalizeFieldName(name, UpperAscii(element.GetType()));

    // Category words weigh double; the first of equal scores stays, and a list nothing scores in ends on
    // its last option.
    const int count = element.GetOptionCount();
    int best = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = element.GetOptionText(i);
        const int score = 2 * CountKeywordsInText(m_data.m_arrCategoryWords, text) +
                          CountKeywordsInText(m_data.m_arrKeywords, text);
        if (score > best) {
            element.SelectOption(i);
            best = score;
        }
        if (i == count - 1 && best == 0)
            element.SelectOption(i);
    }
}
