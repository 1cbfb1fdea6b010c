#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

// The HTML submission report of a site list: the project's details, then a table of the list's
// visible columns in their on-screen order and each site's last message. Shared by the programs'
// site lists; every text is escaped, dates are written in the C locale, and the character set
// (UTF-8) is declared.
struct SubmitReportRow {
    std::vector<std::string> cells;  // the visible columns' texts, in the captions' order
    std::string state;               // the record's state
    std::string message;             // the record's last message
};

struct SubmitReportData {
    std::string headingLabel;  // "Website"
    std::string headingValue;
    std::vector<std::pair<std::string, std::string>> details;  // ("Title", ...) in order
    std::time_t when = 0;
    std::vector<std::string> captions;
    std::vector<SubmitReportRow> rows;
};

// The report's text. An empty cell shows the never-submitted state text; the message is shown only
// for rows whose state is the error state.
std::string FormatSubmitReport(const SubmitReportData& data, const std::string& unSubmitText,
                               const std::string& errorStateText);

// Writes the report through the atomic file layer; false when the file could not be written.
bool WriteSubmitReportFile(const std::string& path, const SubmitReportData& data, const std::string& unSubmitText,
                           const std::string& errorStateText);

// The file name "Create Submit Report" proposes for the website's address: the second label of a
// host of three or more labels with ".HTM" ("www.shop.com" gives "shop.HTM"), the first label of a
// shorter host ("acme.com" gives "acme.HTM"), "*.HTM" when the address does not parse.
std::string SubmitReportDefaultName(const char* url);
