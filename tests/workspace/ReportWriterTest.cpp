// The HTML report writer and the submission report, without a window: escaping, the report's layout,
// the C-locale date under a German locale, and files that cannot be written.

#include "tests/support/GermanLocale.h"
#include "workspace/HtmlWriter.h"
#include "workspace/SubmitReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF bytes as written, so the exact-text comparisons hold.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TempFolder {
public:
    TempFolder()
    {
        std::string dir = (fs::temp_directory_path() / "report-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, which is why the non-const string's
        // data is passed.
        path = mkdtemp(dir.data());
    }
    ~TempFolder()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// 2026-03-05 14:07 local time.
std::time_t SampleTime()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // Months count from zero, so 2 is March; tm_isdst of -1 lets mktime decide whether daylight
    // time applies.
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Ampersand, angle brackets and double quote are escaped. A single quote and UTF-8 bytes pass
// through. An existing entity is escaped again, because "&amp;" gives "&amp;amp;".
TEST(HtmlWriter, EscapesMarkupCharacters)
{
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"&amp;", "&amp;amp;"},
        {"caf\xc3\xa9 'x'", "caf\xc3\xa9 'x'"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlEscape(c.text), c.escaped) << c.text;
}

TEST(HtmlWriter, WritesTheDocumentWithEscapedTextsOnClose)
{
    TempFolder folder;
    const fs::path path = folder.path / "links.html";
    HtmlFile* file = HtmlFileOpen(path.string());
    ASSERT_NE(file, nullptr);
    // Nothing reaches the disk before the report is complete.
    EXPECT_FALSE(fs::exists(path));
    HtmlWriteParagraph(file, "a<b", HTML_ALIGN_CENTER);
    // An alignment value that is not one of the known constants writes nothing: the expected text
    // holds only the centred paragraph.
    HtmlWriteParagraph(file, "ignored", 7);
    HtmlWriteLineBreak(file);
    HtmlWriteText(file, "x&y");
    HtmlBeginTable(file);
    // An empty cell becomes &nbsp;. HtmlCell writes a link whose address and text are both
    // escaped.
    HtmlWriteRow(file, {"Link URL", "", HtmlCell("T\"1", "http://a.test/?q=1&r=<2>")});
    // A row with no cells still writes its tr pair and newline.
    HtmlWriteRow(file, {});
    ASSERT_EQ(HtmlFileClose(file), 0);
    EXPECT_EQ(ReadFile(path),
              "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n\n"
              "<html xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
              "\t\t\t   <head><meta charset=\"utf-8\"><title></title></head><body>\n\n"
              "<p align=\"center\" ><font face=\"Arial\" size=\"2\">a&lt;b</font></p>"
              "<br>x&amp;y"
              "<TABLE id=srcTb WIDTH=\"85%\" BORDER=1 CELLSPACING=1 CELLPADDING=1>\n"
              "<tr><td >Link URL</td><td >&nbsp;</td>"
              "<td ><a href=\"http://a.test/?q=1&amp;r=&lt;2&gt;\">T&quot;1</a></td></tr>\n"
              "<tr></tr>\n"
              "</body></html>");
}

TEST(HtmlWriter, AFileThatCannotBeWrittenFailsAndLeavesTheOldOne)
{
    TempFolder folder;
    // The folder named in the path is a regular file: no one, root included, can create a file in it.
    const fs::path notAFolder = folder.path / "plain-file";
    std::ofstream(notAFolder) << "x";
    // Open fails at once when the file cannot be created: through a regular file, in a missing
    // folder, or with an empty path.
    EXPECT_EQ(HtmlFileOpen((notAFolder / "report.html").string()), nullptr);
    EXPECT_EQ(HtmlFileOpen((folder.path / "missing" / "report.html").string()), nullptr);
    EXPECT_EQ(HtmlFileOpen(""), nullptr);

    // The folder goes away between opening and closing: the close reports the failure.
    const fs::path later = folder.path / "later";
    fs::create_directory(later);
    HtmlFile* file = HtmlFileOpen((later / "report.html").string());
    ASSERT_NE(file, nullptr);
    // The folder is swapped for a file after opening, so only the close can detect it and it
    // returns -1.
    fs::remove(later);
    std::ofstream(later) << "now a file";
    EXPECT_EQ(HtmlFileClose(file), -1);
    EXPECT_EQ(HtmlFileClose(nullptr), -1);

    // A report over an existing file replaces it whole only when it is written.
    const fs::path target = folder.path / "old.html";
    std::ofstream(target) << "old report";
    HtmlFile* again = HtmlFileOpen(target.string());
    ASSERT_NE(again, nullptr);
    HtmlWriteText(again, "new");
    ASSERT_EQ(HtmlFileClose(again), 0);
    EXPECT_NE(ReadFile(target).find("new"), std::string::npos);
}

