/*
 * Drives CFormFiller with FakeElement, an in-memory IFormElement, to pin how it chooses a value
 * for each input, text area and select list from the project data in CAppData. The fixture gives
 * every project field a distinct value, so the value written shows which rule fired. Sites are set
 * through UseSite, which calls SetSite before LoadFieldMap because the map is read from the
 * current site. Tests check the value written last, the step counter each fill call may advance,
 * the InputReading it returns, and the per-site renaming that NormalizeFieldName applies.
 */
#include "quillmark/core/AppData.h"
#include "quillmark/core/FormFiller.h"
#include "core/KeywordLists.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An element over plain values that records what the rules did to it.
class FakeElement : public IFormElement {
public:
    // Type defaults to "text", value and src to empty, like a blank text input; the starting value
    // is stored without being recorded as a write.
    FakeElement(std::string name, std::string type = "text", std::string value = "", std::string src = "")
        : m_name(std::move(name)), m_type(std::move(type)), m_value(std::move(value)), m_src(std::move(src))
    {
    }

    std::string GetName() const override { return m_name; }
    std::string GetType() const override { return m_type; }
    std::string GetValue() const override { return m_value; }
    std::string GetSrc() const override { return m_src; }
    // Updating both the value and the write log lets tests tell an element left alone (no writes)
    // from one written with the text it already had.
    void SetValue(const std::string& value) override
    {
        m_value = value;
        writes.push_back(value);
    }

    int GetOptionCount() const override { return static_cast<int>(options.size()); }
    // at() throws on an index out of range, so a request for a missing option surfaces as a test
    // failure instead of an out-of-bounds read.
    std::string GetOptionText(int index) const override { return options.at(static_cast<size_t>(index)); }
    // Only the index is recorded; every call lands in selections, including ones a later call
    // supersedes.
    void SelectOption(int index) override { selections.push_back(index); }

    // Public so tests can set options before a fill and read writes and selections afterwards.
    std::vector<std::string> options;
    std::vector<std::string> writes;
    std::vector<int> selections;

private:
    std::string m_name;
    std::string m_type;
    std::string m_value;
    std::string m_src;
};

class FormFillerTest : public ::testing::Test {
protected:
    // filler takes data at construction; data is declared before filler, so it is built first, and
    // reordering the members would hand the filler an unbuilt object.
    FormFillerTest() : filler(data)
    {
        CopyField(data.m_szurl, "http://www.example.com/");
        CopyField(data.m_szHost, "www.example.com");
        CopyField(data.m_email, "ann@example.com");
        CopyField(data.m_title, "Caf\xC3\xA9 Example");  // written as stored, never upper-cased
        CopyField(data.m_firstname, "Ann");
        CopyField(data.m_lastname, "Lee");
        CopyField(data.m_keyword, "coffee, beans");
        CopyField(data.m_shortdescript, "Short words");
        CopyField(data.m_longdescript, "A longer description");
        CopyField(data.m_country, "Germany");
        CopyField(data.m_telephone, "555-0100");
        CopyField(data.m_address, "1 Main Street");
        CopyField(data.m_city, "Z\xC3\xBCrich");
        CopyField(data.m_zip, "8001");
        CopyField(data.m_user, "annlee");
        CopyField(data.m_password, "s3cret");
        // Every test starts on a site with an empty map that the correction table below leaves
        // unchanged.
        UseSite("Aardvark");
    }

    // Resets site to all zeros before copying, so no name or map text from an earlier site
    // survives; the map defaults to empty, which leaves the built-in corrections on.
    void UseSite(const char* name, const char* fieldMap = "")
    {
        site = SEARCHENGINE{};
        CopyField(site.szname, name);
        CopyField(site.szfieldmap, fieldMap);
        filler.SetSite(&site);
        filler.LoadFieldMap();
    }

    std::string Normalized(const char* name, const char* type = "TEXT")
    {
        std::string n = name;
        filler.NormalizeFieldName(n, type);
        return n;
    }

    CAppData data;
    // The filler keeps the address of this member after SetSite, so UseSite refills it in place
    // and never replaces the object the filler points to.
    SEARCHENGINE site{};
    CFormFiller filler;
};

struct InputCase {
    const char* name;
    const char* type;
    const char* value;
    const char* expected;  // nullptr: the element is left alone
    // The step after the call; every case starts at STEP_POSTED.
    int expectedStep;
};

