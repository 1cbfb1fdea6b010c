#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Writing HTML reports. Every text handed to these functions is escaped ("&", "<", ">" and the
// double quote), so a website's details or a page's title can never become markup of the report.
// A report is collected in memory and written whole through the atomic file layer when it is
// closed, so a failed write never leaves half a report or damages an older one.

enum {
    HTML_ALIGN_RIGHT = 0,
    HTML_ALIGN_CENTER = 1,
    HTML_ALIGN_LEFT = 2,
};

std::string HtmlEscape(std::string_view text);

// A time written with strftime's format in the C locale, whatever the user's locale is.
std::string FormatTimeC(const char* format, std::time_t when);

// One cell of a table row: its text, or, with an address, a link showing the text.
struct HtmlCell {
    HtmlCell(std::string text) : text(std::move(text)) {}  // NOLINT: a plain text is a cell
    HtmlCell(const char* text) : text(text) {}             // NOLINT
    HtmlCell(std::string text, std::string href) : text(std::move(text)), href(std::move(href)) {}
    std::string text;
    std::string href;
};

struct HtmlFile {
    std::string path;
    std::string content;
};

// Starts a report for the path: null when the path is empty or its folder does not exist. The
// document's opening is written at once.
HtmlFile* HtmlFileOpen(const std::string& path);
// A paragraph in the report's font with the alignment code; any other code writes nothing. 0.
int HtmlWriteParagraph(HtmlFile* file, const std::string& text, int align);
int HtmlBeginTable(HtmlFile* file);
int HtmlWriteText(HtmlFile* file, const std::string& text);
int HtmlWriteLineBreak(HtmlFile* file);
// One table row; an empty cell shows a non-breaking space.
int HtmlWriteRow(HtmlFile* file, const std::vector<HtmlCell>& cells);
// Ends the document, writes the file and frees the report: 0, or -1 when the file could not be
// written (the report is freed either way, and an older file of that name is left as it was).
int HtmlFileClose(HtmlFile* file);

// The declaration of the reports' character set; every report's text is UTF-8.
extern const char kHtmlCharset[];  // <meta charset="utf-8">

// Opens a written report with the desktop's application for HTML files. When it cannot be opened
// (no application for such files), the user is told where the report was saved; false then.
bool OpenReportFile(const std::string& path);
