/*
 * Tests the rules that fill a submission form from a CPadData record: how a site's field map is
 * split, how a field name is normalised, which value an input, text area or list receives, how the
 * step counter moves, which presses a site's method triggers, and how an answer page is
 * classified. FakeElement stands in for a page element and records every SetValue and SelectOption
 * call, so each test checks the writes rather than a page. The PadRulesTest fixture gives every
 * data item a distinct value and points the filler at a site, calling SetSite before LoadFieldMap
 * each time. The step passed by reference starts at a chosen value and is checked afterwards.
 */
#include "core/AnswerCodes.h"
#include "core/TextUtil.h"
#include "ferncliff/core/PadAnswerClassifier.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadFormFiller.h"
#include "ferncliff/core/PadTriggers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An element over plain values that records what the rules did to it.
class FakeElement : public IFormElement {
public:
    FakeElement(std::string name, std::string type = "text", std::string value = "", std::string src = "")
        : m_name(std::move(name)), m_type(std::move(type)), m_value(std::move(value)), m_src(std::move(src))
    {
    }

    std::string GetName() const override { return m_name; }
    std::string GetType() const override { return m_type; }
    std::string GetValue() const override { return m_value; }
    std::string GetSrc() const override { return m_src; }
    // Keeps the new value and appends it to writes, so a test sees both the last value and how
    // many times the rules wrote.
    void SetValue(const std::string& value) override
    {
        m_value = value;
        writes.push_back(value);
    }

    int GetOptionCount() const override { return static_cast<int>(options.size()); }
    // The option list is whatever a test places in options; at throws on an index outside it
    // instead of reading past the end.
    std::string GetOptionText(int index) const override { return options.at(static_cast<size_t>(index)); }
    // Only records the chosen index; the element's value and options stay as they were, so
    // selections lists every choice in call order.
    void SelectOption(int index) override { selections.push_back(index); }

    std::vector<std::string> options;
    std::vector<std::string> writes;
    std::vector<int> selections;

private:
    std::string m_name;
    std::string m_type;
    std::string m_value;
    std::string m_src;
};

// Walks g_builtinPadSites up to the row whose name is empty, comparing names exactly; a missing
// name records a failure and returns the first row, so the test goes on with a valid reference.
const PADSITE& BuiltinSite(const char* name)
{
    for (const PADSITE* row = g_builtinPadSites; row->szname[0] != '\0'; ++row) {
        if (std::strcmp(row->szname, name) == 0)
            return *row;
    }
    ADD_FAILURE() << "no site " << name;
    return g_builtinPadSites[0];
}

class PadRulesTest : public ::testing::Test {
protected:
    // data is declared before filler, so it is built first and is ready when the filler is
    // constructed over it.
    PadRulesTest() : filler(data)
    {
        // Every item its own text, so that a test sees which one a field got.
        CopyField(data.m_szurl, "http://example.com/pad.xml");
        CopyField(data.m_website, "http://example.com/");
        CopyField(data.m_description, "Backs up files");
        CopyField(data.m_version, "2.1");
        CopyField(data.m_company, "Example Ltd");
        CopyField(data.m_email, "ann@example.com");
        CopyField(data.m_keyword, "backup, sync");
        CopyField(data.m_screeshot, "http://example.com/shot.png");
        CopyField(data.m_firstname, "Ann");
        CopyField(data.m_lastname, "Lee");
        CopyField(data.m_order, "http://example.com/buy");
        CopyField(data.m_download2, "http://mirror.example.com/setup.exe");
        CopyField(data.m_size_k, "1024");
        CopyField(data.m_regnowid, "RN-1");
        CopyField(data.m_shareitid, "SI-2");
        CopyField(data.m_username, "annlee");
        CopyField(data.m_password, "s3cret");
        CopyField(data.m_title, "Caf\xC3\xA9 Backup");  // written as stored, never upper-cased
        CopyField(data.m_download, "http://example.com/setup.exe");
        CopyField(data.m_product, "http://example.com/product");
        CopyField(data.m_price, "19.95");
        CopyField(data.m_icon, "http://example.com/icon.png");
        CopyField(data.m_country, "Germany");
        CopyField(data.m_city, "Bonn");
        CopyField(data.m_state, "NRW");
        CopyField(data.m_salephone, "555-0100");
        CopyField(data.m_os, "Linux");
        CopyField(data.m_Program_Category_Class, "Utilities::Backup");
        CopyField(data.m_address, "1 Main Street");
        // Each test starts from plainsite: no field map, PADSITE_AUTO and no second-step text, so
        // only the general rules apply.
        UseSite("plainsite");
    }

