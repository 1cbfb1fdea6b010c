#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list export: the shown columns and every row of a report list, written to a file as an HTML
// table, an XML document, a spreadsheet or comma-separated text. The writers work on a copy of the
// list's captions, widths and cell texts (UTF-8), so they need no window.

struct ExportColumn {
    std::string caption;
    int width = 0;                 // a width of 0 (or less) is a column the user has hidden
    bool captionReadable = true;   // a caption that could not be read leaves its column out
};

struct ExportTable {
    std::vector<ExportColumn> columns;               // in column-index order
    std::vector<std::vector<std::string>> rows;      // each row's cells by column index, in list order
};

enum class ExportFormat { Text, Html, Xml, Spreadsheet };

// The writer chosen by the file's extension (ASCII case ignored): "xlsx" and "xls" the spreadsheet,
// "htm" the HTML table, "xml" the XML document, anything else, also none, comma-separated text.
ExportFormat ExportFormatForPath(std::string_view path);

// The file a save dialog's choice stands for: a name with a known extension (TXT, CSV, HTM, HTML, XML,
// XLS, XLSX; ASCII case ignored) is kept; any other name gets the extension of the file type chosen in
// the dialog (".TXT", ".HTM", ".XML", ".XLSX").
std::string ExportPathForChoice(std::string_view path, ExportFormat chosen);

// The indexes of the columns that are exported: shown, with a readable caption, in index order.
std::vector<size_t> ExportedColumns(const ExportTable& table);
// XML element and spreadsheet column names: the caption with every space removed.
std::string ExportedName(std::string_view caption);

// The files' contents.
std::string BuildHtmlExport(const ExportTable& table);
std::string BuildXmlExport(const ExportTable& table);
std::string BuildTextExport(const ExportTable& table);

// Each writes the whole file atomically (a temporary file renamed over the target) and returns true;
// a file that cannot be written shows "Create file error!" and leaves any old file as it was.
bool ExportListToHtml(const ExportTable& table, const std::string& path);
bool ExportListToXml(const ExportTable& table, const std::string& path);
// An XLSX workbook with the one worksheet "Exceldemo": a row of column names, then one row of texts
// per list row.
bool ExportListToExcel(const ExportTable& table, const std::string& path);
bool ExportListToText(const ExportTable& table, const std::string& path);
// The writer ExportFormatForPath chooses.
bool ExportList(const ExportTable& table, const std::string& path);