// Each row holds cells, a state and a message. The empty state is shown with the first label
// passed to FormatSubmitReport. The Submit-OK row's message is not printed, because only error
// rows show theirs.
SubmitReportData SmallReport()
{
    SubmitReportData data;
    data.headingLabel = "Website";
    data.headingValue = "http://www.shop.test/?a=1&b=2";
    data.details = {{"Title", "Fish & <Chips>"}, {"Contact Email", "\"owner\"@shop.test"}};
    data.when = SampleTime();
    data.captions = {"Submit State", "Search Engine", ""};
    data.rows = {
        {{"", "Alpha", "x"}, "", "never shown"},
        {{"Submit-Error", "Beta <b>", "y"}, "Submit-Error", "Host <not> found & gone"},
        {{"Submit-OK", "Gamma", "z"}, "Submit-OK", "Already Submited!"},
    };
    return data;
}

// The Un-Submit row's first cell has no centring paragraph while the other state cells do. The
// empty third caption prints as two spaces. The date uses English month names whatever the locale.
const char kSmallReport[] =
    "<meta charset=\"utf-8\"><h2>Website : http://www.shop.test/?a=1&amp;b=2</h2>\t\n\t\n"
    "<p><font face=\"Arial\" size=\"2\">Title : Fish &amp; &lt;Chips&gt;</font></p>\t\n"
    "<p><font face=\"Arial\" size=\"2\">Contact Email : &quot;owner&quot;@shop.test</font></p>\t\n"
    "<p><font face=\"Arial\" size=\"2\">Date :March 05, 2026 : 14:07 </font></p>\t\n\t\n"
    "<table border=\"1\" cellpadding=\"6\" cellspacing=\"1\"><tr>"
    "<td><p align=\"center\">Submit State</td><td><p align=\"center\">Search Engine</td>"
    "<td><p align=\"center\">  </td><td>Submit Message</td></tr>"
    "<tr><td>Un-Submit</td><td><p align=\"center\">Alpha</td><td><p align=\"center\">x</td><td>&nbsp;</td></tr>"
    "<tr><td><p align=\"center\">Submit-Error</td><td><p align=\"center\">Beta &lt;b&gt;</td>"
    "<td><p align=\"center\">y</td><td>Host &lt;not&gt; found &amp; gone</td></tr>"
    "<tr><td><p align=\"center\">Submit-OK</td><td><p align=\"center\">Gamma</td><td><p align=\"center\">z</td>"
    "<td>&nbsp;</td></tr>";

TEST(SubmitReport, ListsDetailsAndRowsEscapedWithMessagesOfErrorRowsOnly)
{
    // The second argument names empty states and the third is the state whose messages are
    // printed; every other row gets &nbsp;.
    EXPECT_EQ(FormatSubmitReport(SmallReport(), "Un-Submit", "Submit-Error"), kSmallReport);
}

TEST(SubmitReport, DatesAreTheSameUnderAGermanLocale)
{
    ScopedGermanLocale german;
    ASSERT_TRUE(german.ok) << "the de_DE.UTF-8 locale could not be made";
    // The locale is in effect: the C library's own formatting now speaks German.
    const std::time_t when = SampleTime();
    // strftime in the active locale gives the German month name, so the locale really took effect
    // before the report is compared.
    std::tm local{};
    localtime_r(&when, &local);
    char month[64];
    std::strftime(month, sizeof month, "%B", &local);
    ASSERT_STREQ(month, "M\xc3\xa4rz");
    EXPECT_EQ(FormatSubmitReport(SmallReport(), "Un-Submit", "Submit-Error"), kSmallReport);
    // FormatTimeC formats in the C locale, so the day and month come out in English even under the
    // German locale.
    EXPECT_EQ(FormatTimeC("  %A, %B %d, %Y", when), "  Thursday, March 05, 2026");
}

TEST(SubmitReport, WritesTheFileOrFailsWithoutOne)
{
    TempFolder folder;
    const fs::path path = folder.path / "shop.HTM";
    ASSERT_TRUE(WriteSubmitReportFile(path.string(), SmallReport(), "Un-Submit", "Submit-Error"));
    EXPECT_EQ(ReadFile(path), kSmallReport);

    const fs::path notAFolder = folder.path / "plain-file";
    std::ofstream(notAFolder) << "x";
    // A failed write leaves no partial file behind.
    EXPECT_FALSE(WriteSubmitReportFile((notAFolder / "r.HTM").string(), SmallReport(), "Un-Submit", "Submit-Error"));
    EXPECT_FALSE(fs::exists(notAFolder / "r.HTM"));
    EXPECT_FALSE(WriteSubmitReportFile("", SmallReport(), "Un-Submit", "Submit-Error"));
}

// The second label of a longer host, the first of a shorter one: never the hidden ".HTM".
TEST(SubmitReport, ProposesAVisibleFileNameFromTheHost)
{
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://www.shop.example/", "shop.HTM"},
        {"https://a.b.c.d/x", "b.HTM"},
        {"http://acme.com/", "acme.HTM"},
        {"http://localhost/", "localhost.HTM"},
        {"http://x/", "*.HTM"},
        {"not an address", "*.HTM"},
        {"", "*.HTM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubmitReportDefaultName(c.url), c.name) << c.url;
}

}  // namespace
