/*
 * Builds an HTML report as one string in memory and writes it out only at the end. HtmlTextOpen or
 * HtmlFileOpen allocate an HtmlFile whose content already holds the doctype and head. The write
 * calls append paragraphs, text, line breaks and table rows, escaping text according to the file's
 * style. HtmlFileTakeText closes the body, deletes the HtmlFile and returns the text.
 * HtmlFileClose does the same and then writes the text atomically to the stored path, so the
 * pointer is gone after either call.
 */
#include "core/HtmlWriter.h"

#include "core/MessageBox.h"
#include "platform/AtomicFile.h"
#include "platform/ExternalOpen.h"

#include <locale.h>
#include <sys/stat.h>

#include <filesystem>

const char kHtmlCharset[] = "<meta charset=\"utf-8\">";

// Escaping only lengthens the text, so the reserve is a lower bound. For example, a<b & 'c' with
// escapeApostrophe false becomes a&lt;b &amp; 'c'.
std::string HtmlEscape(std::string_view text, bool escapeApostrophe)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'':
            if (escapeApostrophe)
                out += "&#39;";
            else
                out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

std::string FormatTimeC(const char* format, const std::tm& when)
{
    // The C locale is created once and reused, so day and month names do not follow the user's
    // locale. If the result does not fit in 256 bytes, strftime_l returns 0 and the string is
    // empty.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char text[256];
    const size_t n = strftime_l(text, sizeof text, format, &when, cLocale);
    return std::string(text, n);
}

std::string FormatTimeC(const char* format, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return FormatTimeC(format, local);
}

HtmlFile* HtmlTextOpen(const HtmlStyle& style)
{
    // The path stays empty here, so the result is a text-only document until HtmlFileOpen sets
    // one.
    auto* file = new HtmlFile{std::string(), std::string(), style};
    const std::string eol = style.lineEnd;
    file->content += "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">" + eol + eol;
    file->content += "<html xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                     "xmlns:o=\"urn:schemas-microsoft-com:office:office\">\t\t\t   "
                     "<head>" + std::string(kHtmlCharset) + "<title></title></head><body>" + eol + eol;
    return file;
}

HtmlFile* HtmlFileOpen(const std::string& path, const HtmlStyle& style)
{
    if (path.empty())
        return nullptr;
    // Only the parent folder is checked as an existing directory; nothing is written until
    // HtmlFileClose. A bare name such as report.html checks the current folder.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    HtmlFile* file = HtmlTextOpen(style);
    file->path = path;
    return file;
}

namespace {

std::string Escaped(const HtmlFile* file, std::string_view text)
{
    return HtmlEscape(text, file->style.escapeApostrophe);
}

}  // namespace

int HtmlWriteParagraph(HtmlFile* file, const std::string& text, int align)
{
    static const char* const openings[] = {
        "<p align=\"right\" ><font face=\"Arial\" size=\"2\">",
        "<p align=\"center\" ><font face=\"Arial\" size=\"2\">",
        "<p align=\"left\" ><font face=\"Arial\" size=\"2\">",
    };
    // An alignment out of range writes nothing, yet still returns 0 like every write call.
    if (align < HTML_ALIGN_RIGHT || align > HTML_ALIGN_LEFT)
        return 0;
    file->content += openings[align];
    file->content += Escaped(file, text);
    file->content += "</font></p>";
    return 0;
}

int HtmlBeginTable(HtmlFile* file)
{
    file->content += "<TABLE id=srcTb WIDTH=\"85%\" BORDER=1 CELLSPACING=1 CELLPADDING=1>";
    file->content += file->style.lineEnd;
    return 0;
}

int HtmlWriteText(HtmlFile* file, const std::string& text)
{
    file->content += Escaped(file, text);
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
        // A cell with a link shows its escaped text as the link; an empty plain cell gets &nbsp;
        // so that it is never blank.
        if (!cell.href.empty())
            file->content += "<a href=\"" + Escaped(file, cell.href) + "\">" + Escaped(file, cell.text) + "</a>";
        else if (cell.text.empty())
            file->content += "&nbsp;";
        else
            file->content += Escaped(file, cell.text);
        file->content += "</td>";
    }
    file->content += "</tr>";
    file->content += file->style.lineEnd;
    return 0;
}

int HtmlEndTable(HtmlFile* file)
{
    file->content += "</TABLE>";
    file->content += file->style.lineEnd;
    return 0;
}

std::string HtmlFileTakeText(HtmlFile* file)
{
    // The content is moved out before the delete; the closing tags go onto the moved string.
    std::string text = std::move(file->content);
    delete file;
    text += "</body></html>";
    return text;
}

int HtmlFileClose(HtmlFile* file)
{
    if (!file)
        return -1;
    // The path is copied first because HtmlFileTakeText deletes the file it belongs to.
    const std::string path = file->path;
    const std::string text = HtmlFileTakeText(file);
    return WriteFileAtomic(path, text.data(), text.size()) ? 0 : -1;
}

bool OpenReportFile(const std::string& path)
{
    if (OpenFilePath(path))
        return true;
    ShowMessage("The report was saved as \"" + path + "\", but no application could open it.");
    return false;
}
