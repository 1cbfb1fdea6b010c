/*
 * Turns an ExportTable into a file in one of four formats. ExportList picks the writer from the
 * path's extension. Every writer asks ExportedColumns for the columns to write and Cell for each
 * text, so short rows read as empty cells. The HTML, XML and comma-separated writers build the
 * whole content in memory, each with its own escaping, and hand it to WriteFileAtomic. The
 * spreadsheet writer lets libxlsxwriter write a workbook inside a temporary folder, then copies
 * the bytes to the target the same way. Any failure reaches the user as one message and a false
 * result.
 */
#include "ListExport.h"

#include "core/MessageBox.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kCreateFileError[] = "Create file error!";
constexpr char kSheetName[] = "Exceldemo";

// A row may hold fewer cells than the table has columns. A missing cell reads as the static empty
// string, which outlives the call, so the returned reference stays valid; the row index itself
// must be in range.
const std::string& Cell(const ExportTable& table, size_t row, size_t column)
{
    static const std::string empty;
    const std::vector<std::string>& cells = table.rows[row];
    return column < cells.size() ? cells[column] : empty;
}

// Works byte by byte: UTF-8 sequences pass through unchanged, since none of their bytes falls in
// the ASCII range the cases test.
std::string HtmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Length of the UTF-8 sequence at s[i] and its code point; 0 for a byte that starts no valid sequence.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before any byte past the first is
    // read.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, then 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below kMin[2] = 0x80), values past U+10FFFF and
    // UTF-16 surrogates.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool IsXmlChar(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Character data of an element: the predefined entities for '&', '<' and '>', and characters that
// XML 1.0 does not allow (control characters, broken UTF-8) left out.
std::string XmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        // A byte that starts no valid sequence is dropped alone, and decoding resumes at the next
        // byte.
        if (len == 0) {
            ++i;
            continue;
        }
        // Quotes are kept as they are, because the result is used only as element content.
        if (IsXmlChar(cp)) {
            if (cp == '&')
                out += "&amp;";
            else if (cp == '<')
                out += "&lt;";
            else if (cp == '>')
                out += "&gt;";
            else
                out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

// A field of the comma-separated text: as it stands, or quoted (quotes doubled) when it holds a
// comma, a quote or a line break, so that it stays one field.
std::string TextField(std::string_view text)
{
    // Example: a,"b becomes "a,""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Shared by the three text writers, so each failure shows the same message.
bool WriteOrTell(const std::string& path, const std::string& content)
{
    if (WriteFileAtomic(path, content.data(), content.size()))
        return true;
    ShowMessage(kCreateFileError);
    return false;
}

// A private folder for the spreadsheet library's own files, removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "quillmark-export-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place. If the temp folder is unknown or creation fails,
        // m_path stays empty, which callers take as no folder.
        if (!ec && ::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The longest text a spreadsheet cell holds (the format counts characters; bytes are the safe bound);
// longer texts are cut on a character.
constexpr size_t kMaxCellBytes = 32767;

std::string CellText(const std::string& text)
{
    return text.size() > kMaxCellBytes ? text.substr(0, Utf8CutLength(text, kMaxCellBytes)) : text;
}

// Writes the workbook to a scratch file and reads it back; false on any failure of the library.
bool BuildWorkbook(const ExportTable& table, std::vector<unsigned char>& bytes)
{
    // The folder and the workbook in it are removed when this function returns, so the file is
    // read back before that.
    ScratchFolder scratch;
    if (scratch.Path().empty())
        return false;
    const std::string file = scratch.Path() + "/export.xlsx";
    lxw_workbook_options options = {};
    // The library's own temporary files go in the same folder, so they are removed with it.
    options.tmpdir = const_cast<char*>(scratch.Path().c_str());
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, kSheetName);
    bool ok = sheet != nullptr;
    const std::vector<size_t> columns = ExportedColumns(table);
    // The sheet needs one row more than the list, for the name row. A list too long for a sheet
    // fails the export instead of being cut.
    if (ok && table.rows.size() + 1 > LXW_ROW_MAX)
        ok = false;
    for (size_t c = 0; ok && c < columns.size(); ++c) {
        if (c >= LXW_COL_MAX) {
            ok = false;
            break;
        }
        // Names are captions without spaces, cut to the cell limit.
        const std::string name = CellText(ExportedName(table.columns[columns[c]].caption));
        ok = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), name.c_str(), nullptr) == LXW_NO_ERROR;
    }
    for (size_t r = 0; ok && r < table.rows.size(); ++r) {
        for (size_t c = 0; ok && c < columns.size(); ++c) {
            const std::string text = CellText(Cell(table, r, columns[c]));
            if (text.empty())
                continue;  // an empty cell stays blank
            // Sheet rows sit one below the list rows, under the names. Sheet columns are positions
            // in the exported list, not table column indexes.
            ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), text.c_str(),
                                        nullptr) == LXW_NO_ERROR;
        }
    }
    // The workbook is closed in every case, so that the library releases what it holds.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    // The file is read only when every write and the close succeeded.
    return ok && closed && ReadWholeFile(file, bytes);
}

std::string UpperExtension(std::string_view path)
{
    // Only '/' separates folders: for out.d/report the name is report, which has no dot, so the
    // extension is empty.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return UpperAscii(name.substr(dot + 1));
}

}  // namespace