    void UseSite(const char* name, const char* fieldMap = "", int method = PADSITE_AUTO, const char* step2 = "")
    {
        // Resetting the whole row first keeps fields of an earlier site, such as its answer words,
        // from carrying over; the map is reloaded after SetSite so that it follows the new site.
        site = PADSITE{};
        CopyField(site.szname, name);
        CopyField(site.szfieldmap, fieldMap);
        CopyField(site.szstep2, step2);
        site.nmethod = method;
        filler.SetSite(&site);
        filler.LoadFieldMap();
    }

    void UseBuiltinSite(const char* name)
    {
        // Works on a copy of the built-in row, so no test changes g_builtinPadSites.
        site = BuiltinSite(name);
        filler.SetSite(&site);
        filler.LoadFieldMap();
    }

    std::string Normalized(const char* name, const char* type = "TEXT")
    {
        // Names reach NormalizeFieldName upper-cased, as FillInputElement's readings are, and
        // every case here passes the type TEXT.
        std::string n = UpperAscii(name);
        filler.NormalizeFieldName(n, type);
        return n;
    }

    CPadData data;
    CPadFormFiller filler;
    PADSITE site{};
};

}  // namespace

TEST_F(PadRulesTest, FieldMapTokens)
{
    UseBuiltinSite("softwarewin");
    // The softwarewin tokens keep their case and their leading &, and a token without & stays as
    // written.
    EXPECT_EQ(filler.FieldMap(),
              (std::vector<std::string>{"&content", "DESCRIPTION", "&postername", "USER", "author", "TITLE"}));
    UseSite("x", "&a;B;\t&cc\n;D;;");  // one-character tokens are dropped
    // Tab and newline around a token are trimmed, and the empty token between the last two
    // semicolons yields nothing.
    EXPECT_EQ(filler.FieldMap(), (std::vector<std::string>{"&a", "&cc"}));
    UseSite("x");
    // A site with an empty map gives no tokens at all.
    EXPECT_TRUE(filler.FieldMap().empty());
}

TEST_F(PadRulesTest, NameNormalisation)
{
    struct Case {
        const char* site;
        const char* fieldMap;  // nullptr: the built-in row's map
        const char* name;
        const char* expected;
    };
    // From the cases: the URL-to-PAD step runs before the map and takes only the whole name, so
    // MYURL stays; a map entry rewrites a name without regard to case, even one holding non-ASCII
    // bytes; per-site corrections need the exact site name, so QArchive misses what qarchive gets,
    // and exact names such as VISITOR_NAME or TEXTFIELD3, not longer or shorter ones.
    const Case cases[] = {
        // URL becomes PAD first, on every site; a map key "&URL" therefore never matches.
        {"plainsite", "", "url", "PAD"},
        {"askfiles", nullptr, "URL", "PAD"},
        {"padbuilder", nullptr, "URL", "PAD"},
        {"plainsite", "&URL;DOWNLOAD;", "URL", "PAD"},
        {"plainsite", "", "MYURL", "MYURL"},
        // A field map alone decides: matched without regard to case, others left as they are.
        {"padbuilder", nullptr, "name", "COMPANY"},
        {"softxd", nullptr, "in_pw", "PASSWORD"},
        {"bluechillies", nullptr, "BlueChillies ID", "USER"},
        {"abcdatos", nullptr, "VERSI\xC3\xB3N", "VERSION"},
        {"softxd", nullptr, "PNAME", "PNAME"},
        {"softwarewin", nullptr, "AUTHOR", "AUTHOR"},  // "author" lacks its "&"
        {"plainsite", "&a;B;&key", "KEY", "KEY"},     // a key without an item
        // The per-site corrections, the site compared exactly and with its case.
        {"downloadfreetrial", "", "SUBJECT", "PAD"},
        {"plainsite", "", "SUBJECT", "SUBJECT"},
        {"bluesofts", "", "LINKBACKURL", "BACK"},
        {"4soft", "", "RNPID", "REGNOW"},
        {"by32", "", "SHATEIT", "SHAREIT"},
        {"plainsite", "", "PNAME", "PAD"},
        {"plainsite", "", "VISITOR_NAME", "PAD"},
        {"plainsite", "", "VISITOR_NAME2", "VISITOR_NAME2"},
        {"trialfiles", "", "FILE", "PAD"},
        {"qarchive", "", "USERNAME", "EMAIL"},
        {"QArchive", "", "USERNAME", "USERNAME"},
        {"recentsoft", "", "EDTURL2", "PAD"},
        {"resourcedb", "", "SO", "PAD"},
        {"npsoft", "", "TEXTFIELD3", "PAD"},
        {"npsoft", "", "TEXTFIELD", "TEXTFIELD"},
    };
    // A nullptr map loads the built-in row, so its own map and corrections apply; a string builds
    // a bare site holding only that map.
    for (const Case& c : cases) {
        if (c.fieldMap)
            UseSite(c.site, c.fieldMap);
        else
            UseBuiltinSite(c.site);
        EXPECT_EQ(Normalized(c.name), c.expected) << c.site << " " << c.name;
    }
}