TEST_F(FormFillerTest, InputRulesLastMatchDecides)
{
    // Declared before the table because the cases keep c_str pointers into it.
    const std::string fullName = "Ann Lee";
    // Each name runs through every rule and the value checked is the last write, so pairs such as
    // EMAIL and EMAILADDRESS show rule order; only a URL or host write moves the step to 2, the
    // others leave it at 1, which is what STEP_POSTED and STEP_ARMED are taken to be here.
    const InputCase cases[] = {
        {"DQ", "text", "", "Short words", 1},
        {"siteURL", "text", "", "http://www.example.com/", 2},
        {"homepage", "text", "Http://", "http://www.example.com/", 2},  // pre-filled scheme, any case, any name
        {"homepage", "text", "https://", nullptr, 1},                    // only the plain scheme is recognised
        {"email", "text", "", "ann@example.com", 1},
        {"EMAILADDRESS", "text", "", "1 Main Street", 1},  // the address rule comes after the mail rule
        {"country", "text", "", "Germany", 1},
        {"titolo", "text", "", "Caf\xC3\xA9 Example", 1},
        {"SIDENAVN", "text", "", "Caf\xC3\xA9 Example", 1},
        {"PAGENAME", "text", "", "Caf\xC3\xA9 Example", 1},  // not a person's name
        {"monkey", "text", "", "coffee, beans", 1},            // "KEY" as a substring
        {"sitedesc", "text", "", "A longer description", 1},
        {"COMPANY", "text", "", "Caf\xC3\xA9 Example", 1},
        {"COMPANYNAME", "text", "", fullName.c_str(), 1},  // the name rule comes after the company rule
        {"NOTES", "text", "", "A longer description", 1},
        {"FNAME", "text", "", "Ann", 1},
        {"FIRSTNAME", "text", "", "Ann", 1},
        {"LASTNAME", "text", "", "Lee", 1},
        {"NAME", "text", "", fullName.c_str(), 1},
        {"USERNAME", "text", "", "annlee", 1},  // the user rule comes after the name rule
        {"LOGINID", "text", "", "annlee", 1},
        {"PASSWORD", "password", "", "s3cret", 1},
        {"PWD", "password", "", "s3cret", 1},
        {"CONTACTPERSON", "text", "", fullName.c_str(), 1},
        {"WEBMASTER", "text", "", fullName.c_str(), 1},
        {"TEL", "text", "", "555-0100", 1},
        {"TELEFON", "text", "", nullptr, 1},  // "TEL" must be the whole name
        {"FAXPHONE", "text", "", "555-0100", 1},
        {"CITY", "text", "", "Z\xC3\xBCrich", 1},
        {"POSTCODE", "text", "", "8001", 1},
        {"ZIP", "text", "", "8001", 1},
        {"DOMAINSERVER", "hidden", "", "www.example.com", 2},
        {"FULLNAME", "submit", "Go", fullName.c_str(), 1},  // names decide, not types
        {"yourFullName", "text", "", fullName.c_str(), 1},   // "LNAME" inside "FULLNAME" is no last name
        {"LNAME", "text", "", "Lee", 1},
        {"search", "text", "", nullptr, 1},
    };
    for (const InputCase& c : cases) {
        FakeElement element(c.name, c.type, c.value);
        int step = STEP_POSTED;
        InputReading reading = filler.FillInputElement(element, step);
        // True in every case, because a site is set and the step is STEP_POSTED.
        EXPECT_TRUE(reading.rulesRan) << c.name;
        if (c.expected) {
            // ASSERT so writes.back() is never called on an empty vector; a failure here ends the
            // whole test, not just this case.
            ASSERT_FALSE(element.writes.empty()) << c.name;
            EXPECT_EQ(element.writes.back(), c.expected) << c.name;
        } else {
            EXPECT_TRUE(element.writes.empty()) << c.name;
        }
        EXPECT_EQ(step, c.expectedStep) << c.name;
    }
}

TEST_F(FormFillerTest, InputReadingIsTakenBeforeTheRulesWrite)
{
    // The map turns the field name fld_ws into URL before any rule runs.
    UseSite("Zeezo", "&FLD_WS;URL;");
    FakeElement element("fld_ws", "Text", "http://old.example/", "Img/Go.GIF");
    int step = STEP_POSTED;
    InputReading reading = filler.FillInputElement(element, step);
    EXPECT_TRUE(reading.rulesRan);
    EXPECT_EQ(reading.name, "URL");
    EXPECT_EQ(reading.type, "TEXT");
    EXPECT_EQ(reading.value, "HTTP://OLD.EXAMPLE/");
    EXPECT_EQ(reading.src, "Img/Go.GIF");
    EXPECT_EQ(element.GetValue(), "http://www.example.com/");
    EXPECT_EQ(step, STEP_ARMED);
}

