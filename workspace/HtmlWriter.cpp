/*
 * Builds an HTML report as one string in memory and writes it to disk only at the end.
 * HtmlFileOpen checks that the target folder exists and starts the document. The write functions
 * append escaped text, paragraphs and table rows to content. HtmlFileClose adds the closing tags,
 * writes everything through WriteFileAtomic and deletes the report. Each report is opened once,
 * written any number of times, then closed once, and its pointer must not be used after the close.
 */
#include "HtmlWriter.h"

#include "core/MessageBox.h"
#include "platform/AtomicFile.h"
#include "platform/ExternalOpen.h"

#include <locale.h>
#include <sys/stat.h>

#include <filesystem>

const char kHtmlCharset[] = "<meta charset=\"utf-8\">";

// Works byte by byte, so multi-byte UTF-8 sequences pass through unchanged, because none of their
// bytes equals one of the four escaped characters. For example, a<b&"c" becomes
// a&lt;b&amp;&quot;c&quot;.
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string FormatTimeC(const char* format, std::time_t when)
{
    // The C locale is created on the first call and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::tm local{};
    localtime_r(&when, &local);
    char text[256];
    // strftime_l returns 0 when the text does not fit in 256 bytes, so such a time comes back as
    // the empty string.
    const size_t n = strftime_l(text, sizeof text, format, &local, cLocale);
    return std::string(text, n);
}

HtmlFile* HtmlFileOpen(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name such as "report.html" has no parent path, so the current folder is the one
    // checked.
    if (folder.empty())
        folder = ".";
    struct stat st{};
    // Nothing is created on disk here; only the folder is checked, and the file itself is written
    // at close.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto* file = new HtmlFile{path, {}};
    file->content += "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n\n";
    file->content += "<html xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                     "xmlns:o=\"urn:schemas-microsoft-com:office:office\">\t\t\t   "
                     "<head>" + std::string(kHtmlCharset) + "<title></title></head><body>\n\n";
    return file;
}

int HtmlWriteParagraph(HtmlFile* file, const std::string& text, int align)
{
    static const char* const openings[] = {
        "<p align=\"right\" ><font face=\"Arial\" size=\"2\">",
        "<p align=\"center\" ><font face=\"Arial\" size=\"2\">",
        "<p align=\"left\" ><font face=\"Arial\" size=\"2\">",
    };
    // Keeps the index inside openings, whose order follows the alignment codes 0 right, 1 center,
    // 2 left.
    if (align < HTML_ALIGN_RIGHT || align > HTML_ALIGN_LEFT)
        return 0;
    file->content += openings[align];
    file->content += HtmlEscape(text);
    file->content += "</font></p>";
    return 0;
}

int HtmlBeginTable(HtmlFile* file)
{
    file->content += "<TABLE id=srcTb WIDTH=\"85%\" BORDER=1 CELLSPACING=1 CELLPADDING=1>\n";
    return 0;
}

int HtmlWriteText(HtmlFile* file, const std::string& text)
{
    file->content += HtmlEscape(text);
    return 0;
}

int HtmlWriteLineBreak(HtmlFile* file)
{
    file->content += "<br>";
    return 0;
}

int HtmlWriteRow(HtmlFile* file, const std::vector<HtmlCell>& cells)
{
    file->content += "<tr>";
    for (const HtmlCell& cell : cells) {
        file->content += "<td >";
        // The address is escaped as well, so a quote in it cannot end the href attribute.
        if (!cell.href.empty())
            file->content += "<a href=\"" + HtmlEscape(cell.href) + "\">" + HtmlEscape(cell.text) + "</a>";
        else if (cell.text.empty())
            file->content += "&nbsp;";
        else
            file->content += HtmlEscape(cell.text);
        file->content += "</td>";
    }
    file->content += "</tr>\n";
    return 0;
}

int HtmlFileClose(HtmlFile* file)
{
    if (!file)
        return -1;
    // The report is deleted even when the write fails, so the caller must never close it twice.
    file->content += "</body></html>";
    const bool written = WriteFileAtomic(file->path, file->content.data(), file->content.size());
    delete file;
    return written ? 0 : -1;
}

bool OpenReportFile(const std::string& path)
{
    if (OpenFilePath(path))
        return true;
    ShowMessage("The report was saved as \"" + path + "\", but no application could open it.");
    return false;
}
