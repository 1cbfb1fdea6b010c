// Reading PAD documents by element name, and copying what they hold into a software description.

#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadImport.h"
#include "ferncliff/core/PadReader.h"

#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps an inner fragment in a UTF-8 XML declaration and the XML_DIZ_INFO root, so a test writes
// only the elements it checks and the document stays well-formed.
std::string Pad(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>" + inner + "</XML_DIZ_INFO>\n";
}

// Little-endian UTF-16 with its byte order mark.
std::string Utf16Le(std::u16string_view text)
{
    // Each char16_t unit becomes two bytes, low byte first: 0x20AC gives 0xAC and then 0x20; every
    // unit is written this way, so surrogate pairs pass through as two plain units.
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST(PadReader, TheFirstElementOfANameGivesItsValueAtAnyDepth)
{
    // Program_Name occurs nested first and at top level second, and the nested one must win, so
    // lookup follows document order, not depth; the lower-case program_name at the end must be
    // ignored because names match with case.
    const PadDocument doc = ReadPadDocument(Pad(
        "<Program_Info><Program_Name>First</Program_Name></Program_Info>"
        "<Program_Name>Second</Program_Name>"
        "<A><B><C><Company_Name>Deep</Company_Name></C></B></A>"
        "<Keywords></Keywords><Keywords>later words</Keywords>"
        "<Char_Desc_80><![CDATA[A <b>bold</b>]]> and <i>more</i> text</Char_Desc_80>"
        "<Program_Version>\r\n   1.0.0 \t</Program_Version>"
        "<program_name>case counts</program_name>"));
    ASSERT_TRUE(doc.parsed);
    EXPECT_EQ(doc[PadElement::Program_Name].text, "First");
    EXPECT_EQ(doc[PadElement::Company_Name].text, "Deep");
    EXPECT_EQ(doc[PadElement::Keywords].state, PadValue::Empty);  // the first one decides, even when empty
    EXPECT_EQ(doc[PadElement::Keywords].text, "");
    // CDATA content stays as literal text, markup and all, while the real <i> element adds only
    // its text; the pieces are joined with no spacing added.
    EXPECT_EQ(doc[PadElement::Char_Desc_80].text, "A <b>bold</b> and more text");
    // The leading CR LF and spaces and the trailing space and tab are all trimmed, leaving only
    // the inner text.
    EXPECT_EQ(doc[PadElement::Program_Version].text, "1.0.0");
    // An element that never occurs reads Absent, kept apart from Empty; in ApplyPadDocument that
    // split decides whether a field is cleared or left alone.
    EXPECT_EQ(doc[PadElement::Sales_Phone].state, PadValue::Absent);
    EXPECT_TRUE(doc.AnyFound());
}

TEST(PadReader, AWhiteSpaceOnlyOrNestedEmptyElementIsEmpty)
{
    // Three shapes count as Empty: white space alone, a child element with no text, and a
    // self-closing tag.
    const PadDocument doc = ReadPadDocument(Pad("<Country>  \n </Country><City_Town><x/></City_Town><Address_1/>"));
    ASSERT_TRUE(doc.parsed);
    for (PadElement e : {PadElement::Country, PadElement::City_Town, PadElement::Address_1})
        EXPECT_EQ(doc[e].state, PadValue::Empty) << PadElementName(e);
}

TEST(PadReader, EncodingsBecomeUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* company;  // expected UTF-8 text of Company_Name
    };
    // The body holds single bytes that are not valid UTF-8, so every case built on it must come
    // out as fromCp1252, the Windows-1252 reading, whatever the declaration names and even when
    // there is none.
    const std::string body = "<r><Company_Name>G\xF6ldenitz \x80 \x93x\x94</Company_Name></r>";
    const char* const fromCp1252 = "G\xC3\xB6ldenitz \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D";
    // A few cases set the rules apart: a UTF-8 byte order mark beats a declared Windows-1252, a
    // declared UTF-8 that does not decode falls back to Windows-1252, a UTF-16 mark switches to
    // two-byte reading, and character references are expanded.
    const Case cases[] = {
        {"declared Windows-1252", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>" + body, fromCp1252},
        {"declared ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1' ?>" + body, fromCp1252},
        {"declared latin1", "<?xml version=\"1.0\" encoding = \"latin1\"?>" + body, fromCp1252},
        {"declared US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + body, fromCp1252},
        {"undeclared, not UTF-8", "<?xml version=\"1.0\"?>" + body, fromCp1252},
        {"no declaration, not UTF-8", body, fromCp1252},
        {"undeclared UTF-8", "<?xml version=\"1.0\"?><r><Company_Name>G\xC3\xB6ldenitz \xE2\x82\xAC</Company_Name></r>",
         "G\xC3\xB6ldenitz \xE2\x82\xAC"},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Windows-1252\"?><r><Company_Name>\xC3\xB6</Company_Name></r>",
         "\xC3\xB6"},
        // A Windows editor's bytes in a file that claims UTF-8: the text is read as Windows-1252.
        {"declared UTF-8, not UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, fromCp1252},
        {"UTF-16 with a byte order mark", Utf16Le(u"<r><Company_Name>\u00F6\u20AC</Company_Name></r>"),
         "\xC3\xB6\xE2\x82\xAC"},
        {"a character reference", "<r><Company_Name>&#246;&#x20AC;&amp;</Company_Name></r>", "\xC3\xB6\xE2\x82\xAC&"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure in this iteration, since one loop
        // covers all encodings.
        SCOPED_TRACE(c.name);
        const PadDocument doc = ReadPadDocument(c.bytes);
        ASSERT_TRUE(doc.parsed) << doc.error;
        EXPECT_EQ(doc[PadElement::Company_Name].text, c.company);
        EXPECT_TRUE(IsValidUtf8(doc[PadElement::Company_Name].text));
    }
}

TEST(PadReader, WhatDoesNotParseGivesNothing)
{
    // full is a well-formed two-element document; each case below breaks it, or is not XML at all.
    const std::string full = Pad("<Company_Name>Acme</Company_Name><Program_Name>Tool</Program_Name>");
    // The truncated case keeps 18 bytes from the start of <Program_Name>: the 14-byte tag plus the
    // 4 bytes of Tool, so both closing tags are missing.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", full.substr(0, full.find("<Program_Name>") + 18)},
        {"an HTML page", "<!DOCTYPE html><html><head><title>Not found</title></head><body><p>No such file<br>"
                         "<Company_Name>Acme</Company_Name></body></html>"},
        {"mismatched tags", "<r><Company_Name>Acme</Program_Name></r>"},
        {"empty", ""},
        {"plain text", "Company_Name Acme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PadDocument doc = ReadPadDocument(c.bytes);
        // A failed parse must report an error and expose no values, even though several of these
        // inputs hold a readable Company_Name before the point where they break.
        EXPECT_FALSE(doc.parsed);
        EXPECT_FALSE(doc.error.empty());
        EXPECT_FALSE(doc.AnyFound());
    }
}

// Entities declared in the DTD are left unexpanded: each reference comes back as its own literal
// text, not the named file's contents or the multiplied lol text, and the plain element after them
// still parses.
TEST(PadReader, DocumentTypeDeclarationsAreNeverExpanded)
{
    // An external entity naming a local file, and the exponential "laughs" of nested internal entities.
    const std::string doc1 =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE XML_DIZ_INFO [\n"
        "  <!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
        "  <!ENTITY lol \"lol\">\n"
        "  <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "  <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        "]>\n<XML_DIZ_INFO><Company_Name>&secret;</Company_Name><Program_Name>&lol3;</Program_Name>"
        "<Keywords>plain</Keywords></XML_DIZ_INFO>";
    const PadDocument doc = ReadPadDocument(doc1);
    ASSERT_TRUE(doc.parsed) << doc.error;
    EXPECT_EQ(doc[PadElement::Company_Name].text, "&secret;");
    EXPECT_EQ(doc[PadElement::Program_Name].text, "&lol3;");
    EXPECT_EQ(doc[PadElement::Keywords].text, "plain");
}

TEST(PadReader, AVeryDeepDocumentIsWalkedWithoutRecursion)
{
    // 200000 nested <a> elements; a reader that recursed once per level could exhaust the stack,
    // so this passes only with an iterative walk.
    const int depth = 200000;
    std::string bytes;
    for (int i = 0; i < depth; ++i)
        bytes += "<a>";
    bytes += "<Keywords>deep<b>er</b></Keywords>";
    for (int i = 0; i < depth; ++i)
        bytes += "</a>";
    const PadDocument doc = ReadPadDocument(bytes);
    ASSERT_TRUE(doc.parsed) << doc.error;
    // The <b> child's text joins the element's own text with no separator, as in the CDATA case
    // above.
    EXPECT_EQ(doc[PadElement::Keywords].text, "deeper");
}

// Every text field is set to old before each test, so an assertion can tell a field the apply step
// wrote from one it left alone.
class ApplyPadDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PadTextFields pairs each field's buffer with its width, and CopyField is given that
        // width so the copy respects the buffer size.
        for (const PadTextField& f : PadTextFields(m_data))
            CopyField(f.text, f.width, "old");
    }
    CPadData m_data;
};

TEST_F(ApplyPadDocumentTest, PresentElementsReplaceEmptyOnesEmptyAbsentOnesLeave)
{
    const PadDocument doc = ReadPadDocument(
        Pad("<Company_Name>Acme</Company_Name><General_Email></General_Email><Program_Version>2.0</Program_Version>"
            "<Sales_Phone>555</Sales_Phone>"));
    // Company_Name, Program_Version and Sales_Phone are present and replace old; General_Email is
    // present but empty and clears its field; all other elements are absent and leave old.
    ApplyPadDocument(doc, m_data);
    EXPECT_STREQ(m_data.m_company, "Acme");
    EXPECT_STREQ(m_data.m_email, "");
    EXPECT_STREQ(m_data.m_version, "2.0");
    EXPECT_STREQ(m_data.m_salephone, "555");
    EXPECT_STREQ(m_data.m_title, "old");
    EXPECT_STREQ(m_data.m_Program_Category_Class, "old");
    // Fields that no element fills are never touched.
    for (const char* field : {m_data.m_szurl, m_data.m_regnowid, m_data.m_shareitid, m_data.m_username,
                              m_data.m_password, m_data.m_category_addon1, m_data.m_shortdescript,
                              m_data.m_longdescript, m_data.m_telephone, m_data.m_category, m_data.m_supportphone})
        EXPECT_STREQ(field, "old");
}

TEST_F(ApplyPadDocumentTest, LongTextsAreCutToTheFieldWithoutSplittingACharacter)
{
    std::string keywords;
    // Grows in two-byte steps until it passes 1100 bytes, well beyond what the keywords field
    // keeps.
    while (keywords.size() < 1100)
        keywords += "\xC3\xB6";  // 2 bytes each: byte 1023 would split one
    const PadDocument doc = ReadPadDocument(Pad("<Keywords>" + keywords + "</Keywords><Program_Version>" +
                                                std::string(300, 'v') + "</Program_Version>"));
    ApplyPadDocument(doc, m_data);
    // 1023 bytes would end in the middle of a two-byte character, so the cut steps back to 1022;
    // the version text, all one-byte characters, is cut to 127 of its 300.
    EXPECT_EQ(std::string(m_data.m_keyword), keywords.substr(0, 1022));
    EXPECT_EQ(std::string(m_data.m_version), std::string(127, 'v'));
}

TEST_F(ApplyPadDocumentTest, EachElementFillsItsOwnField)
{
    CPadData& d = m_data;
    // Each row ties an element to the buffer it must fill; the pointers are read from the
    // fixture's data, so the checks below see what the apply step wrote through them.
    const std::pair<PadElement, const char*> expected[] = {
        {PadElement::Company_Name, d.m_company},
        {PadElement::Company_WebSite_URL, d.m_website},
        {PadElement::General_Email, d.m_email},
        {PadElement::Program_Name, d.m_title},
        {PadElement::Program_Specific_Category, d.m_Program_Specific_Category},
        {PadElement::Program_Category_Class, d.m_Program_Category_Class},
        {PadElement::Keywords, d.m_keyword},
        {PadElement::Char_Desc_80, d.m_description},
        {PadElement::Primary_Download_URL, d.m_download},
        {PadElement::Program_Version, d.m_version},
        {PadElement::Author_First_Name, d.m_firstname},
        {PadElement::Author_Last_Name, d.m_lastname},
        {PadElement::Application_Screenshot_URL, d.m_screeshot},
        {PadElement::Application_Order_URL, d.m_order},
        {PadElement::File_Size_K, d.m_size_k},
        {PadElement::File_Size_MB, d.m_size_m},
        {PadElement::Secondary_Download_URL, d.m_download2},
        {PadElement::Application_Info_URL, d.m_product},
        {PadElement::Program_Cost_Dollars, d.m_price},
        {PadElement::Program_OS_Support, d.m_os},
        {PadElement::Application_Icon_URL, d.m_icon},
        {PadElement::Country, d.m_country},
        {PadElement::City_Town, d.m_city},
        {PadElement::Address_1, d.m_address},
        {PadElement::Zip_Postal_Code, d.m_zip},
        {PadElement::State_Province, d.m_state},
        {PadElement::Sales_Phone, d.m_salephone},
    };
    // The row count must equal kPadElementCount, so adding an element without a row here fails the
    // test.
    ASSERT_EQ(std::size(expected), kPadElementCount);
    std::string inner;
    // Each element's name doubles as its value, so a field that got the wrong element shows
    // another element's name.
    for (const auto& [element, field] : expected)
        inner += std::string("<") + PadElementName(element) + ">" + PadElementName(element) + "</" +
                 PadElementName(element) + ">";
    ApplyPadDocument(ReadPadDocument(Pad(inner)), m_data);
    for (const auto& [element, field] : expected)
        EXPECT_STREQ(field, PadElementName(element));
}

}  // namespace