TEST_F(FormFillerTest, InputRulesStopOnceClickedAndWithoutSite)
{
    // STEP_CLICKED, STEP_DONE and a null site each stop the rules, and none of them changes the
    // step.
    FakeElement clicked("URL", "text");
    int step = STEP_CLICKED;
    InputReading reading = filler.FillInputElement(clicked, step);
    EXPECT_FALSE(reading.rulesRan);
    EXPECT_TRUE(clicked.writes.empty());
    EXPECT_EQ(step, STEP_CLICKED);

    FakeElement done("URL", "text");
    step = STEP_DONE;
    EXPECT_FALSE(filler.FillInputElement(done, step).rulesRan);
    EXPECT_TRUE(done.writes.empty());
    EXPECT_EQ(step, STEP_DONE);

    filler.SetSite(nullptr);
    FakeElement noSite("URL", "text");
    step = STEP_POSTED;
    EXPECT_FALSE(filler.FillInputElement(noSite, step).rulesRan);
    EXPECT_TRUE(noSite.writes.empty());
    EXPECT_EQ(step, STEP_POSTED);
}

TEST_F(FormFillerTest, LoadFieldMapSplitsAndDropsShortTokens)
{
    // Tokens are split at ';', tab and newline but not at blanks, so "&Why Cool" stays whole; "x",
    // the empty token between ";;" and the non-ASCII token are dropped while the two-letter "ok"
    // stays.
    UseSite("Coolsite", "&phone;TELPHONE;\t&Why Cool\nDESCRIPT;x;;\xC3\xA9;ok");
    EXPECT_EQ(filler.FieldMap(), (std::vector<std::string>{"&phone", "TELPHONE", "&Why Cool", "DESCRIPT", "ok"}));

    // Only the first 255 characters of the stored map are read, even without a terminator.
    std::memset(site.szfieldmap, 'a', sizeof site.szfieldmap);
    filler.LoadFieldMap();
    ASSERT_EQ(filler.FieldMap().size(), 1u);
    // The map buffer is filled with no terminator, yet the read stops at 255 characters, so the
    // buffer must be at least that large.
    EXPECT_EQ(filler.FieldMap()[0].size(), 255u);

    filler.SetSite(nullptr);
    filler.LoadFieldMap();
    // A null site clears the map left by the previous site.
    EXPECT_TRUE(filler.FieldMap().empty());
}

TEST(LookupFieldMap, KeyNeedsAWordAfterIt)
{
    const std::vector<std::string> map = {"&Why Cool", "DESCRIPT", "&email", "EMAIL", "&txtURL"};
    std::string name = "WHY COOL";
    // "&"-tokens are keys matched without regard to case ("WHY COOL" against "&Why Cool"), and the
    // token after the key replaces the name.
    EXPECT_TRUE(LookupFieldMap(map, name));
    EXPECT_EQ(name, "DESCRIPT");

    name = "TXTURL";  // its key is the last token
    EXPECT_FALSE(LookupFieldMap(map, name));
    EXPECT_EQ(name, "TXTURL");

    name = "DESCRIPT";  // item words are not keys
    EXPECT_FALSE(LookupFieldMap(map, name));
    EXPECT_EQ(name, "DESCRIPT");
}

TEST_F(FormFillerTest, FieldMapReplacesTheBuiltInCorrections)
{
    // "Jubii" has corrections, but a map of its own turns them all off.
    UseSite("Jubii", "&V9;TITLE;");
    // "V0" maps to NAME in the built-in table further down, so its staying "V0" shows that the
    // site's own map switched that table off.
    EXPECT_EQ(Normalized("V0"), "V0");
    EXPECT_EQ(Normalized("V9"), "TITLE");

    // A mapped item word drives the rules: NAME becomes TITLE and gets the title, not the person's name.
    UseSite("Zeezo", "&NAME;TITLE;&FLD_EM;EMAIL;");
    FakeElement element("name");
    int step = STEP_POSTED;
    filler.FillInputElement(element, step);
    // The field gets the title instead of the two names, so the rules judge the mapped word, not
    // the page's field name.
    EXPECT_EQ(element.GetValue(), "Caf\xC3\xA9 Example");

    // A key stored without its "&" maps nothing; the field's own name is then ruled on.
    UseSite("Kompass", "&requiredcompanyname;TITLE;requiredaddress;COUNTRY;");
    FakeElement address("requiredaddress");
    // step is reused from the previous fill, which wrote a title and so left it at STEP_POSTED.
    filler.FillInputElement(address, step);
    EXPECT_EQ(address.GetValue(), "1 Main Street");
}

struct CorrectionCase {
    const char* site;
    const char* name;
    const char* type;
    const char* expected;
};