// Rules match when the name holds their word, and the value of the last match is what stays; only
// a PAD address rule moves the step from STEP_POSTED to STEP_ARMED.
TEST_F(PadRulesTest, InputRulesLastMatchDecides)
{
    struct Case {
        const char* name;
        const char* expected;  // nullptr: nothing written
        bool arms;
    };
    // From the cases: DOWNLOADPAD arms through the PAD rule yet ends with the download address;
    // CONTACTNAME joins first and last name with a space while FIRST alone gets nothing;
    // SECONDARYDOWNLOAD ends on the primary download because the download rule comes later; HOTEL
    // and ESTATE match only because they hold TEL and STATE.
    const Case cases[] = {
        {"URL", "http://example.com/pad.xml", true},
        {"PADURL", "http://example.com/pad.xml", true},
        {"xmlfile", "http://example.com/pad.xml", true},
        {"DOWNLOADPAD", "http://example.com/setup.exe", true},  // the download rule comes later
        {"WEBSITE", "http://example.com/", false},
        {"HOMEPAGE", "http://example.com/", false},
        {"DESCRIPTION", "Backs up files", false},
        {"VERSION", "2.1", false},
        {"COMPANY", "Example Ltd", false},
        {"EMAILADDRESS", "ann@example.com", false},  // ADDRESS needs the whole name
        {"YOURMAIL", "ann@example.com", false},
        {"KEYWORDS", "backup, sync", false},
        {"SCREENSHOT", "http://example.com/shot.png", false},
        {"FIRSTNAME", "Ann", false},
        {"LASTNAME", "Lee", false},
        {"FIRST", nullptr, false},
        {"CONTACTNAME", "Ann Lee", false},
        {"ORDERPAGE", "http://example.com/buy", false},
        {"SECONDARY", "http://mirror.example.com/setup.exe", false},
        {"SECONDARYDOWNLOAD", "http://example.com/setup.exe", false},
        {"FILESIZE", "1024", false},
        {"REGNOW", "RN-1", false},
        {"SHAREIT", "SI-2", false},
        {"USERNAME", "annlee", false},
        {"LOGINID", "annlee", false},
        {"TITLE", "Caf\xC3\xA9 Backup", false},
        {"PUBLISHER", "Example Ltd", false},
        {"PRODUCTPAGE", "http://example.com/product", false},
        {"PRODUCTNAME", "Caf\xC3\xA9 Backup", false},
        {"PRICE", "19.95", false},
        {"ICONURL", "http://example.com/icon.png", false},
        {"COUNTRY", "Germany", false},
        {"CITY", "Bonn", false},
        {"ESTATE", "NRW", false},
        {"TELEPHONE", "555-0100", false},
        {"HOTEL", "555-0100", false},
        {"OS", "Linux", false},
        {"OSLIST", nullptr, false},
        {"CATEGORY", "Utilities::Backup", false},
        {"SUBCATEGORY", nullptr, false},
        {"ADDRESS", "1 Main Street", false},
        {"COMMENTS", nullptr, false},
    };
    for (const Case& c : cases) {
        FakeElement element(c.name);
        int step = STEP_POSTED;
        const InputReading reading = filler.FillInputElement(element, step);
        // rulesRan is true for every name, matched or not, because a site is set and the step is
        // STEP_POSTED.
        EXPECT_TRUE(reading.rulesRan) << c.name;
        if (c.expected) {
            ASSERT_FALSE(element.writes.empty()) << c.name;
            EXPECT_EQ(element.writes.back(), c.expected) << c.name;
        } else {
            EXPECT_TRUE(element.writes.empty()) << c.name;
        }
        // Only the PAD address rules arm; every other match leaves the step as it was.
        EXPECT_EQ(step, c.arms ? STEP_ARMED : STEP_POSTED) << c.name;
    }
}

