// The page layout of a printed list, computed without a printer: rows per page, page count, cell
// rectangles of hidden, reordered and wide columns, pages too short for a row, and the paper in
// layout units and on a device.

#include "workspace/ListPrintLayout.h"

#include <gtest/gtest.h>

namespace {

// A page whose body (page height less 660 units of margins, header and footer) holds
// (body - 100) / 100 rows of 100 units below the caption row of 100 units.
ListPrintMetrics Metrics(int pageHeight, int rows)
{
    ListPrintMetrics m;
    m.pageWidth = 4800;
    m.pageHeight = pageHeight;
    m.titleChar = {30, 100};
    m.footerChar = {25, 80};
    m.bodyChar = {50, 100};
    m.screenCharWidth = 8;  // a scale of 50 / 8 = 6.25
    m.columnWidths = {88, 88, 48, 48, 80};
    m.rows = rows;
    return m;
}

TEST(ListPrintLayout, PagesAndRowsPerPage)
{
    const struct {
        const char* name;
        int pageHeight;
        int rows;
        int rowsPerPage;
        int pages;
        int lastPageFirst;
        int lastPageEnd;
    } cases[] = {
        {"45 rows at 20 a page", 2760, 45, 20, 3, 40, 45},
        {"exactly two pages", 2760, 40, 20, 2, 20, 40},
        {"one row over", 2760, 41, 20, 3, 40, 41},
        {"one row", 2760, 1, 20, 1, 0, 1},
        {"an empty list", 2760, 0, 20, 0, 0, 0},
        {"a body one unit short of 21 rows", 2859, 21, 20, 2, 20, 21},
        {"room for the captions and one row", 860, 3, 1, 3, 2, 3},
        // The body is lower than the caption row: each page still takes one row.
        {"a page too short for one row", 700, 3, 1, 3, 2, 3},
        {"a page shorter than its margins", 100, 2, 1, 2, 1, 2},
    };
    for (const auto& c : cases) {
        CListPrintLayout layout;
        layout.Compute(Metrics(c.pageHeight, c.rows));
        EXPECT_EQ(layout.RowsPerPage(), c.rowsPerPage) << c.name;
        EXPECT_EQ(layout.Pages(), c.pages) << c.name;
        EXPECT_EQ(layout.FirstRow(c.pages), c.lastPageFirst) << c.name;
        EXPECT_EQ(layout.EndRow(c.pages), c.lastPageEnd) << c.name;
    }
}

TEST(ListPrintLayout, PageAreasAndBars)
{
    CListPrintLayout layout;
    layout.Compute(Metrics(2760, 45));
    EXPECT_EQ(layout.Page(), (PrintRect{0, 0, 4800, 2760}));
    EXPECT_EQ(layout.Printable(), (PrintRect{200, 150, 4600, 2610}));
    EXPECT_EQ(layout.Header(), (PrintRect{200, 150, 4600, 350}));
    EXPECT_EQ(layout.Footer(), (PrintRect{200, 2450, 4600, 2610}));
    EXPECT_EQ(layout.Body(), (PrintRect{200, 350, 4600, 2450}));
    EXPECT_EQ(layout.TitleBar(), (PrintRect{200, 300, 4600, 305}));
    // The footer bar stands half a title line below the footer's top.
    EXPECT_EQ(layout.FooterBar(), (PrintRect{200, 2500, 4600, 2505}));
    EXPECT_EQ(layout.TitleTextRect(), (PrintRect{200, 150, 4600, 250}));
    EXPECT_EQ(layout.FooterTextRect(), (PrintRect{200, 2530, 4600, 2610}));
    EXPECT_EQ(CListPrintLayout::PageText(3, 3), "Page 3 of 3");
}

TEST(ListPrintLayout, RowsStandBelowTheCaptionsOnEveryPage)
{
    CListPrintLayout layout;
    layout.Compute(Metrics(2760, 45));
    EXPECT_EQ(layout.HeaderCell(0).top, 350);
    EXPECT_EQ(layout.HeaderCell(0).bottom, 450);
    for (int row : {0, 20, 40}) {
        EXPECT_EQ(layout.RowCell(row, 0).top, 450) << row;
        EXPECT_EQ(layout.RowCell(row + 3, 0).top, 750) << row;
        EXPECT_EQ(layout.RowCell(row + 3, 0).bottom, 850) << row;
    }
}

TEST(ListPrintLayout, ColumnsFollowTheScreenOrderAndWidths)
{
    struct Cell {
        int column;
        int left;
        int right;
        bool drawn;
    };
    const struct {
        const char* name;
        std::vector<int> widths;
        std::vector<int> order;
        std::vector<Cell> cells;
    } cases[] = {
        // 100 screen pixels are 625 units; the text starts 31 units (5 x 6.25) in.
        {"in index order", {100, 48}, {0, 1}, {{0, 231, 825, true}, {1, 856, 1125, true}}},
        {"reordered and hidden", {100, 0, 50}, {2, 0, 1},
         {{2, 231, 512, true}, {0, 543, 1137, true}, {1, 1168, 1137, false}}},
        {"a hidden column in the middle takes no room", {100, 0, 50}, {0, 1, 2},
         {{0, 231, 825, true}, {1, 856, 825, false}, {2, 856, 1137, true}}},
        {"cut at the body's right edge", {600, 200, 100}, {0, 1, 2},
         {{0, 231, 3950, true}, {1, 3981, 4600, true}, {2, 5231, 4600, false}}},
        {"an order that is not an arrangement is not used", {100, 48}, {1, 1},
         {{0, 231, 825, true}, {1, 856, 1125, true}}},
    };
    for (const auto& c : cases) {
        ListPrintMetrics m = Metrics(2760, 5);
        m.columnWidths = c.widths;
        m.columnOrder = c.order;
        CListPrintLayout layout;
        layout.Compute(m);
        EXPECT_DOUBLE_EQ(layout.Scale(), 6.25);
        ASSERT_EQ(layout.Columns(), static_cast<int>(c.cells.size())) << c.name;
        for (int i = 0; i < layout.Columns(); ++i) {
            const Cell& want = c.cells[i];
            EXPECT_EQ(layout.ColumnAt(i), want.column) << c.name << " position " << i;
            const PrintRect header = layout.HeaderCell(i);
            const PrintRect cell = layout.RowCell(4, i);
            EXPECT_EQ(header.left, want.left) << c.name << " position " << i;
            EXPECT_EQ(header.right, want.right) << c.name << " position " << i;
            EXPECT_EQ(cell.left, header.left) << c.name;
            EXPECT_EQ(cell.right, header.right) << c.name;
            EXPECT_EQ(CListPrintLayout::IsDrawn(header), want.drawn) << c.name << " position " << i;
        }
    }
}

TEST(ListPrintLayout, AnyNumberOfColumns)
{
    ListPrintMetrics m = Metrics(2760, 5);
    m.columnWidths.assign(150, 1);
    for (int i = 149; i >= 0; --i)
        m.columnOrder.push_back(i);
    CListPrintLayout layout;
    layout.Compute(m);
    ASSERT_EQ(layout.Columns(), 150);
    EXPECT_EQ(layout.ColumnAt(0), 149);
    EXPECT_EQ(layout.ColumnAt(149), 0);
    // Each 1-pixel column is 6 units wide, each term truncated on its own.
    EXPECT_EQ(layout.HeaderCell(149).right, 200 + 149 * 6 + 6);
}

TEST(ListPrintLayout, CharacterSizesAndScale)
{
    EXPECT_EQ(CListPrintLayout::AverageCharSize(1300, 40).width, 25);
    EXPECT_EQ(CListPrintLayout::AverageCharSize(1300, 40).height, 40);
    EXPECT_EQ(CListPrintLayout::AverageCharSize(51, 40).width, 0);
    ListPrintMetrics m = Metrics(2760, 5);
    m.screenCharWidth = 0;  // no screen font to measure: columns keep their screen widths
    CListPrintLayout layout;
    layout.Compute(m);
    EXPECT_DOUBLE_EQ(layout.Scale(), 1.0);
    // A body font that measures nothing still gives whole pages.
    m.bodyChar = {0, 0};
    layout.Compute(m);
    EXPECT_GE(layout.RowsPerPage(), 1);
    EXPECT_EQ(layout.Pages(), (5 + layout.RowsPerPage() - 1) / layout.RowsPerPage());
}

TEST(ListPrintLayout, PaperInLayoutUnitsAndOnADevice)
{
    const PrintPaper a4{595.276, 841.89};
    const PrintPaper letterAcross{792, 612};
    EXPECT_EQ(CListPrintLayout::PointsToUnits(a4.width), 2480);
    EXPECT_EQ(CListPrintLayout::PointsToUnits(a4.height), 3508);
    EXPECT_EQ(CListPrintLayout::PointsToUnits(letterAcross.width), 3300);
    EXPECT_EQ(CListPrintLayout::PointsToUnits(a4.height, 1200), 14032);

    // A device shows the paper when its page is the paper rounded to its own pixels.
    const struct {
        const char* what;
        PrintPaper paper;
        int width;
        int height;
        int dpi;
        bool shows;
    } cases[] = {
        {"A4 at 300 dpi", a4, 2480, 3508, 300, true},
        {"A4 at 600 dpi", a4, 4961, 7016, 600, true},
        {"whole points of A4, not A4", a4, 2479, 3504, 300, false},
        {"A4 across", a4, 3508, 2480, 300, false},
        {"letter across", letterAcross, 3300, 2550, 300, true},
        {"another paper", letterAcross, 2480, 3508, 300, false},
        {"no resolution", a4, 2480, 3508, 0, false},
        {"no paper", PrintPaper{}, 0, 0, 300, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CListPrintLayout::DeviceShowsPaper(c.paper, c.width, c.height, c.dpi), c.shows) << c.what;
}

}  // namespace