TEST_F(FormFillerTest, BuiltInCorrections)
{
    // Names and types are given upper-cased; an empty type stands for a text area. The same name
    // can map differently by type, for example SUBMITBTN becoming ADD only for an image input, and
    // site names must match exactly, including case.
    const CorrectionCase cases[] = {
        {"Jubii", "V0", "TEXT", "NAME"},
        {"Jubii", "V1", "TEXT", "TITLE"},
        {"Jubii", "V2", "TEXT", "TELPHONE"},
        {"Jubii", "V3", "TEXT", "URL"},
        {"Jubii", "V4", "TEXT", "KEYWORD"},
        {"Jubii", "V5", "TEXT", "DESCRIPT"},
        {"Jubii", "V01", "TEXT", "V01"},  // whole names only
        {"Google", "Q", "TEXT", "URL"},
        {"Google AU", "Q", "TEXT", "URL"},
        {"google", "Q", "TEXT", "Q"},  // site names are case-sensitive
        {"Bellnet", "BESCHR", "TEXT", "DQ"},
        {"Bellnet", "STADT", "TEXT", "COUNTRY"},
        {"Bellnet", "KOMMENT", "", "DESCRIPT"},
        {"Bellnet", "TEL", "TEXT", "TELPHONE"},
        {"Clickey", "DOMAIN", "TEXT", "URL"},
        {"Fybersearch", "WEBSITE", "TEXT", "URL"},
        {"Jdgo", "LINK", "TEXT", "URL"},
        {"InternetCruiser", "SUBMITBTN", "IMAGE", "ADD"},
        {"InternetCruiser", "SUBMITBTN", "SUBMIT", "SUBMITBTN"},
        {"About-australia", "TXTNUMBER", "TEXT", "TELPHONE"},
        {"About-australia", "TXTWEBADDRESS", "TEXT", "URL"},
        {"About-australia", "TXTMSG", "", "DESCRIPT"},
        {"Bestnetcraft", "MSG", "", "DESCRIPT"},
        {"Bestnetcraft", "KEY", "TEXT", "KEYWORD"},
        {"At-la", "AURL1", "TEXT", "AURL1"},
        {"At-la", "ADESC1", "", "ADESC1"},
        {"At-la", "INAME", "TEXT", "INAME"},
        {"At-la", "IEMAIL", "TEXT", "IEMAIL"},
        {"At-la", "SUBMIT", "SUBMIT", "SUBMIT"},
        {"At-la", "URL", "TEXT", "NOUSE"},
        {"Onekey", "Q", "TEXT", "URL"},
        {"SearchCH", "EXPLANATION", "", "DESCRIPT"},
        {"Suchnase", "TELEFON", "TEXT", "TELPHONE"},
        {"Truesearch", "FROM", "TEXT", "NAME"},
        {"Truesearch", "PHONE", "TEXT", "TELPHONE"},
        {"Truesearch", "INFO", "", "DESCRIPT"},
        {"Truesearch", "SITENAME", "TEXT", "TITLE"},
        {"2-surf", "BUSINESS", "", "DESCRIPT"},
        {"2-surf", "WWW", "TEXT", "URL"},
        {"Aardvark", "Q", "TEXT", "Q"},
        {"Aardvark", "V0", "TEXT", "V0"},
    };
    for (const CorrectionCase& c : cases) {
        UseSite(c.site);
        EXPECT_EQ(Normalized(c.name, c.type), c.expected) << c.site << " " << c.name;
    }

    // With no site, no correction applies.
    filler.SetSite(nullptr);
    EXPECT_EQ(Normalized("V0"), "V0");
}

TEST_F(FormFillerTest, CorrectedSitesFillOnlyWhatTheyShould)
{
    // "At-la": only its four fields are filled, whatever else the page carries.
    UseSite("At-la");
    // Its own corrections keep IEMAIL, so this field gets the mail address, while the plain
    // "email" input and the text area below stay untouched.
    FakeElement wanted("iemail");
    FakeElement other("email");
    FakeElement area("comments", "");
    int step = STEP_POSTED;
    filler.FillInputElement(wanted, step);
    filler.FillInputElement(other, step);
    filler.FillTextAreaElement(area, step);
    EXPECT_EQ(wanted.GetValue(), "ann@example.com");
    EXPECT_TRUE(other.writes.empty());
    EXPECT_TRUE(area.writes.empty());

    // "InternetCruiser": an image input named like a URL field is the trigger, not a field.
    UseSite("InternetCruiser");
    // The image input named "url" is renamed ADD, so no URL is written and the step stays at
    // STEP_POSTED instead of being armed.
    FakeElement image("url", "image", "", "add.gif");
    InputReading reading = filler.FillInputElement(image, step);
    EXPECT_EQ(reading.name, "ADD");
    EXPECT_TRUE(image.writes.empty());
    EXPECT_EQ(step, STEP_POSTED);
}