// Built-in rows add their own names through the field map: qarchive's USERNAME gets the e-mail
// address, 5psoft's short names get the mirror, the joined contact name and the product page, and
// sharewarelinks sends DESCRIPTION to the keywords. Where a row maps a name to an item that no
// rule fills, nothing is written.
TEST_F(PadRulesTest, InputRulesUseTheSitesNames)
{
    struct Case {
        const char* site;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"qarchive", "USERNAME", "ann@example.com"},
        {"5psoft", "file2", "http://mirror.example.com/setup.exe"},
        {"5psoft", "user", "Ann Lee"},
        {"5psoft", "lu", "http://example.com/product"},
        {"advertiserstools", "submit[home_page]", nullptr},  // the item word is "WEBISTE"
        {"linkshareware", "module_catalog_form_submit_software_pad#1#captcha", nullptr},  // NONO: left alone
        {"softwarecheckout", "ImageVerPad", nullptr},
        {"5starfiles", "form_input_registration_cust3", nullptr},  // FAX
        {"audio-video-tools", "form_input_registration_cust2", "555-0100"},  // TELE holds TEL
        {"canistotasoftware", "OWNER_NAME", nullptr},                        // NAME: no rule
        {"sharewarelinks", "DESCRIPTION", "backup, sync"},
    };
    for (const Case& c : cases) {
        UseBuiltinSite(c.site);
        FakeElement element(c.name);
        int step = STEP_POSTED;
        filler.FillInputElement(element, step);
        if (c.expected) {
            ASSERT_FALSE(element.writes.empty()) << c.site << " " << c.name;
            EXPECT_EQ(element.writes.back(), c.expected) << c.site << " " << c.name;
        } else {
            EXPECT_TRUE(element.writes.empty()) << c.site << " " << c.name;
        }
    }
}

// The type decides before the name: hidden, submit, image, checkbox, file and radio inputs are
// never written, while an empty type and the text-like types are. The password goes only into an
// input whose type is password, matched without case; a visible PASSWORD input gets nothing, while
// USERPASS still gets the user name.
TEST_F(PadRulesTest, OnlyTextLikeInputsAreWritten)
{
    struct Case {
        const char* name;
        const char* type;
        const char* expected;  // nullptr: nothing written
        bool arms;
    };
    const Case cases[] = {
        // The page's own state must come back as it was sent.
        {"__VIEWSTATE", "hidden", nullptr, false},
        {"PAD_ID", "hidden", nullptr, false},
        {"SUBMIT_PAD", "submit", nullptr, false},
        {"ADD", "image", nullptr, false},
        {"AGREE_PAD_TERMS", "checkbox", nullptr, false},
        {"PADFILE", "file", nullptr, false},
        {"PADFILE", "radio", nullptr, false},
        {"PADFILE", "", "http://example.com/pad.xml", true},
        {"PADURL", "url", "http://example.com/pad.xml", true},
        {"EMAIL", "email", "ann@example.com", false},
        {"PHONE", "tel", "555-0100", false},
        {"PRICE", "number", "19.95", false},
        {"KEYWORDS", "search", "backup, sync", false},
        // The password goes only where what is typed is hidden.
        {"PASSWORD", "password", "s3cret", false},
        {"PASSWORD", "text", nullptr, false},
        {"PASSWORD2", "Password", "s3cret", false},
        {"USERPASS", "text", "annlee", false},
        {"USERPASS", "password", "s3cret", false},
    };
    for (const Case& c : cases) {
        FakeElement element(c.name, c.type);
        int step = STEP_POSTED;
        filler.FillInputElement(element, step);
        if (c.expected) {
            ASSERT_FALSE(element.writes.empty()) << c.name << " " << c.type;
            EXPECT_EQ(element.writes.back(), c.expected) << c.name << " " << c.type;
        } else {
            EXPECT_TRUE(element.writes.empty()) << c.name << " " << c.type;
        }
        EXPECT_EQ(step, c.arms ? STEP_ARMED : STEP_POSTED) << c.name << " " << c.type;
    }
    // A mapped password item goes the same way.
    UseBuiltinSite("shareseek");
    FakeElement visible("pwd", "text");
    FakeElement hidden("pwd", "password");
    int step = STEP_POSTED;
    filler.FillInputElement(visible, step);
    filler.FillInputElement(hidden, step);
    EXPECT_TRUE(visible.writes.empty());
    EXPECT_EQ(hidden.writes, (std::vector<std::string>{"s3cret"}));
}

