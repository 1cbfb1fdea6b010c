/*
 * Prints and previews a wxListCtrl through the wxWidgets printing framework. CListPrinter makes
 * each printout from a fresh copy of the list's captions, widths, column order and cell texts.
 * CListPrintout measures its fonts on the drawing device, passes the numbers to CListPrintLayout,
 * and draws every page as header, captions and rows, then footer. The layout is computed on first
 * need and again in OnPreparePrinting. Drawing works in printer pixels scaled onto whatever device
 * the framework supplies, and page settings are shared through the document manager's print data
 * when there is one.
 */
#include "ListPrinter.h"

#include "core/MessageBox.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/listctrl.h>
#include <wx/printdlg.h>
#include <wx/toplevel.h>

#include <algorithm>

ListPrintContent ListPrintContent::FromList(const wxListCtrl& list)
{
    ListPrintContent content;
    const int columns = list.GetColumnCount();
    for (int col = 0; col < columns; ++col) {
        wxListItem item;
        // Every column is copied, whatever its width; a column of width 0 later gets a cell that
        // IsDrawn rejects.
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        list.GetColumn(col, item);
        content.captions.push_back(item.GetText().utf8_string());
        content.widths.push_back(list.GetColumnWidth(col));
    }
    // This is the column index at each display position. CListPrintLayout falls back to index
    // order when it is not a full arrangement.
    const wxArrayInt order = list.GetColumnsOrder();
    content.order.assign(order.begin(), order.end());
    for (long row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int col = 0; col < columns; ++col)
            cells.push_back(list.GetItemText(row, col).utf8_string());
        content.cells.push_back(std::move(cells));
    }
    // Dividing the printer body font's character width by this gives the scale from screen to page
    // column widths.
    content.screenCharWidth = list.GetCharWidth();
    return content;
}

CListPrintout::CListPrintout(ListPrintContent content, const std::string& title, const std::string& subTitle)
    : wxPrintout(wxString::FromUTF8(title)), m_content(std::move(content)), m_strTitle(title), m_strSubTitle(subTitle)
{
}

void CListPrintout::CreateFonts()
{
    // Logical units are printer pixels; a font's point size is drawn as on the screen, so it grows by
    // the ratio of the printer's resolution to the screen's to keep its size on paper.
    int printerX = 0, printerY = 0, screenX = 0, screenY = 0;
    GetPPIPrinter(&printerX, &printerY);
    GetPPIScreen(&screenX, &screenY);
    // For example, a 600 ppi printer and a 96 ppi screen give 6.25, so a 10-point font is set to
    // 62.5 points.
    const double factor = (printerY > 0 && screenY > 0) ? double(printerY) / double(screenY) : 1.0;
    auto make = [factor](const char* face, double points, wxFontWeight weight) {
        wxFont font(wxFontInfo(10).FaceName(face).Weight(weight));
        font.SetFractionalPointSize(points * factor);
        return font;
    };
    m_titleFont = make("Arial", kTitlePoints, wxFONTWEIGHT_BOLD);
    m_footerFont = make("Arial", kFooterPoints, wxFONTWEIGHT_NORMAL);
    m_captionFont = make("Arial", kCaptionPoints, wxFONTWEIGHT_BOLD);
    m_bodyFont = make("Times New Roman", kBodyPoints, wxFONTWEIGHT_NORMAL);
}

void CListPrintout::OnPreparePrinting()
{
    // Computes again on every preparation, replacing any layout made earlier.
    ComputeLayout();
}

void CListPrintout::EnsureLayout()
{
    if (!m_laidOut)
        ComputeLayout();
}

int CListPrintout::PageCount()
{
    // A list without rows still prints its captions on one page.
    EnsureLayout();
    return std::max(1, m_layout.Pages());
}