struct TextAreaCase {
    const char* name;
    int startStep;
    const char* expected;  // nullptr: left alone
    int expectedStep;
};

TEST_F(FormFillerTest, TextAreaRules)
{
    // A URL written into a text area moves the step to 2 even from 3; "message" matches no rule
    // and leaves step 3 as it is.
    const TextAreaCase cases[] = {
        {"keywords", 1, "coffee, beans", 1},
        {"description", 1, "A longer description", 1},
        {"comments", 1, "A longer description", 1},
        {"descrizione", 1, "A longer description", 1},
        {"content", 1, "A longer description", 1},
        {"notes", 1, "A longer description", 1},
        {"SITEURL", 3, "http://www.example.com/", 2},  // an answer page can arm the triggers again
        {"dq", 1, "Short words", 1},
        {"URLDQ", 1, "Short words", 2},  // both match; the short description comes last
        {"message", 3, nullptr, 3},
        // A finished site stays finished: nothing is written and the step is not taken back.
        {"SITEURL", STEP_DONE, nullptr, STEP_DONE},
        {"description", STEP_DONE, nullptr, STEP_DONE},
    };
    for (const TextAreaCase& c : cases) {
        // An empty type makes the fake look like a text area.
        FakeElement element(c.name, "");
        int step = c.startStep;
        filler.FillTextAreaElement(element, step);
        if (c.expected) {
            ASSERT_FALSE(element.writes.empty()) << c.name;
            EXPECT_EQ(element.writes.back(), c.expected) << c.name;
        } else {
            EXPECT_TRUE(element.writes.empty()) << c.name;
        }
        EXPECT_EQ(step, c.expectedStep) << c.name;
    }
}

struct SelectCase {
    const char* label;
    const char* name;
    const char* country;
    std::vector<std::string> options;
    std::vector<int> selections;  // the SelectOption calls, in order
};

TEST_F(FormFillerTest, SelectLists)
{
    // Fills the keyword and category-word lists the select scoring reads. In the scoring case,
    // "Coffee" scores 1 as a keyword, "Drink" 2 as a category word, "Drink and Food" 4 and "Coffee
    // Beans Shop" only 2, so SelectOption is called at each new strict best: 1, 2, 3.
    BuildKeywordLists("Food/Drink", "Shopping", "coffee, beans", data.m_arrKeywords, data.m_arrCategoryWords);
    const SelectCase cases[] = {
        {"country found", "country", "Germany", {"Choose", "France", "Germany", "East Germany"}, {2}},
        {"country is case-sensitive", "COUNTRY", "germany", {"Choose", "Germany"}, {}},
        {"empty country takes the first", "country", "", {"Choose", "France"}, {0}},
        {"United States finds USA", "country", "United States", {"Canada", "USA", "United Kingdom"}, {1}},
        {"country not listed", "country", "Germany", {"France", "Italy"}, {}},
        {"category words count double", "cat", "Germany",
         {"-- pick --", "Coffee", "Drink", "Drink and Food", "Coffee Beans Shop"}, {1, 2, 3}},
        {"first of equal scores stays", "cat", "Germany", {"Beans", "Coffee", "Other"}, {0}},
        {"nothing scores: last option", "cat", "Germany", {"Cars", "Boats", "Planes"}, {2}},
        {"scored list keeps its best", "cat", "Germany", {"Cars", "Food", "Planes"}, {1}},
        {"single option", "cat", "Germany", {"Anything"}, {0}},
        {"single scoring option", "cat", "Germany", {"Food"}, {0}},
        {"empty list", "cat", "Germany", {}, {}},
    };
    for (const SelectCase& c : cases) {
        // The category cases use a country that no option names, so only scoring decides them.
        CopyField(data.m_country, c.country);
        FakeElement element(c.name, "select-one");
        element.options = c.options;
        filler.FillSelectElement(element);
        EXPECT_EQ(element.selections, c.selections) << c.label;
    }

    // A corrected name makes a country list of a list the rules would otherwise score.
    UseSite("Bellnet");
    CopyField(data.m_country, "Switzerland");
    FakeElement stadt("stadt", "select-one");
    stadt.options = {"Food", "Switzerland"};
    filler.FillSelectElement(stadt);
    EXPECT_EQ(stadt.selections, std::vector<int>{1});
}

}  // namespace
