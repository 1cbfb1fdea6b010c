#include "quillmark/core/LinksReportWriter.h"

#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "platform/AtomicFile.h"

#include <cstdio>

const char kLinkStateOk[] = "OK";
const char kLinkStateRemoved[] = "Link URL Removed!";
const char kLinkStateConnectError[] = "Connect the Url error!";

namespace {

constexpr char kEol[] = "\r\n";

const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

std::string Escape(const std::string& text)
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
        default: out += c; break;
        }
    }
    return out;
}

std::string Cell(const std::string& html)
{
    return "<td >" + (html.empty() ? std::string("&nbsp;") : html) + "</td>";
}

std::string LinkCell(const std::string& address)
{
    UrlParts parts;
    const bool web = ParseUrl(address, parts) && (parts.scheme == "http" || parts.scheme == "https");
    if (!web)
        return Cell(Escape(address));
    const std::string escaped = Escape(address);
    return Cell("<a href=\"" + escaped + "\">" + escaped + "</a>");
}

}  // namespace

std::string FormatLinksReportDate(const std::tm& date)
{
    const int weekday = (date.tm_wday >= 0 && date.tm_wday < 7) ? date.tm_wday : 0;
    const int month = (date.tm_mon >= 0 && date.tm_mon < 12) ? date.tm_mon : 0;
    char text[96];
    std::snprintf(text, sizeof text, "  %s, %s %02d, %d", kWeekdays[weekday], kMonths[month], date.tm_mday,
                  date.tm_year + 1900);
    return text;
}

std::string BuildLinksReport(const std::string& siteUrl, const std::tm& date, const std::vector<LINKREPORTROW>& rows)
{
    std::string html;
    html += "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">";
    html += kEol;
    html += kEol;
    // The texts are UTF-8: the document says so, or a browser would guess.
    html += "<html xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
            "\t\t\t   <head><meta charset=\"utf-8\"><title></title></head><body>";
    html += kEol;
    html += kEol;
    html += "<p align=\"center\" ><font face=\"Arial\" size=\"2\">" + Escape(siteUrl + FormatLinksReportDate(date)) +
            "</font></p>";
    html += "<br><br>";
    html += "<TABLE id=srcTb WIDTH=\"85%\" BORDER=1 CELLSPACING=1 CELLPADDING=1>";
    html += kEol;
    html += "<tr>" + Cell("Link URL") + Cell("Link Title") + Cell("Page Rank") + Cell("State") + "</tr>";
    html += kEol;
    for (const LINKREPORTROW& row : rows) {
        html += "<tr>" + LinkCell(FieldText(row.szlinkurl)) + Cell(Escape(FieldText(row.szlinktitle))) +
                Cell(Escape(FieldText(row.szlinkrank))) + Cell(Escape(FieldText(row.szlinkstate))) + "</tr>";
        html += kEol;
    }
    html += "</TABLE>";
    html += kEol;
    html += "</body></html>";
    return html;
}

bool WriteLinksReport(const std::string& path, const std::string& siteUrl, const std::tm& date,
                      const std::vector<LINKREPORTROW>& rows)
{
    const std::string html = BuildLinksReport(siteUrl, date, rows);
    return !path.empty() && WriteFileAtomic(path, html.data(), html.size());
}