void CListPrintout::ComputeLayout()
{
    // The fonts are measured on the device that draws the pages, in its printer pixels. A preview
    // asks for the page count before it has a device: a memory device stands in until then.
    CreateFonts();
    wxBitmap bitmap(8, 8);
    wxMemoryDC memory(bitmap);
    wxDC* dc = GetDC();
    // A real device gets the same scaling as for drawing, so the fonts are measured in the units
    // they are drawn in.
    if (dc)
        ScaleDeviceToPrinterPixels(*dc);
    else
        dc = &memory;
    auto measure = [dc](const wxFont& font) {
        dc->SetFont(font);
        wxCoord w = 0, h = 0;
        dc->GetTextExtent(CListPrintLayout::kSample, &w, &h);
        return CListPrintLayout::AverageCharSize(w, h);
    };

    ListPrintMetrics metrics;
    GetPageSizePixels(&metrics.pageWidth, &metrics.pageHeight);
    metrics.titleChar = measure(m_titleFont);
    metrics.footerChar = measure(m_footerFont);
    metrics.bodyChar = measure(m_bodyFont);
    metrics.screenCharWidth = m_content.screenCharWidth;
    metrics.columnWidths = m_content.widths;
    metrics.columnOrder = m_content.order;
    metrics.rows = static_cast<int>(m_content.cells.size());
    m_layout.Compute(metrics);
    // From here EnsureLayout reuses this layout; only OnPreparePrinting computes it again.
    m_laidOut = true;
}

void CListPrintout::OnBeginPrinting()
{
    wxPrintout::OnBeginPrinting();
}

void CListPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo)
{
    *minPage = 1;
    *maxPage = PageCount();
    *selPageFrom = 1;
    *selPageTo = PageCount();
}

bool CListPrintout::HasPage(int page)
{
    return page >= 1 && page <= PageCount();
}

void CListPrintout::ScaleDeviceToPrinterPixels(wxDC& dc)
{
    // A preview draws into a bitmap of the zoomed page: the printer's pixels are scaled onto it.
    int pageWidth = 0, pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    const wxSize size = dc.GetSize();
    // A preview bitmap 850 pixels wide for a page 2550 printer pixels wide gives 1/3, and a device
    // as wide as the page gives 1.
    const double scale = pageWidth > 0 ? double(size.x) / double(pageWidth) : 1.0;
    dc.SetUserScale(scale, scale);
    // The origins are reset so that printer pixel 0 is the device's top left corner.
    dc.SetDeviceOrigin(0, 0);
    dc.SetLogicalOrigin(0, 0);
}

bool CListPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // A page outside 1..PageCount is refused and nothing is drawn.
    if (!dc || !HasPage(page))
        return false;
    EnsureLayout();
    ScaleDeviceToPrinterPixels(*dc);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    // Each part sets its own font first, since DrawTextIn measures right-aligned text in the
    // current font.
    DrawPageHeader(*dc);
    PrintPage(*dc, page);
    DrawPageFooter(*dc, page);
    ++m_pagesDrawn;
    return true;
}

void CListPrintout::OnEndPrinting()
{
    wxPrintout::OnEndPrinting();
}

void CListPrintout::DrawTextIn(wxDC& dc, const std::string& text, const PrintRect& rect, bool right)
{
    // Cells that are not drawn and empty texts are skipped.
    if (!CListPrintLayout::IsDrawn(rect) || text.empty())
        return;
    const wxString s = wxString::FromUTF8(text);
    // Text is cut at the rectangle, and the clipper restores the previous clipping when it goes
    // out of scope.
    wxDCClipper clip(dc, wxRect(rect.left, rect.top, rect.Width(), rect.Height()));
    wxCoord x = rect.left;
    if (right)
        x = rect.right - dc.GetTextExtent(s).x;
    dc.DrawText(s, x, rect.top);
}

