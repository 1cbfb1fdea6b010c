/*
 * Builds the links report as HTML, either as returned text or as a file, through one shared
 * WriteReport so that both outputs match. kReportStyle fixes the CR LF line ends and the escaping
 * of "'". LinkCell makes an http or https address a link and leaves any other address as plain
 * text.
 */
#include "quillmark/core/LinksReportWriter.h"

#include "core/HtmlWriter.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"

const char kLinkStateOk[] = "OK";
const char kLinkStateRemoved[] = "Link URL Removed!";
const char kLinkStateConnectError[] = "Connect the Url error!";

namespace {

// The report is read on Windows desktops too: CR LF line ends, and "'" escaped as well.
const HtmlStyle kReportStyle{"\r\n", true};

// The link's address, a link only when it is a web address.
HtmlCell LinkCell(const std::string& address)
{
    UrlParts parts;
    const bool web = ParseUrl(address, parts) && (parts.scheme == "http" || parts.scheme == "https");
    return web ? HtmlCell(address, address) : HtmlCell(address);
}

void WriteReport(HtmlFile* file, const std::string& siteUrl, const std::tm& date, const std::vector<LINKREPORTROW>& rows)
{
    // The site's address is followed directly by the date, whose text begins with two spaces.
    HtmlWriteParagraph(file, siteUrl + FormatLinksReportDate(date), HTML_ALIGN_CENTER);
    HtmlWriteLineBreak(file);
    HtmlWriteLineBreak(file);
    HtmlBeginTable(file);
    HtmlWriteRow(file, {"Link URL", "Link Title", "Page Rank", "State"});
    for (const LINKREPORTROW& row : rows)
        HtmlWriteRow(file, {LinkCell(FieldText(row.szlinkurl)), FieldText(row.szlinktitle), FieldText(row.szlinkrank),
                            FieldText(row.szlinkstate)});
    HtmlEndTable(file);
}

}  // namespace

std::string FormatLinksReportDate(const std::tm& date)
{
    // %d pads the day to two digits, e.g. 04.
    return FormatTimeC("  %A, %B %d, %Y", date);
}

std::string BuildLinksReport(const std::string& siteUrl, const std::tm& date, const std::vector<LINKREPORTROW>& rows)
{
    HtmlFile* file = HtmlTextOpen(kReportStyle);
    WriteReport(file, siteUrl, date, rows);
    return HtmlFileTakeText(file);
}

bool WriteLinksReport(const std::string& path, const std::string& siteUrl, const std::tm& date,
                      const std::vector<LINKREPORTROW>& rows)
{
    HtmlFile* file = HtmlFileOpen(path, kReportStyle);
    if (!file)
        return false;
    WriteReport(file, siteUrl, date, rows);
    // A write error that shows only when the file is closed still gives false.
    return HtmlFileClose(file) == 0;
}
