#pragma once

#include <string>
#include <vector>

// The page layout of a printed list, with no window and no device in it: the printout measures its
// fonts and hands the numbers here; everything is in layout units (kUnitsPerInch).
struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PrintRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A sheet of paper in points (1/72 inch), its orientation applied: width across, height down.
struct PrintPaper {
    double width = 0;
    double height = 0;
};

struct PrintCharSize {
    int width = 0;   // average character width
    int height = 0;  // line height
};

// What the layout is computed from.
struct ListPrintMetrics {
    int pageWidth = 0;
    int pageHeight = 0;
    PrintCharSize titleChar;
    PrintCharSize footerChar;
    PrintCharSize bodyChar;
    int screenCharWidth = 0;         // the list's average character width on screen
    std::vector<int> columnWidths;   // screen pixels, by column index
    std::vector<int> columnOrder;    // column index at each display position
    int rows = 0;
};

class CListPrintLayout {
public:
    // Every page is laid out in pixels of a 300-dpi printer, whatever the device: the preview and each
    // printer scale them onto their own page, so the preview breaks the pages as the print does.
    // (300 dpi is what GTK's print system reports for a printer that names no resolution.)
    static constexpr int kUnitsPerInch = 300;
    static int PointsToUnits(double points, int unitsPerInch = kUnitsPerInch);
    // Whether a device's page of width x height pixels at dpi is this paper, rounded to whole pixels
    // as a device sizes its page.
    static bool DeviceShowsPaper(const PrintPaper& paper, int width, int height, int dpi);

    static constexpr int kLeftMargin = 200;
    static constexpr int kTopMargin = 150;
    static constexpr int kRightMargin = 200;
    static constexpr int kBottomMargin = 150;
    static constexpr int kHeaderLines = 2;
    static constexpr int kFooterLines = 2;
    // Text in a cell starts this many screen pixels right of the column's edge.
    static constexpr int kCellIndent = 5;

    // Average character size from the extent of the 52-letter sample text.
    static const char* const kSample;
    static PrintCharSize AverageCharSize(int sampleWidth, int sampleHeight);

    void Compute(const ListPrintMetrics& metrics);

    double Scale() const { return m_dScale; }
    int Rows() const { return m_nRows; }
    int Columns() const { return static_cast<int>(m_columnOrder.size()); }
    int RowsPerPage() const { return m_nRowsPerPage; }
    int Pages() const { return m_nPages; }
    int ColumnAt(int position) const { return m_columnOrder[position]; }

    const PrintRect& Page() const { return m_rcPage; }
    const PrintRect& Printable() const { return m_rcPrintable; }
    const PrintRect& Header() const { return m_rcHeader; }
    const PrintRect& Footer() const { return m_rcFooter; }
    const PrintRect& Body() const { return m_rcBody; }

    // The black bars under the page header and over the page footer, 5 units high.
    PrintRect TitleBar() const;
    PrintRect FooterBar() const;
    // Where the title (left) and sub-title (right) stand, and the page text (right).
    PrintRect TitleTextRect() const;
    PrintRect FooterTextRect() const;

    // The rows shown on a page (1-based): [FirstRow, EndRow).
    int FirstRow(int page) const;
    int EndRow(int page) const;

    // The caption cell and a row's cell at a display position. A cell whose right edge does not lie
    // right of its left edge (a hidden column, or one beyond the body's right edge) is not drawn.
    PrintRect HeaderCell(int position) const;
    PrintRect RowCell(int row, int position) const;
    static bool IsDrawn(const PrintRect& cell) { return cell.right > cell.left; }

    static std::string PageText(int page, int pages);

private:
    void CellColumns(int position, int& left, int& right) const;

    double m_dScale = 0.0;
    PrintRect m_rcHeader;
    PrintRect m_rcFooter;
    PrintRect m_rcBody;
    PrintRect m_rcPrintable;
    PrintRect m_rcPage;
    PrintCharSize m_sizeTitleChar;
    PrintCharSize m_sizeFooterChar;
    PrintCharSize m_sizeBodyChar;
    int m_nRowsPerPage = 0;
    int m_nPages = 0;
    int m_nRows = 0;
    std::vector<int> m_columnOrder;
    std::vector<int> m_columnWidths;  // by display position
};