TEST_F(PadRulesTest, InputsAreOnlyReadAfterThePress)
{
    // From STEP_CLICKED or STEP_DONE the rules do not run and the step is handed back unchanged,
    // though the reading is still filled so triggers can be checked.
    for (int step : {STEP_CLICKED, STEP_DONE}) {
        FakeElement element("padurl", "Submit", "Send", "http://example.com/go.gif");
        int s = step;
        const InputReading reading = filler.FillInputElement(element, s);
        EXPECT_FALSE(reading.rulesRan);
        EXPECT_TRUE(element.writes.empty());
        EXPECT_EQ(s, step);
        // The reading is still taken, upper-cased but for the image address.
        EXPECT_EQ(reading.name, "PADURL");
        EXPECT_EQ(reading.type, "SUBMIT");
        EXPECT_EQ(reading.value, "SEND");
        EXPECT_EQ(reading.src, "http://example.com/go.gif");
    }
    // Without a site nothing is read or written.
    filler.SetSite(nullptr);
    FakeElement element("PADURL");
    int step = STEP_POSTED;
    EXPECT_FALSE(filler.FillInputElement(element, step).rulesRan);
    EXPECT_TRUE(element.writes.empty());
}

// A text-area name may match several rules and each one writes in turn: ADD_PAD writes the PAD
// address twice, PAD_DESCRIPTION writes the address and then the description. A PAD match arms the
// step even from STEP_CLICKED, other matches keep the step, and STEP_DONE blocks all writes;
// built-in rows add names such as notes and description1.
TEST_F(PadRulesTest, TextAreaRules)
{
    struct Case {
        const char* site;
        const char* name;
        int stepBefore;
        std::vector<std::string> writes;
        int stepAfter;
    };
    const std::string pad = "http://example.com/pad.xml";
    const Case cases[] = {
        {"plainsite", "ADD_PAD", STEP_POSTED, {pad, pad}, STEP_ARMED},
        {"plainsite", "padurl", STEP_POSTED, {pad}, STEP_ARMED},
        // On an answer page a PAD field arms the triggers again.
        {"plainsite", "PAD", STEP_CLICKED, {pad}, STEP_ARMED},
        {"plainsite", "url", STEP_CLICKED, {pad}, STEP_ARMED},
        {"plainsite", "DESCRIPTION", STEP_CLICKED, {"Backs up files"}, STEP_CLICKED},
        {"plainsite", "PAD_DESCRIPTION", STEP_POSTED, {pad, "Backs up files"}, STEP_ARMED},
        {"plainsite", "NOTES", STEP_POSTED, {}, STEP_POSTED},
        {"plainsite", "KEYWORDS", STEP_POSTED, {}, STEP_POSTED},
        {"soft-all-ware", "notes", STEP_POSTED, {pad}, STEP_ARMED},
        {"freedownloadscenter", "description1", STEP_POSTED, {"Backs up files"}, STEP_POSTED},
        // A finished site stays finished.
        {"plainsite", "PAD", STEP_DONE, {}, STEP_DONE},
        {"plainsite", "DESCRIPTION", STEP_DONE, {}, STEP_DONE},
    };
    for (const Case& c : cases) {
        if (std::strcmp(c.site, "plainsite") == 0)
            UseSite(c.site);
        else
            UseBuiltinSite(c.site);
        // Text areas are built with an empty type; in these cases only the name, the site and the
        // step matter.
        FakeElement element(c.name, "");
        int step = c.stepBefore;
        filler.FillTextAreaElement(element, step);
        EXPECT_EQ(element.writes, c.writes) << c.site << " " << c.name;
        EXPECT_EQ(step, c.stepAfter) << c.site << " " << c.name;
    }
}