ExportFormat ExportFormatForPath(std::string_view path)
{
    const std::string ext = UpperExtension(path);
    if (ext == "XLS" || ext == "XLSX")
        return ExportFormat::Spreadsheet;
    if (ext == "HTM")
        return ExportFormat::Html;
    if (ext == "XML")
        return ExportFormat::Xml;
    return ExportFormat::Text;
}

std::string ExportPathForChoice(std::string_view path, ExportFormat chosen)
{
    const std::string ext = UpperExtension(path);
    // A known extension keeps the name even when it names a type other than the one chosen.
    for (const char* known : {"TXT", "CSV", "HTM", "HTML", "XML", "XLS", "XLSX"})
        if (ext == known)
            return std::string(path);
    const char* added = ".TXT";
    switch (chosen) {
    case ExportFormat::Html: added = ".HTM"; break;
    case ExportFormat::Xml: added = ".XML"; break;
    case ExportFormat::Spreadsheet: added = ".XLSX"; break;
    case ExportFormat::Text: break;
    }
    // A name ending in a dot takes the extension after that dot.
    std::string result(path);
    // Examples: report. with Xml gives report.XML; report.doc with Html gives report.doc.HTM.
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result + added;
}

std::vector<size_t> ExportedColumns(const ExportTable& table)
{
    std::vector<size_t> columns;
    // The result holds table indexes, through which callers reach captions and cells: with columns
    // 0 and 2 shown it is {0, 2}.
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].width > 0 && table.columns[i].captionReadable)
            columns.push_back(i);
    return columns;
}

std::string ExportedName(std::string_view caption)
{
    std::string name;
    // Only the space character is removed, so an all-space caption gives an empty name.
    for (char c : caption)
        if (c != ' ')
            name += c;
    return name;
}

std::string BuildHtmlExport(const ExportTable& table)
{
    const std::vector<size_t> columns = ExportedColumns(table);
    // An empty text becomes a non-breaking space rather than an empty cell; other texts are
    // escaped.
    auto cell = [](const std::string& text) { return "<td>" + (text.empty() ? "&nbsp;" : HtmlEscaped(text)) + "</td>"; };
    // A table without a document around it: the character set is declared before it.
    std::string out = "<meta charset=\"utf-8\"><table border=\"1\"><tr>";
    // Captions go out escaped with their spaces kept, unlike the XML and spreadsheet names.
    for (size_t c : columns)
        out += cell(table.columns[c].caption);
    out += "</tr>";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += "<tr>";
        for (size_t c : columns)
            out += cell(Cell(table, r, c));
        out += "</tr>";
    }
    return out;
}

std::string BuildXmlExport(const ExportTable& table)
{
    const std::vector<size_t> columns = ExportedColumns(table);
    std::vector<std::string> names;
    for (size_t c : columns)
        names.push_back(ExportedName(table.columns[c].caption));
    // Each row becomes one LINK element holding one element per exported column, named by
    // ExportedName.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<REPORT>\n";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += "<LINK>\r\n";
        for (size_t i = 0; i < columns.size(); ++i)
            out += "<" + names[i] + ">" + XmlEscaped(Cell(table, r, columns[i])) + "</" + names[i] + ">\r\n";
        out += "</LINK>";
    }
    out += "</REPORT>";
    return out;
}

std::string BuildTextExport(const ExportTable& table)
{
    const std::vector<size_t> columns = ExportedColumns(table);
    // line builds one record from a function that gives the text for a table column index, so the
    // caption row and every data row share the same joining and quoting.
    auto line = [&](auto&& text) {
        std::string out;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out += ',';
            out += TextField(text(columns[i]));
        }
        return out + "\r\n";
    };
    // The first record holds the captions as they stand, spaces kept.
    std::string out = line([&](size_t c) -> const std::string& { return table.columns[c].caption; });
    for (size_t r = 0; r < table.rows.size(); ++r)
        out += line([&](size_t c) -> const std::string& { return Cell(table, r, c); });
    return out;
}

bool ExportListToHtml(const ExportTable& table, const std::string& path)
{
    return WriteOrTell(path, BuildHtmlExport(table));
}

bool ExportListToXml(const ExportTable& table, const std::string& path)
{
    return WriteOrTell(path, BuildXmlExport(table));
}

bool ExportListToText(const ExportTable& table, const std::string& path)
{
    return WriteOrTell(path, BuildTextExport(table));
}

bool ExportListToExcel(const ExportTable& table, const std::string& path)
{
    std::vector<unsigned char> bytes;
    // A failure in building or in writing ends in the same message. The target is written only
    // after the whole workbook has been read back.
    if (BuildWorkbook(table, bytes) && WriteFileAtomic(path, bytes.data(), bytes.size()))
        return true;
    ShowMessage(kCreateFileError);
    return false;
}

bool ExportList(const ExportTable& table, const std::string& path)
{
    // An unknown or missing extension falls through to comma-separated text.
    switch (ExportFormatForPath(path)) {
    case ExportFormat::Spreadsheet:
        return ExportListToExcel(table, path);
    case ExportFormat::Html:
        return ExportListToHtml(table, path);
    case ExportFormat::Xml:
        return ExportListToXml(table, path);
    case ExportFormat::Text:
        break;
    }
    return ExportListToText(table, path);
}
