// The list export's four formats over one small list.

#include "workspace/ListExport.h"

#include "core/MessageBox.h"
#include "platform/AtomicFile.h"
#include "tests/platform/TempDir.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace {

// The link list's six columns with the last one hidden, and two rows with the texts that need care.
ExportTable SmallList()
{
    // Six columns but only five in every expected output below: the width of 0 on "IP Address" is
    // what hides it, so no writer emits its caption or its cells.
    ExportTable table;
    table.columns = {{"Link URL", 330}, {"Link Title", 88}, {"Rank", 40}, {"Note", 48}, {"Email", 80}, {"IP Address", 0}};
    // The first row carries an ampersand, double quotes and a comma. The second carries an empty
    // title, a CRLF inside a cell, angle brackets and the control character 0x01. Each writer has
    // to encode these in its own way.
    table.rows = {
        {"http://a.test/?x=1&y=2", "Tom & \"Jerry\"", "3", "note, with comma", "", "10.0.0.1"},
        {"http://b.test/", "", "-", "line1\r\nline2 <x>\x01", "me@b.test", "10.0.0.2"},
    };
    return table;
}

// Same columns with no rows, so each format must still produce its caption row on its own.
ExportTable EmptyList()
{
    ExportTable table = SmallList();
    table.rows.clear();
    return table;
}

// A failed read is reported as a test failure but still returns whatever bytes were collected, so
// the following comparison also fails visibly instead of the test stopping here.
std::string ReadFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