void CListPrintout::DrawPageHeader(wxDC& dc)
{
    dc.SetFont(m_titleFont);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const PrintRect bar = m_layout.TitleBar();
    dc.DrawRectangle(bar.left, bar.top, bar.Width(), bar.Height());
    dc.SetBrush(wxNullBrush);
    const PrintRect text = m_layout.TitleTextRect();
    // Title and sub-title share the first title line: one starts at its left edge, the other ends
    // at its right.
    DrawTextIn(dc, m_strTitle, text, false);
    DrawTextIn(dc, m_strSubTitle, text, true);
}

void CListPrintout::PrintPage(wxDC& dc, int page)
{
    dc.SetFont(m_captionFont);
    for (int i = 0; i < m_layout.Columns(); ++i) {
        // i is the display position; column is the index into the content.
        const int column = m_layout.ColumnAt(i);
        DrawTextIn(dc, m_content.captions[column], m_layout.HeaderCell(i), false);
    }
    dc.SetFont(m_bodyFont);
    for (int row = m_layout.FirstRow(page); row < m_layout.EndRow(page); ++row)
        DrawRow(dc, row);
}

void CListPrintout::DrawRow(wxDC& dc, int row)
{
    const std::vector<std::string>& cells = m_content.cells[row];
    for (int i = 0; i < m_layout.Columns(); ++i) {
        const int column = m_layout.ColumnAt(i);
        if (column < static_cast<int>(cells.size()))
            DrawTextIn(dc, cells[column], m_layout.RowCell(row, i), false);
    }
}

void CListPrintout::DrawPageFooter(wxDC& dc, int page)
{
    dc.SetFont(m_footerFont);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const PrintRect bar = m_layout.FooterBar();
    dc.DrawRectangle(bar.left, bar.top, bar.Width(), bar.Height());
    dc.SetBrush(wxNullBrush);
    // Right-aligned text such as Page 2 of 3.
    DrawTextIn(dc, CListPrintLayout::PageText(page, PageCount()), m_layout.FooterTextRect(), true);
}

CListPrintout* CListPrinter::CreatePrintout() const
{
    // Without a list there is nothing to print, and the callers return failure.
    if (!m_pList)
        return nullptr;
    return new CListPrintout(ListPrintContent::FromList(*m_pList), m_strTitle, m_strSubTitle);
}

wxPrintData& CListPrinter::SharedPrintData()
{
    // The document manager's page setup data keeps paper and printer choices between page setup
    // and printing. Without a manager, a function-local static keeps them for the program's run.
    if (wxDocManager* manager = wxDocManager::GetDocumentManager())
        return manager->GetPageSetupDialogData().GetPrintData();
    static wxPrintData data;
    return data;
}

bool CListPrinter::Print(wxWindow* parent, bool prompt)
{
    CListPrintout* printout = CreatePrintout();
    if (!printout)
        return false;
    wxPrintDialogData dialogData(SharedPrintData());
    wxPrinter printer(&dialogData);
    const bool printed = printer.Print(parent, printout, prompt);
    // Settings from the print dialog are kept only when printing succeeded.
    if (printed)
        SharedPrintData() = printer.GetPrintDialogData().GetPrintData();
    // wxPrinter does not take ownership of the printout, so it is deleted here.
    delete printout;
    return printed;
}

CListPreviewFrame* CListPrinter::Preview(wxWindow* parent)
{
    CListPrintout* shown = CreatePrintout();
    if (!shown)
        return nullptr;
    // The second printout is the one "Print" of the preview window sends to the printer.
    CListPrintout* printed = CreatePrintout();
    wxPrintDialogData dialogData(SharedPrintData());
    // From here the preview owns both printouts, and deleting it deletes them too.
    auto* preview = new wxPrintPreview(shown, printed, &dialogData);
    if (!preview->IsOk()) {
        delete preview;
        ShowMessage("Print preview error!");
        return nullptr;
    }
    // The frame's parent is the top-level window holding parent, or none.
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    auto* frame = new CListPreviewFrame(preview, top, "Print Preview", wxDefaultPosition, wxSize(800, 700));
    frame->Centre();
    frame->Initialize();
    frame->Show();
    return frame;
}