TEST_F(PadRulesTest, ListScoring)
{
    // The category class, the add-on category and the keywords are overwritten, and
    // BuildPadKeywordLists then runs so the scoring lists come from these values.
    CopyField(data.m_Program_Category_Class, "Utilities");
    CopyField(data.m_category_addon1, "System Utilities / Backup Tools");
    CopyField(data.m_keyword, "archive, sync");
    BuildPadKeywordLists(data);

    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<int> selections;
    };
    // selections records each option that becomes the best so far, in order, so the last entry is
    // the final choice: Archive tools scores through the keyword archive, then Backup utilities
    // beats it through the category words. When no option scores, the last option is chosen; an
    // empty list selects nothing.
    const Case cases[] = {
        {"cat", {"Games", "Archive tools", "Backup utilities"}, {1, 2}},  // category words weigh double
        {"cat", {"Backup", "Utilities"}, {0}},                            // the first of equal scores stays
        {"cat", {"Games", "Music", "Other"}, {2}},                        // nothing scores: the last option
        {"cat", {"Games"}, {0}},
        {"cat", {}, {}},
        {"COUNTRY", {"Germany", "Archive"}, {1}},  // no country lists: scored like any other
        {"cat", {"archive sync tools", "System Backup Utilities"}, {0, 1}},
    };
    for (const Case& c : cases) {
        FakeElement element(c.name, "select-one");
        element.options = c.options;
        filler.FillSelectElement(element);
        EXPECT_EQ(element.selections, c.selections) << c.options.size() << " options, first "
                                                    << (c.options.empty() ? "" : c.options[0]);
    }
}

// PadInputTriggers turns a reading into presses by the site's method. AUTO presses any submit or
// button but never an image; MANUAL presses nothing; TWOSTEP compares the second-step text without
// case to a submit's value, a button's name, and an image's name and whole address, giving one
// press per match, so an image can give two. An empty second-step text matches nothing.
TEST_F(PadRulesTest, InputTriggers)
{
    struct Case {
        int method;
        const char* step2;
        const char* name;
        const char* type;
        const char* value;
        const char* src;
        std::vector<PadInputTrigger> presses;
    };
    const Case cases[] = {
        {PADSITE_AUTO, "", "go", "submit", "Go", "", {PAD_TRIGGER_ANY_BUTTON}},
        {PADSITE_AUTO, "", "go", "button", "", "", {PAD_TRIGGER_ANY_BUTTON}},
        {PADSITE_AUTO, "psubmit", "psubmit", "image", "", "psubmit", {}},  // images never for AUTO
        {PADSITE_AUTO, "", "name", "text", "", "", {}},
        {PADSITE_MANUAL, "", "go", "submit", "Go", "", {}},
        {PADSITE_TWOSTEP, "Send", "go", "submit", "send", "", {PAD_TRIGGER_SUBMIT_VALUE}},
        {PADSITE_TWOSTEP, "Send", "SEND", "button", "", "", {PAD_TRIGGER_BUTTON_NAME}},
        {PADSITE_TWOSTEP, "Send", "SEND", "submit", "Go", "", {}},
        {PADSITE_TWOSTEP, "Send", "other", "button", "Send", "", {}},
        {PADSITE_TWOSTEP, "Send Now", "go", "submit", "SEND NOW", "", {PAD_TRIGGER_SUBMIT_VALUE}},
        {PADSITE_TWOSTEP, "http://example.com/go.gif", "http://example.com/go.gif", "image", "",
         "http://example.com/GO.gif", {PAD_TRIGGER_IMAGE_NAME, PAD_TRIGGER_IMAGE_SRC}},
        {PADSITE_TWOSTEP, "go.gif", "x", "image", "", "http://example.com/go.gif", {}},  // the whole address
        {PADSITE_TWOSTEP, "submit", "submit", "image", "", "", {PAD_TRIGGER_IMAGE_NAME}},
        {PADSITE_TWOSTEP, "", "", "image", "", "", {}},
    };
    for (const Case& c : cases) {
        UseSite("plainsite", "", c.method, c.step2);
        FakeElement element(c.name, c.type, c.value, c.src);
        // Starting at STEP_ARMED lets FillInputElement run its rules and return a full reading for
        // PadInputTriggers.
        int step = STEP_ARMED;
        const InputReading reading = filler.FillInputElement(element, step);
        std::vector<PadInputTrigger> presses;
        for (const PadTriggerPress& press : PadInputTriggers(reading, site)) {
            presses.push_back(press.trigger);
            // The any-button press carries its own message; the three named presses share the
            // other one.
            EXPECT_STREQ(press.message, press.trigger == PAD_TRIGGER_ANY_BUTTON ? "Send submit request."
                                                                                : "Submit request.");
        }
        EXPECT_EQ(presses, c.presses) << c.method << " " << c.step2 << " " << c.name << " " << c.type;
    }
}