// Routes every message the export would show into the messages vector, so a test can assert the
// exact texts or that none appeared. TearDown restores the sink that was set before, so later
// tests do not call into a destroyed fixture.
class ListExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the second argument, the message text, is kept. The first string is ignored.
        m_previous = SetMessageSink([this](const std::string&, const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override { SetMessageSink(m_previous); }

    TempDir dir;
    std::vector<std::string> messages;

private:
    // Sink that was active before SetUp, put back unchanged in TearDown.
    MessageSink m_previous;
};

// The extension matches without regard to case. Only ".htm" selects Html; ".html" falls through to
// Text like ".csv" and a bare name. The ".xml" in a folder name does not count, so only the final
// path component is looked at.
TEST(ListExportFormat, TheExtensionChoosesTheWriter)
{
    const struct {
        const char* path;
        ExportFormat format;
    } cases[] = {
        {"/t/links.xls", ExportFormat::Spreadsheet}, {"/t/links.XLSX", ExportFormat::Spreadsheet},
        {"/t/links.htm", ExportFormat::Html},        {"/t/links.HTM", ExportFormat::Html},
        {"/t/links.html", ExportFormat::Text},       {"/t/links.csv", ExportFormat::Text},
        {"/t/links.Xml", ExportFormat::Xml},         {"/t/links", ExportFormat::Text},
        {"/t/a.xml/links", ExportFormat::Text},      {"/t/links.TXT", ExportFormat::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFormatForPath(c.path), c.format) << c.path;
}

// The appended extension is upper case. A trailing dot is reused rather than doubled ("links."
// becomes "links.XML"). "v1.2" counts as having no known extension, so ".XLSX" is added after
// ".2".
TEST(ListExportFormat, TheChosenTypeGivesItsExtensionToANameWithoutAKnownOne)
{
    const struct {
        const char* typed;
        ExportFormat chosen;
        const char* path;
    } cases[] = {
        {"/t/links-nox", ExportFormat::Spreadsheet, "/t/links-nox.XLSX"},
        {"/t/links-nox", ExportFormat::Html, "/t/links-nox.HTM"},
        {"/t/links-nox", ExportFormat::Xml, "/t/links-nox.XML"},
        {"/t/links-nox", ExportFormat::Text, "/t/links-nox.TXT"},
        {"/t/links.", ExportFormat::Xml, "/t/links.XML"},
        {"/t/v1.2", ExportFormat::Spreadsheet, "/t/v1.2.XLSX"},
        {"/t/a.xml/links", ExportFormat::Html, "/t/a.xml/links.HTM"},
        // A known extension keeps the name and chooses the writer itself.
        {"/t/links.txt", ExportFormat::Spreadsheet, "/t/links.txt"},
        {"/t/links.Csv", ExportFormat::Xml, "/t/links.Csv"},
        {"/t/links.xls", ExportFormat::Text, "/t/links.xls"},
        {"/t/links.XLSX", ExportFormat::Html, "/t/links.XLSX"},
        {"/t/links.htm", ExportFormat::Text, "/t/links.htm"},
        {"/t/links.html", ExportFormat::Spreadsheet, "/t/links.html"},
        {"/t/links.xml", ExportFormat::Text, "/t/links.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportPathForChoice(c.typed, c.chosen), c.path) << c.typed;
}

// Each case writes a real file through ExportList and compares its bytes. HTML escapes &, " and
// angle brackets, keeps CRLF and 0x01, and writes an empty cell as &nbsp;. XML names elements by
// the caption without spaces and leaves quotes unescaped. It drops 0x01 and mixes CRLF and LF line
// ends. Text quotes only fields holding a comma, quote or line break, and doubles inner quotes.
TEST_F(ListExportTest, EachTextFormatHasItsExactLayout)
{
    const struct {
        const char* file;
        bool empty;
        std::string expected;
    } cases[] = {
        {"links.htm", false,
         "<meta charset=\"utf-8\"><table border=\"1\"><tr><td>Link URL</td><td>Link Title</td><td>Rank</td><td>Note</td><td>Email</td></tr>"
         "<tr><td>http://a.test/?x=1&amp;y=2</td><td>Tom &amp; &quot;Jerry&quot;</td><td>3</td><td>note, with comma</td>"
         "<td>&nbsp;</td></tr>"
         "<tr><td>http://b.test/</td><td>&nbsp;</td><td>-</td><td>line1\r\nline2 &lt;x&gt;\x01</td><td>me@b.test</td></tr>"},
        {"empty.htm", true,
         "<meta charset=\"utf-8\"><table border=\"1\"><tr><td>Link URL</td><td>Link Title</td><td>Rank</td><td>Note</td><td>Email</td></tr>"},
        {"links.xml", false,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<REPORT>\n"
         "<LINK>\r\n<LinkURL>http://a.test/?x=1&amp;y=2</LinkURL>\r\n<LinkTitle>Tom &amp; \"Jerry\"</LinkTitle>\r\n"
         "<Rank>3</Rank>\r\n<Note>note, with comma</Note>\r\n<Email></Email>\r\n</LINK>"
         "<LINK>\r\n<LinkURL>http://b.test/</LinkURL>\r\n<LinkTitle></LinkTitle>\r\n<Rank>-</Rank>\r\n"
         "<Note>line1\r\nline2 &lt;x&gt;</Note>\r\n<Email>me@b.test</Email>\r\n</LINK></REPORT>"},
        {"empty.xml", true, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<REPORT>\n</REPORT>"},
        {"links.txt", false,
         "Link URL,Link Title,Rank,Note,Email\r\n"
         "http://a.test/?x=1&y=2,\"Tom & \"\"Jerry\"\"\",3,\"note, with comma\",\r\n"
         "http://b.test/,,-,\"line1\r\nline2 <x>\x01\",me@b.test\r\n"},
        {"empty.csv", true, "Link URL,Link Title,Rank,Note,Email\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.file;
        ASSERT_TRUE(ExportList(c.empty ? EmptyList() : SmallList(), path)) << c.file;
        EXPECT_EQ(ReadFile(path), c.expected) << c.file;
    }
    // A successful export shows no message at all.
    EXPECT_TRUE(messages.empty());
}

// pugixml parsing proves the XML is well formed. Reading LinkTitle back gives the unescaped text,
// showing the entities round-trip.
TEST_F(ListExportTest, XmlOfTheExportIsWellFormed)
{
    pugi::xml_document doc;
    const std::string xml = BuildXmlExport(SmallList());
    ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
    EXPECT_STREQ(doc.child("REPORT").first_child().child_value("LinkTitle"), "Tom & \"Jerry\"");
}

// Twelve columns make sure nothing stops after ten. "Col 11" becomes the element name "Col11" with
// its space removed, and the text header ends with the last two captions.
TEST_F(ListExportTest, ColumnsBeyondTenAreWrittenToo)
{
    ExportTable wide;
    for (int i = 0; i < 12; ++i)
        wide.columns.push_back({"Col " + std::to_string(i), 10});
    wide.rows.push_back({});
    for (int i = 0; i < 12; ++i)
        wide.rows[0].push_back(std::to_string(i));
    const std::string xml = BuildXmlExport(wide);
    EXPECT_NE(xml.find("<Col11>11</Col11>"), std::string::npos);
    EXPECT_NE(BuildTextExport(wide).find("Col 10,Col 11\r\n"), std::string::npos);
}

// The cells of the workbook's one sheet, by row and column, read back with the unzip program.
struct Sheet {
    std::string name;
    // Keyed by zero-based (row, column); an empty cell that the workbook omits has no entry.
    std::map<std::pair<int, int>, std::string> cells;
};

// Runs unzip -p and collects its standard output. If popen fails the pointer is null, the loop
// never runs and an empty string comes back. The unique_ptr closes the pipe with pclose.
std::string Unzip(const std::string& archive, const std::string& member)
{
    const std::string command = "unzip -p '" + archive + "' '" + member + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, n);
    return out;
}

// Control characters are stored as _xHHHH_ escapes in the workbook's strings.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A match needs "_x", four characters and an underscore. For example "_x0001_" becomes
        // byte 1, and the index moves six places so the loop's increment also skips the closing
        // underscore. The bound check keeps the lookup of the closing underscore inside the text.
        if (text.compare(i, 2, "_x") == 0 && i + 6 < text.size() && text[i + 6] == '_') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 4), nullptr, 16));
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The shared strings part is loaded without a check. If it is missing, every cell index falls
// outside the empty table and reads back as "?".
Sheet ReadSheet(const std::string& path)
{
    Sheet sheet;
    pugi::xml_document book, strings, cells;
    const std::string bookXml = Unzip(path, "xl/workbook.xml");
    const std::string stringsXml = Unzip(path, "xl/sharedStrings.xml");
    const std::string sheetXml = Unzip(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(book.load_buffer(bookXml.data(), bookXml.size()));
    strings.load_buffer(stringsXml.data(), stringsXml.size());
    EXPECT_TRUE(cells.load_buffer(sheetXml.data(), sheetXml.size()));
    // The name ends up as the last sheet's name, which only matters because exactly one sheet is
    // expected.
    int sheets = 0;
    for (pugi::xml_node s : book.child("workbook").child("sheets").children("sheet")) {
        sheet.name = s.attribute("name").value();
        ++sheets;
    }
    EXPECT_EQ(sheets, 1);
    std::vector<std::string> shared;
    for (pugi::xml_node si : strings.child("sst").children("si"))
        shared.push_back(Unescape(si.child_value("t")));
    for (pugi::xml_node row : cells.child("worksheet").child("sheetData").children("row")) {
        for (pugi::xml_node c : row.children("c")) {
            const std::string ref = c.attribute("r").value();
            // Only the first letter gives the column, so references past column Z would be
            // misread; "C2" gives column 2, row 1.
            const int column = ref[0] - 'A';
            const int r = std::stoi(ref.substr(1)) - 1;
            EXPECT_STREQ(c.attribute("t").value(), "s") << ref;  // every cell is text
            const size_t index = std::stoul(c.child_value("v"));
            // An index beyond the table gives "?" so the mismatch shows in the map comparison
            // instead of an out-of-range access.
            sheet.cells[{r, column}] = index < shared.size() ? shared[index] : "?";
        }
    }
    return sheet;
}

TEST_F(ListExportTest, TheSpreadsheetHoldsNamesThenTextRows)
{
    const std::string path = dir / "links.xls";  // ".xls" is accepted and written as a workbook
    ASSERT_TRUE(ExportList(SmallList(), path));
    // "PK" is the zip signature: even ".xls" yields a zipped workbook.
    EXPECT_EQ(ReadFile(path).substr(0, 2), "PK");
    Sheet sheet = ReadSheet(path);
    EXPECT_EQ(sheet.name, "Exceldemo");
    // The header row uses the captions without spaces. The empty title and empty email have no
    // entries, so empty cells are not written. The hidden column is absent, and 0x01 survives
    // through the _x0001_ escape.
    const std::map<std::pair<int, int>, std::string> expected = {
        {{0, 0}, "LinkURL"}, {{0, 1}, "LinkTitle"}, {{0, 2}, "Rank"}, {{0, 3}, "Note"}, {{0, 4}, "Email"},
        {{1, 0}, "http://a.test/?x=1&y=2"}, {{1, 1}, "Tom & \"Jerry\""}, {{1, 2}, "3"}, {{1, 3}, "note, with comma"},
        {{2, 0}, "http://b.test/"}, {{2, 2}, "-"}, {{2, 3}, "line1\r\nline2 <x>\x01"}, {{2, 4}, "me@b.test"},
    };
    EXPECT_EQ(sheet.cells, expected);

    const std::string emptyPath = dir / "empty.xlsx";
    ASSERT_TRUE(ExportList(EmptyList(), emptyPath));
    Sheet empty = ReadSheet(emptyPath);
    // Five caption cells and nothing else.
    EXPECT_EQ(empty.cells.size(), 5u);
    EXPECT_EQ(empty.cells[std::make_pair(0, 4)], "Email");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ListExportTest, AFileThatCannotBeCreatedShowsTheMessage)
{
    // Tests run as root, for whom a read-only folder is writable: a folder path through a regular
    // file can be created by nobody.
    const std::string blocker = dir / "plain-file";
    std::ofstream(blocker) << "old";
    // All four writers fail in the same way and show the same single message.
    for (const char* name : {"links.htm", "links.xml", "links.xlsx", "links.txt"}) {
        // Cleared per name so each format is checked for exactly one message of its own.
        messages.clear();
        EXPECT_FALSE(ExportList(SmallList(), blocker + "/" + name)) << name;
        EXPECT_EQ(messages, std::vector<std::string>{"Create file error!"}) << name;
    }
}

}  // namespace
