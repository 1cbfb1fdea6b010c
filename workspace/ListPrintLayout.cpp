/*
 * Computes where each part of a printed list page goes, from the page size, the measured font
 * sizes and the list's screen column widths. Compute must run first. It fills every rectangle, the
 * screen-to-page scale, a checked column order and the row and page counts, which the other
 * members only read.
 */
#include "ListPrintLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* const CListPrintLayout::kSample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

int CListPrintLayout::PointsToUnits(double points, int unitsPerInch)
{
    // Rounds to the nearest unit: 612 points at 300 per inch gives 2550, and 595.28 points gives
    // 2480.33, so 2480.
    return static_cast<int>(std::lround(points * unitsPerInch / 72.0));
}

bool CListPrintLayout::DeviceShowsPaper(const PrintPaper& paper, int width, int height, int dpi)
{
    return dpi > 0 && paper.width > 0 && paper.height > 0 && PointsToUnits(paper.width, dpi) == width &&
           PointsToUnits(paper.height, dpi) == height;
}

PrintCharSize CListPrintLayout::AverageCharSize(int sampleWidth, int sampleHeight)
{
    return PrintCharSize{sampleWidth / 52, sampleHeight};
}

void CListPrintLayout::Compute(const ListPrintMetrics& m)
{
    m_sizeTitleChar = m.titleChar;
    m_sizeFooterChar = m.footerChar;
    m_sizeBodyChar = m.bodyChar;

    m_rcPage = {0, 0, m.pageWidth, m.pageHeight};
    m_rcPrintable = {kLeftMargin, kTopMargin, m.pageWidth - kRightMargin, m.pageHeight - kBottomMargin};
    const PrintRect& p = m_rcPrintable;
    // Header and footer are two title lines and two footer lines inside the margins, and the body
    // takes the height between them.
    m_rcHeader = {p.left, p.top, p.right, p.top + kHeaderLines * m_sizeTitleChar.height};
    m_rcFooter = {p.left, p.bottom - kFooterLines * m_sizeFooterChar.height, p.right, p.bottom};
    m_rcBody = {p.left, p.top + m_rcHeader.Height(), p.right, p.bottom - m_rcFooter.Height()};

    // A screen without a measurable font keeps the columns at their screen widths.
    m_dScale = m.screenCharWidth > 0 ? double(m_sizeBodyChar.width) / double(m.screenCharWidth) : 1.0;

    // A negative row count counts as none.
    m_nRows = std::max(0, m.rows);

    // Any number of columns; an order that is not a full arrangement of the columns is not used.
    const int columns = static_cast<int>(m.columnWidths.size());
    std::vector<int> order = m.columnOrder;
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Comparing the sorted copy with 0..n-1 catches duplicates, gaps and wrong lengths: {2, 0, 1}
    // is kept, while {0, 0, 2} becomes {0, 1, 2}.
    bool valid = static_cast<int>(order.size()) == columns;
    for (int i = 0; valid && i < columns; ++i)
        valid = sorted[i] == i;
    if (!valid) {
        order.resize(columns);
        for (int i = 0; i < columns; ++i)
            order[i] = i;
    }
    m_columnOrder = order;
    m_columnWidths.resize(columns);
    // Widths are moved into display order, so cells are looked up by position.
    for (int i = 0; i < columns; ++i)
        m_columnWidths[i] = m.columnWidths[order[i]];

    // A page too short for a single row below the captions still takes one row, so that every row
    // is printed and the page count never divides by zero.
    const int line = std::max(1, m_sizeBodyChar.height);
    // The first body line holds the captions. A body 2000 high with 50-unit lines gives (2000 -
    // 50) / 50 = 39 rows, so 100 rows take (39 + 99) / 39 = 3 pages, and no rows take 0.
    m_nRowsPerPage = std::max(1, (m_rcBody.Height() - line) / line);
    m_nPages = (m_nRowsPerPage + m_nRows - 1) / m_nRowsPerPage;
}

PrintRect CListPrintLayout::TitleBar() const
{
    // One and a half title lines down puts the bar inside the header's second line, below the
    // title text.
    const int top = m_rcHeader.top + (3 * m_sizeTitleChar.height) / 2;
    return {m_rcHeader.left, top, m_rcHeader.right, top + 5};
}

PrintRect CListPrintLayout::FooterBar() const
{
    // The bar stands half a title line (not a footer line) below the footer's top.
    const int top = m_rcFooter.top + m_sizeTitleChar.height / 2;
    return {m_rcFooter.left, top, m_rcFooter.right, top + 5};
}

PrintRect CListPrintLayout::TitleTextRect() const
{
    return {m_rcHeader.left, m_rcHeader.top, m_rcHeader.right, m_rcHeader.top + m_sizeTitleChar.height};
}

PrintRect CListPrintLayout::FooterTextRect() const
{
    return {m_rcFooter.left, m_rcFooter.bottom - m_sizeFooterChar.height, m_rcFooter.right, m_rcFooter.bottom};
}

int CListPrintLayout::FirstRow(int page) const
{
    // Pages below 1 start at row 0; pages past the last give an empty range at m_nRows.
    return std::min(m_nRows, std::max(0, page - 1) * m_nRowsPerPage);
}

int CListPrintLayout::EndRow(int page) const
{
    return std::min(FirstRow(page) + m_nRowsPerPage, m_nRows);
}

void CListPrintLayout::CellColumns(int position, int& left, int& right) const
{
    int sum = 0;
    // Each earlier width is scaled and truncated on its own: with scale 2 and widths {100, 80},
    // position 1 spans body left + 210 to body left + 360.
    for (int k = 0; k < position; ++k)
        sum += static_cast<int>(m_columnWidths[k] * m_dScale);
    left = m_rcBody.left + sum + static_cast<int>(kCellIndent * m_dScale);
    right = std::min(m_rcBody.left + sum + static_cast<int>(m_columnWidths[position] * m_dScale), m_rcBody.right);
}

PrintRect CListPrintLayout::HeaderCell(int position) const
{
    PrintRect cell;
    CellColumns(position, cell.left, cell.right);
    cell.top = m_rcBody.top;
    cell.bottom = m_rcBody.top + m_sizeBodyChar.height;
    return cell;
}

PrintRect CListPrintLayout::RowCell(int row, int position) const
{
    PrintRect cell;
    CellColumns(position, cell.left, cell.right);
    // row % m_nRowsPerPage is the row's line on its page: with 39 rows per page, row 39 is the
    // first line below the captions and row 40 the second.
    cell.top = m_rcBody.top + m_sizeBodyChar.height + (row % m_nRowsPerPage) * m_sizeBodyChar.height;
    cell.bottom = cell.top + m_sizeBodyChar.height;
    return cell;
}

std::string CListPrintLayout::PageText(int page, int pages)
{
    char text[64];
    std::snprintf(text, sizeof text, "Page %d of %d", page, pages);
    return text;
}