// coolcomputing's button is matched on its normalised name and, as a submit, gets no value written
// even while the step is armed; 5moons, an AUTO row, still presses any button.
TEST_F(PadRulesTest, TriggersOfTheBuiltinSites)
{
    // The name a trigger compares is the normalised one.
    UseBuiltinSite("coolcomputing");  // TWOSTEP, "Send Now", a field map
    FakeElement button("Send Now", "submit", "Send Now");
    int step = STEP_ARMED;
    const InputReading reading = filler.FillInputElement(button, step);
    ASSERT_EQ(PadInputTriggers(reading, site).size(), 1u);
    EXPECT_EQ(PadInputTriggers(reading, site)[0].trigger, PAD_TRIGGER_SUBMIT_VALUE);
    EXPECT_TRUE(button.writes.empty());

    UseBuiltinSite("5moons");  // AUTO with a link mark
    FakeElement submit("submit", "submit", "Submit PAD File");
    const InputReading autoReading = filler.FillInputElement(submit, step);
    ASSERT_EQ(PadInputTriggers(autoReading, site).size(), 1u);
    EXPECT_EQ(PadInputTriggers(autoReading, site)[0].trigger, PAD_TRIGGER_ANY_BUTTON);
}

// PadAnchorTriggerHolds asks whether a link's address contains the site's second-step text,
// compared with case; an empty mark or an empty address never holds.
TEST(PadAnchorTrigger, LinkAddressHoldsTheMark)
{
    struct Case {
        const char* step2;
        const char* href;
        bool holds;
    };
    const Case cases[] = {
        {"psubmit", "http://www.filefin.com/psubmit.php?id=1", true},
        {"psubmit", "http://www.filefin.com/PSUBMIT.php", false},  // letter case counts
        {"Submit", "http://example.com/Submit", true},
        {"", "http://example.com/submit", false},
        {"psubmit", "", false},
    };
    for (const Case& c : cases) {
        PADSITE site{};
        CopyField(site.szstep2, c.step2);
        site.nmethod = PADSITE_AUTO;
        EXPECT_EQ(PadAnchorTriggerHolds(c.href, site), c.holds) << c.step2 << " " << c.href;
    }
    // A link press reports the same message as the AUTO any-button press.
    EXPECT_STREQ(kPadAnchorTriggerMessage, "Send submit request.");
}

