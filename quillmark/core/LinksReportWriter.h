#pragma once

#include <ctime>
#include <string>
#include <vector>

// The result of one link in the links report.
struct LINKREPORTROW {
    char szlinkurl[512];
    char szlinkstate[512];
    char szlinktitle[512];
    char szlinkrank[32];
};

// States of a checked link beside the download's own error text.
extern const char kLinkStateOk[];            // "OK"
extern const char kLinkStateRemoved[];       // "Link URL Removed!"
extern const char kLinkStateConnectError[];  // "Connect the Url error!"

// "  Wednesday, March 04, 2026": the date as the report's title line shows it, in English whatever the
// user's locale.
std::string FormatLinksReportDate(const std::tm& date);

// The links report as one HTML document: the title line (the website's address and the date) centred,
// two line breaks, then a table of a header row ("Link URL", "Link Title", "Page Rank", "State") and one
// row per link. Every cell's text is escaped; the first cell is a link only when its address is an
// http or https address, plain text otherwise. Lines end in CR LF.
std::string BuildLinksReport(const std::string& siteUrl, const std::tm& date, const std::vector<LINKREPORTROW>& rows);

// Writes the report to path (any length), replacing the file as a whole. False when it cannot be written.
bool WriteLinksReport(const std::string& path, const std::string& siteUrl, const std::tm& date,
                      const std::vector<LINKREPORTROW>& rows);
