/*
 * Builds the HTML submission report as a single string and writes it to a file, and proposes a
 * report file name from a site address. FormatSubmitReport appends the character set, the heading,
 * one paragraph per detail, the date, a caption row ending in "Submit Message", and then one row
 * per site. WriteSubmitReportFile formats the whole text in memory before handing it to
 * WriteFileAtomic.
 */
#include "SubmitReport.h"

#include "HtmlWriter.h"
#include "core/UrlParts.h"
#include "platform/AtomicFile.h"

namespace {

const char kDetailOpen[] = "<p><font face=\"Arial\" size=\"2\">";
const char kDetailClose[] = "</font></p>\t\n";

}  // namespace

std::string FormatSubmitReport(const SubmitReportData& data, const std::string& unSubmitText,
                               const std::string& errorStateText)
{
    // The report has no head: the character set is declared before its first line.
    std::string out = kHtmlCharset;
    out += "<h2>" + HtmlEscape(data.headingLabel) + " : " + HtmlEscape(data.headingValue) + "</h2>\t\n\t\n";
    for (const auto& [label, value] : data.details)
        out += kDetailOpen + HtmlEscape(label) + " : " + HtmlEscape(value) + kDetailClose;
    out += kDetailOpen + FormatTimeC("Date :%B %d, %Y : %H:%M ", data.when) + "</font></p>\t\n\t\n";

    out += "<table border=\"1\" cellpadding=\"6\" cellspacing=\"1\"><tr>";
    for (const std::string& caption : data.captions)
        out += "<td><p align=\"center\">" + (caption.empty() ? std::string("  ") : HtmlEscape(caption)) + "</td>";
    out += "<td>Submit Message</td></tr>";

    for (const SubmitReportRow& row : data.rows) {
        out += "<tr>";
        for (const std::string& cell : row.cells) {
            // An empty cell shows the escaped unsubmitted text and is not centred.
            if (cell.empty())
                out += "<td>" + HtmlEscape(unSubmitText) + "</td>";
            else
                out += "<td><p align=\"center\">" + HtmlEscape(cell) + "</td>";
        }
        // The state must equal the error text exactly to show the message; other rows get &nbsp;
        // so that their cell is not empty.
        if (row.state == errorStateText)
            out += "<td>" + HtmlEscape(row.message) + "</td>";
        else
            out += "<td>&nbsp;</td>";
        out += "</tr>";
    }
    return out;
}

bool WriteSubmitReportFile(const std::string& path, const SubmitReportData& data, const std::string& unSubmitText,
                           const std::string& errorStateText)
{
    // An empty path is refused before any formatting is done.
    if (path.empty())
        return false;
    const std::string text = FormatSubmitReport(data, unSubmitText, errorStateText);
    return WriteFileAtomic(path, text.data(), text.size());
}

std::string SubmitReportDefaultName(const char* url)
{
    UrlParts parts;
    // A missing or unparsable address, or a host of at most one character, proposes "*.HTM".
    if (!url || !ParseUrl(url, parts) || parts.host.size() <= 1)
        return "*.HTM";
    // The label after the first of three or more; a shorter host gives its first label, never the
    // bare ".HTM" of a hidden file.
    const size_t first = parts.host.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : parts.host.find('.', first + 1);
    std::string label = parts.host.substr(0, first);
    if (second != std::string::npos)
        label = parts.host.substr(first + 1, second - first - 1);
    // An empty label, as from the host ".x" where first is 0, falls back to "*", which gives
    // "*.HTM".
    return (label.empty() ? std::string("*") : label) + ".HTM";
}