// The cases fix the order among general phrases: a SUCCESS phrase outranks ALREADY, ALREADY
// SUBMITTED outranks THANK YOU, and THANK YOU outranks ADDED; a lone 404 or RuntimeError is OTHER,
// while 404 Not Found and a runtime error are ERRORPAGE. A site's own words are tried first and
// can make any text a success.
TEST(PadAnswerClassifier, Ladder)
{
    struct Case {
        const char* site;  // nullptr: no site
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {nullptr, "Your program has been added. Thank you", ANSWER_SUCCESS},  // THANK YOU before ADDED
        {nullptr, "Your PAD file was submitted", ANSWER_ALREADY},
        {nullptr, "Successfully updated", ANSWER_SUCCESS},
        {nullptr, "Program updated", ANSWER_ALREADY},
        {nullptr, "Program added", ANSWER_ALREADY},
        {nullptr, "Successful, although already listed", ANSWER_SUCCESS},
        {nullptr, "Thank you, already submitted", ANSWER_ALREADY},
        {nullptr, "already submited", ANSWER_ALREADY},
        {nullptr, "Already listed", ANSWER_ALREADY},
        {nullptr, "Thanks!", ANSWER_SUCCESS},
        {nullptr, "Error 404", ANSWER_OTHER},
        {nullptr, "404 Not Found", ANSWER_ERRORPAGE},
        {nullptr, "Server: a runtime error occurred", ANSWER_ERRORPAGE},
        {nullptr, "RuntimeError", ANSWER_OTHER},
        {nullptr, "Please fill in the form", ANSWER_OTHER},
        {nullptr, "", ANSWER_OTHER},
        // The site's own words come first, success before already-listed.
        {"10000apps", "Search results", ANSWER_SUCCESS},
        {"cleansofts", "Your entry was updated. Thank you", ANSWER_ALREADY},
        {"padring", "padring", ANSWER_SUCCESS},
        {"software-downloads4u", "404 Not Found", ANSWER_SUCCESS},  // its word is "0"
        {"thepcfriends", "Already there", ANSWER_ALREADY},
        {"sharewareworld", "Fehler", ANSWER_SUCCESS},
        {"freiesoft", "OK", ANSWER_SUCCESS},
    };
    for (const Case& c : cases) {
        // A nullptr site runs the general ladder only; BuiltinSite returns a reference, so its
        // address is taken.
        const PADSITE* site = c.site ? &BuiltinSite(c.site) : nullptr;
        EXPECT_EQ(ClassifyPadAnswer(c.text, site), c.expected) << (c.site ? c.site : "-") << ": " << c.text;

        // Every text that answers holds one of the groups the engine reads texts for.
        std::vector<std::vector<std::string>> phrases;
        // PadAnswerPhrases fills the groups for no site as well as for a built-in row, and returns
        // true for every row used here.
        EXPECT_TRUE(PadAnswerPhrases(site, phrases));
        if (c.expected == ANSWER_OTHER)
            continue;
        // A group counts when every one of its words occurs in the upper-cased text, and the check
        // holds if any group does; texts classed OTHER need no group.
        const std::string upper = UpperAscii(c.text);
        bool found = false;
        for (const auto& group : phrases) {
            bool all = true;
            for (const std::string& word : group)
                all = all && upper.find(word) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << c.text;
    }
    // A null text with no site is accepted and classed OTHER.
    EXPECT_EQ(ClassifyPadAnswer(nullptr, nullptr), ANSWER_OTHER);
}

// PadAnswerPhrases returns false when a site's success or already word is not valid UTF-8 or holds
// the character marked as unreadable; an empty word alone does not make it false.
TEST(PadAnswerClassifier, SiteWordsThePageCannotMatchExactlyMeanEveryTextIsRead)
{
    struct Case {
        const char* success;
        const char* already;
        bool exact;
    };
    const Case cases[] = {
        {"Danke", "schon da", true},
        {"d\xC3\xA9j\xC3\xA0 vu", "", true},
        {"caf\xE9", "", false},             // not UTF-8
        {"", "a\xEF\xBF\xBD", false},      // a character that could not be read
        {"ok\xEF\xBF\xBD", "schon", false},
    };
    for (const Case& c : cases) {
        PADSITE site{};
        CopyField(site.szsuccess, c.success);
        CopyField(site.szalready, c.already);
        std::vector<std::vector<std::string>> phrases;
        EXPECT_EQ(PadAnswerPhrases(&site, phrases), c.exact) << c.success << " / " << c.already;
    }
}

TEST(PadAnswerClassifier, ToleratedNavigateErrorsAndTimeout)
{
    // Of the statuses checked, only 0x800C0005 is tolerated; HTTP codes, the other 0x800C values
    // and zero are not.
    EXPECT_TRUE(IsPadToleratedNavigateError(0x800C0005));
    for (uint32_t status : {404u, 500u, 0x800C0004u, 0x800C000Bu, 0u})
        EXPECT_FALSE(IsPadToleratedNavigateError(status)) << status;
    // kPadSubmitTimeout's count is fixed at 150000 in its own units.
    EXPECT_EQ(kPadSubmitTimeout.count(), 150000);
}
