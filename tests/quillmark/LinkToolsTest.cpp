/*
 * Tests the pure link helpers one by one: the case-folding substring search, extracting an e-mail
 * address from a result page, building service and result-page addresses from settings, filtering
 * and unwrapping result-page anchors, and building and writing the HTML links report. Table-driven
 * cases feed each helper fixed inputs and compare exact outputs. Only the fixture-based tests
 * touch settings, and each gets a fresh configuration home inside a temporary folder. No network
 * or threads are involved.
 */
#include "quillmark/core/BackLinkRules.h"
#include "quillmark/core/EmailFinder.h"
#include "quillmark/core/LinkServices.h"
#include "quillmark/core/LinksReportWriter.h"
#include "core/TextUtil.h"
#include "platform/SettingsStore.h"
#include "tests/platform/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture for tests that read or write service addresses; each test starts with default settings
// because its configuration home is a new empty temporary folder.
class LinkToolsTest : public ::testing::Test {
protected:
    // The configuration home must exist before any setting is read; TearDown drops it before the
    // TempDir member is destroyed, since members are destroyed in reverse order.
    void SetUp() override { m_configHome = std::make_unique<ScopedConfigHome>(m_dir.Path()); }
    void TearDown() override { m_configHome.reset(); }
    TempDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_configHome;
};

// ---- FindNoCase ----

TEST(FindNoCase, FindsTextWithinTheRangeWithoutRegardToAsciiCase)
{
    struct Case {
        const char* hay;
        size_t endAt;       // end = hay + endAt
        const char* text;
        long expected;      // offset, or -1 for none
    };
    // endAt lets a case end the range before the string's end, so a match running past the end
    // position is refused even when the bytes are there.
    const Case cases[] = {
        {"Hello World", 11, "world", 6},
        {"Hello World", 11, "WORLD", 6},
        {"Hello World", 11, "o w", 4},
        {"Hello World", 10, "world", -1},   // would run past the end position
        {"Hello World", 11, "", 0},        // the empty text at begin
        {"", 0, "", -1},                   // ... but not in an empty range
        {"abc", 3, "abcd", -1},
        {"a\xC3\xA9z", 4, "\xC3\x89", -1},  // bytes beyond ASCII compare exactly
        {"a\xC3\xA9z", 4, "\xC3\xA9", 1},
        {"x@<b>", 5, "@", 1},
        {"[a]", 3, "{A}", -1},             // only letters fold: '[' is not '{'
    };
    for (const Case& c : cases) {
        const char* found = FindNoCase(c.hay, c.hay + c.endAt, c.text);
        // A null result becomes -1 so that "not found" and offsets share one comparison.
        const long offset = found ? static_cast<long>(found - c.hay) : -1;
        EXPECT_EQ(offset, c.expected) << "\"" << c.hay << "\" / \"" << c.text << "\" to " << c.endAt;
    }
}

// ---- The e-mail finder ----

TEST(EmailFinder, TakesTheLocalPartBeforeAMarkedUpHost)
{
    struct Case {
        const char* page;
        const char* host;
        const char* expected;
    };
    // Accepted local parts run 2 to 19 characters: "x" and the 20-letter run are refused, while
    // "ab" and the 19-letter run pass. The run must follow a space that is not the page's first
    // byte, and the host must come right after the markup following the at sign.
    const Case cases[] = {
        {"Write to info@<b>example.com</b> today", "example.com", "info@example.com"},
        {"Write to INFO@<em>EXAMPLE.COM</em> and more text", "example.com", "INFO@example.com"},
        {"Write to x@<b>example.com</b> today", "example.com", ""},                   // one character
        {"Write to ab@<b>example.com</b> today", "example.com", "ab@example.com"},     // two
        {"Write to abcdefghijklmnopqrs@<b>example.com</b> x", "example.com", "abcdefghijklmnopqrs@example.com"},
        {"Write to abcdefghijklmnopqrst@<b>example.com</b> x", "example.com", ""},     // twenty
        {"Write to info@example.com but sales@<b>example.com</b> too", "example.com", "sales@example.com"},
        {"Write to info@<b>other.org</b> or help@<b>example.com</b> thanks", "example.com", "help@example.com"},
        {"Write to:info@<b>example.com</b> today", "example.com", ""},                 // no space before
        {"info@<b>example.com</b> today", "example.com", ""},                          // run starts the page
        {" info@<b>example.com</b> today", "example.com", ""},                         // space is the first byte
        {"Write to in.fo@<b>example.com</b> today", "example.com", ""},                // "." ends the run
        {"Write to info@<b>" "xxxxxxxxxxxxxxxxxxxx" "example.com</b> x", "example.com", ""},  // host too far
        {"Write to my-mail@<b>example.com</b> today", "example.com", "my-mail@example.com"},
    };
    // The window after the at sign must end inside the page: a tail of text follows every case.
    for (const Case& c : cases) {
        // A tail is appended because the finder reads a window past the at sign; without it, the
        // window would reach the page's end and every case would give an empty result.
        const std::string page = std::string(c.page) + " and a tail of text";
        EXPECT_EQ(FindEmailInSearchPage(page.data(), page.size(), c.host), c.expected) << c.page;
    }
    // The same address with nothing after the closing tag gives no result, because the window
    // after the at sign runs past the page's end.
    const std::string shortPage = "Write to info@<b>example.com</b>";
    EXPECT_EQ(FindEmailInSearchPage(shortPage.data(), shortPage.size(), "example.com"), "");
}

TEST(EmailFinder, TheHostIsSearchedWithoutWwwInLowerCase)
{
    EXPECT_EQ(EmailSearchHost("WWW.Example.COM"), "example.com");
    EXPECT_EQ(EmailSearchHost("www.example.com"), "example.com");
    EXPECT_EQ(EmailSearchHost("shop.wWw.example.com"), "shop.example.com");
    EXPECT_EQ(EmailSearchHost("example.com"), "example.com");
}

TEST(EmailFinder, TheAddressIsCutTo63Characters)
{
    // "info@" (5) plus a 64-character host gives 69 characters, and the result keeps only the
    // first 63.
    const std::string host = std::string(60, 'h') + ".com";
    const std::string page = "Write to info@<b>" + host + "</b> and a long tail of text";
    const std::string found = FindEmailInSearchPage(page.data(), page.size(), host);
    EXPECT_EQ(found.size(), 63u);
    EXPECT_EQ(found.substr(0, 6), "info@h");
}

// ---- Addresses of the services and the result pages ----

TEST_F(LinkToolsTest, ServiceAddressesAreSettingsWithDefaults)
{
    // Each service is run through the same cycle: default, set, read back trimmed, then cleared
    // back to the default.
    for (LinkService s : {LinkService::GoogleResults, LinkService::YahooResults, LinkService::WebSearch}) {
        EXPECT_EQ(GetLinkServiceAddress(s), LinkServiceDefault(s));
        // Surrounding spaces, the newline and the trailing slash are all dropped on storage, so
        // the base can be joined with "/search" without a double slash.
        ASSERT_TRUE(SetLinkServiceAddress(s, " http://127.0.0.1:8080/ \n"));
        EXPECT_EQ(GetLinkServiceAddress(s), "http://127.0.0.1:8080");
        // An empty address clears the stored value, and reading falls back to the default.
        ASSERT_TRUE(SetLinkServiceAddress(s, ""));
        EXPECT_EQ(GetLinkServiceAddress(s), LinkServiceDefault(s));
    }
    // Each service address is kept as a file named after its key in the settings folder, and this
    // checks the file for one service.
    std::ifstream stored(CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark") + "/linksearchyahoourl");
    EXPECT_TRUE(stored.good());
}

TEST_F(LinkToolsTest, BuildSearchUrlEncodesTheQuery)
{
    ASSERT_TRUE(SetLinkServiceAddress(LinkService::WebSearch, "http://127.0.0.1:9"));
    char out[1024];
    BuildSearchUrl("example.com", out, sizeof out, 0);
    EXPECT_STREQ(out, "http://127.0.0.1:9/search?q=example.com&num=100&newwindow=1&start=0&filter=0");
    // Space, '&', '=' and '#' are percent-encoded, so the query cannot add parameters or a
    // fragment; the last argument becomes the start value.
    BuildSearchUrl("a b&c=d#e", out, sizeof out, 200);
    EXPECT_STREQ(out, "http://127.0.0.1:9/search?q=a%20b%26c%3Dd%23e&num=100&newwindow=1&start=200&filter=0");
    // With a 20-byte buffer, the address is cut to 19 characters plus the terminator instead of
    // overflowing.
    char small[20];
    BuildSearchUrl("example.com", small, sizeof small, 0);
    EXPECT_EQ(std::strlen(small), 19u);
}

TEST_F(LinkToolsTest, ResultPagesFollowEachOtherByOneHundred)
{
    ASSERT_TRUE(SetLinkServiceAddress(LinkService::GoogleResults, "http://127.0.0.1:1"));
    ASSERT_TRUE(SetLinkServiceAddress(LinkService::YahooResults, "http://127.0.0.1:2/"));
    // Value-initialised so that nstart begins at 0; each NextResultPageUrl call uses nstart and
    // then adds 100.
    SEARCHJOB google{};
    google.nengine = LINKSEARCH_GOOGLE;
    CopyField(google.szsiteurl, "http://www.example.com/index.html");
    EXPECT_EQ(NextResultPageUrl(google, ResultPageService(google.nengine)),
              "http://127.0.0.1:1/search?q=link%3Awww.example.com&num=100&newwindow=1&start=0&filter=0");
    // The second call gives start=100 and leaves nstart at 200, ready for a third page.
    EXPECT_EQ(NextResultPageUrl(google, ResultPageService(google.nengine)),
              "http://127.0.0.1:1/search?q=link%3Awww.example.com&num=100&newwindow=1&start=100&filter=0");
    EXPECT_EQ(google.nstart, 200);

    SEARCHJOB yahoo{};
    yahoo.nengine = LINKSEARCH_YAHOO;
    CopyField(yahoo.szsiteurl, "http://example.com/");
    // This engine sends the whole site address, percent-encoded, where the other sends "link:"
    // plus the host alone.
    EXPECT_EQ(NextResultPageUrl(yahoo, ResultPageService(yahoo.nengine)), "http://127.0.0.1:2/advsearch?p=http%3A%2F%2Fexample.com&b=0&bwm=i&bwmo=&bwmf=u");

    SEARCHJOB odd{};
    odd.nengine = LINKSEARCH_GOOGLE;
    // The host taken from this address contains '&', '=' and a space, and all of them end up
    // encoded inside q.
    CopyField(odd.szsiteurl, "http://ex&start=9 x.example/");   // a host that would add a parameter
    EXPECT_EQ(NextResultPageUrl(odd, ResultPageService(odd.nengine)),
              "http://127.0.0.1:1/search?q=link%3Aex%26start%3D9%20x.example&num=100&newwindow=1&start=0&filter=0");

    SEARCHJOB reserved{};
    // Engine number 1 has no result-page service: the address is empty and nstart stays at 0.
    reserved.nengine = 1;
    CopyField(reserved.szsiteurl, "http://example.com/");
    EXPECT_EQ(NextResultPageUrl(reserved, ResultPageService(reserved.nengine)), "");
    EXPECT_EQ(reserved.nstart, 0);
}

// ---- Anchors of the result pages ----

TEST(BackLinkRules, CandidatesAndEngineFilters)
{
    EXPECT_FALSE(IsCandidateAddress("http://a"));    // 8 characters
    EXPECT_TRUE(IsCandidateAddress("http://ab"));    // 9

    struct Case {
        int engine;
        const char* address;
        const char* text;
        bool accepted;
        const char* after;   // the address after the filters
    };
    // 19 characters of prefix plus 493 letters make exactly 512 characters, which passes; tooLong
    // adds one more character and is refused.
    const std::string longAddress = "http://example.com/" + std::string(512 - 19, 'a');
    const std::string tooLong = longAddress + "b";
    const Case cases[] = {
        {LINKSEARCH_GOOGLE, "http://links.example.org/page", "A page", true, "http://links.example.org/page"},
        {LINKSEARCH_GOOGLE, "http://www.google.com/search?q=x", "More", false, nullptr},
        {LINKSEARCH_GOOGLE, "http://www.youtube.com/watch", "Video", false, nullptr},
        {LINKSEARCH_GOOGLE, "http://host.example/search?q=cache:abc", "Cached", false, nullptr},
        {LINKSEARCH_GOOGLE, "http://www.GOOGLE.com/about", "About", true, nullptr},   // case-sensitive filters
        {LINKSEARCH_GOOGLE, "javascript:void(0)", "Next", false, nullptr},
        {LINKSEARCH_GOOGLE, "ftp://files.example.org/x", "Files", false, nullptr},
        {LINKSEARCH_GOOGLE, "mailto:someone@example.org", "Mail", false, nullptr},
        {LINKSEARCH_GOOGLE, "HTTPS://secure.example.org/", "S", true, nullptr},
        {LINKSEARCH_GOOGLE, longAddress.c_str(), "Long", true, nullptr},
        {LINKSEARCH_GOOGLE, tooLong.c_str(), "Too long", false, nullptr},
        {LINKSEARCH_YAHOO, "http://rds.yahoo.com/_ylt=x/**http%3A%2F%2Flinker.example.net%2Fa%3Fb%3Dc", "Linker",
         true, "http://linker.example.net/a?b=c"},
        {LINKSEARCH_YAHOO, "http://rds.yahoo.com/_ylt=x/**http%3A%2F%2Flinker.example.net%2F", "cACHED", false,
         nullptr},   // not unwrapped: the address keeps "yahoo."
        {LINKSEARCH_YAHOO, "http://rds.yahoo.com/_ylt=x/**javascript%3Aalert(1)", "Bad", false, nullptr},
        {LINKSEARCH_YAHOO, "http://rds.yahoo.com/_ylt=x/**ftp%3A%2F%2Fx.example%2F", "Bad", false, nullptr},
        {LINKSEARCH_YAHOO, "http://rds.yahoo.com/_ylt=x/**http%3A%2F%2Flinker.example.net%2Fa%00b", "NUL", false,
         nullptr},   // would be stored as "http://linker.example.net/a"
        {LINKSEARCH_YAHOO, "http://siteexplorer.search.example/x", "S", false, nullptr},
        {LINKSEARCH_YAHOO, "http://ysearchblog.example/x", "S", false, nullptr},
        {LINKSEARCH_YAHOO, "http://host.example/cache?x", "S", false, nullptr},
        {LINKSEARCH_YAHOO, "http://plain.example.org/", "Plain", true, "http://plain.example.org/"},
        {1, "http://plain.example.org/", "Plain", false, nullptr},
    };
    for (const Case& c : cases) {
        // The candidate is passed by reference, so the filter can rewrite its address, and the
        // check on after reads that rewritten value.
        LinkCandidate candidate{c.address, c.text};
        EXPECT_EQ(PassesEngineFilters(c.engine, candidate), c.accepted) << c.engine << " " << c.address;
        // Only cases with an expected address check the rewrite; nullptr means the address is not
        // compared.
        if (c.after) {
            EXPECT_EQ(candidate.address, c.after);
        }
    }
    // The explicit length of 28 keeps the embedded NUL and the 'b' after it, so an address that a
    // C string would cut short is refused.
    LinkCandidate withNul{std::string("http://links.example.org/a\0b", 28), "NUL"};
    EXPECT_FALSE(PassesEngineFilters(LINKSEARCH_GOOGLE, withNul));
}

TEST(BackLinkRules, FoundLinkTextsAreCutOnCharacterBoundaries)
{
    std::string text;
    // Every character is two bytes, so a cut at any odd byte count would split a character.
    for (int i = 0; i < 300; ++i)
        text += "\xC3\xA9";   // 600 bytes of two-byte characters
    LinkCandidate candidate{"http://x.example.org/", text};
    std::unique_ptr<LINKINFO> link(NewFoundLink(candidate));
    ASSERT_TRUE(link);
    EXPECT_EQ(FieldText(link->m_szlink), "http://x.example.org/");
    const std::string stored = FieldText(link->m_szlinktext);
    // 600 bytes are cut to 512; since 512 is even, the cut falls between characters.
    EXPECT_EQ(stored.size(), 512u);
    EXPECT_TRUE(IsValidUtf8(stored));
    // A new found link has rank 0, no add time and an empty e-mail.
    EXPECT_EQ(link->m_pagerank, 0);
    EXPECT_EQ(link->m_addtime, 0);
    EXPECT_STREQ(link->m_email, "");
}

// ---- The links report ----

LINKREPORTROW Row(const char* url, const char* title, const char* rank, const char* state)
{
    // Value-initialised so that the fields CopyField does not fill stay zeroed.
    LINKREPORTROW row{};
    CopyField(row.szlinkurl, url);
    CopyField(row.szlinktitle, title);
    CopyField(row.szlinkrank, rank);
    CopyField(row.szlinkstate, state);
    return row;
}

// Returns a fixed date shared by the date formatter, the report and the file-writing test.
std::tm SampleDate()
{
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 4;
    // tm_wday is set by hand because nothing here normalises the struct, and the formatted date
    // includes the weekday name.
    date.tm_wday = 3;
    return date;
}

TEST(LinksReport, TitleHeaderRowsAndLineEnds)
{
    // The formatted date starts with two spaces, which is why the report title below shows a
    // double space after the site address.
    EXPECT_EQ(FormatLinksReportDate(SampleDate()), "  Wednesday, March 04, 2026");
    const std::vector<LINKREPORTROW> rows = {
        Row("http://a.example.org/x?a=1&b=2", "Tom & <Jerry>", "5", kLinkStateOk),
        Row("javascript:alert(1)", "Script", "0", "Connect the Url error!"),
        Row("http://b.example.org/\"onmouseover=\"x", "", "-1", kLinkStateRemoved),
    };
    // Each row checks one escaping rule: '&', '<' and '>' in text, a non-web address, and quotes
    // inside an address.
    const std::string html = BuildLinksReport("http://www.example.com/", SampleDate(), rows);

    EXPECT_NE(html.find("<p align=\"center\" ><font face=\"Arial\" size=\"2\">http://www.example.com/  Wednesday, "
                        "March 04, 2026</font></p><br><br>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td >Link URL</td><td >Link Title</td><td >Page Rank</td><td >State</td></tr>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td ><a href=\"http://a.example.org/x?a=1&amp;b=2\">http://a.example.org/x?a=1&amp;b=2"
                        "</a></td><td >Tom &amp; &lt;Jerry&gt;</td><td >5</td><td >OK</td></tr>\r\n"),
              std::string::npos);
    // Only a web address becomes a link; quotes cannot leave the attribute; an empty cell is a blank.
    EXPECT_NE(html.find("<td >javascript:alert(1)</td>"), std::string::npos);
    // A javascript: address appears only as plain text, never as an href.
    EXPECT_EQ(html.find("href=\"javascript"), std::string::npos);
    EXPECT_NE(html.find("href=\"http://b.example.org/&quot;onmouseover=&quot;x\""), std::string::npos);
    // An empty title becomes &nbsp;, so the cell is not empty.
    EXPECT_NE(html.find("<td >&nbsp;</td><td >-1</td><td >Link URL Removed!</td>"), std::string::npos);
    // Every line ends in CR LF.
    for (size_t pos = html.find('\n'); pos != std::string::npos; pos = html.find('\n', pos + 1))
        ASSERT_TRUE(pos > 0 && html[pos - 1] == '\r') << pos;
    // The report ends in "</body></html>" with no line end after it.
    EXPECT_EQ(html.substr(html.size() - 14), "</body></html>");
}

TEST(LinksReport, WritesToAPathLongerThan260Characters)
{
    TempDir dir;
    std::string folder = dir.Path();
    // 60-letter folders are appended until the folder path reaches 300 characters, past the 260
    // limit that the test guards.
    while (folder.size() < 300)
        folder += "/" + std::string(60, 'd');
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/example.com-2026-03-04.html";
    ASSERT_GT(path.size(), 260u);
    // An empty row list still writes a full report, with the header row followed by the table's
    // end.
    ASSERT_TRUE(WriteLinksReport(path, "http://example.com/", SampleDate(), {}));
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(content.str().find("State</td></tr>\r\n</TABLE>"), std::string::npos);
    // A folder that does not exist is not created; the write fails and returns false.
    EXPECT_FALSE(WriteLinksReport(dir / "missing/folder/r.html", "http://example.com/", SampleDate(), {}));
}

}  // namespace
