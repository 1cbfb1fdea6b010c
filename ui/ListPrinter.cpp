#include "ui/ListPrinter.h"

#include "core/MessageBox.h"
#include "ui/ListViewBase.h"

#include <wx/docview.h>
#include <wx/fontutil.h>
#include <wx/gdicmn.h>
#include <wx/gtk/print.h>
#include <wx/listctrl.h>
#include <wx/paper.h>
#include <wx/printdlg.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>

ListPrintContent ListPrintContent::FromList(const wxListCtrl& list)
{
    ListPrintContent content;
    const int columns = list.GetColumnCount();
    for (int col = 0; col < columns; ++col) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        list.GetColumn(col, item);
        content.captions.push_back(item.GetText().utf8_string());
        content.widths.push_back(list.GetColumnWidth(col));
    }
    const wxArrayInt order = list.GetColumnsOrder();
    content.order.assign(order.begin(), order.end());
    // The lists of the program draw their cells from their records: the texts are read as they draw
    // them, a cell at a time (the list's own reading of a cell reads its whole row).
    const auto* records = dynamic_cast<const CListViewBase*>(&list);
    for (long row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int col = 0; col < columns; ++col)
            cells.push_back(records ? records->DrawnText(row, col) : list.GetItemText(row, col).utf8_string());
        content.cells.push_back(std::move(cells));
    }
    content.screenCharWidth = list.GetCharWidth();
    return content;
}

CListPrintout::CListPrintout(ListPrintContent content, const std::string& title, const std::string& subTitle,
                             const PrintPaper& paper)
    : wxPrintout(wxString::FromUTF8(title)), m_content(std::move(content)), m_strTitle(title), m_strSubTitle(subTitle),
      m_jobPaper(paper), m_paper(paper)
{
}

void CListPrintout::CreateFonts()
{
    // Logical units are layout units; a font's point size is drawn as on the screen, so it grows by
    // the ratio of the layout's resolution to the screen's to keep its size on paper.
    const int screenY = wxGetDisplayPPI().y;
    const double factor = screenY > 0 ? double(CListPrintLayout::kUnitsPerInch) / double(screenY) : 1.0;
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

PrintCharSize CListPrintout::MeasureAsPrinter(const wxFont& font)
{
    // GTK's printer device takes text extents from Pango on Cairo at 72 dpi, without hinted metrics,
    // with every font grown by the screen's resolution over 72; the same here, with no device.
    const wxNativeFontInfo* info = font.GetNativeFontInfo();
    if (!info || !info->description)
        return {};
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72.0);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_copy(info->description);
    float size = float(pango_font_description_get_size(description));
    size = size * (float(wxGetDisplayPPI().y) / 72.0f);
    pango_font_description_set_size(description, gint(size));
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, CListPrintLayout::kSample, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    return CListPrintLayout::AverageCharSize(width, height);
}

void CListPrintout::ComputeLayout()
{
    // The job's paper, unless the printer's page is another: a print dialog may have chosen another
    // paper or orientation. A preview's device is a picture of the page and never decides.
    m_paper = m_jobPaper;
    if (GetDC() && !IsPreview()) {
        int width = 0, height = 0, dpiX = 0, dpiY = 0;
        GetPageSizePixels(&width, &height);
        GetPPIPrinter(&dpiX, &dpiY);
        if (width > 0 && height > 0 && dpiX > 0 && dpiY > 0 &&
            !CListPrintLayout::DeviceShowsPaper(m_jobPaper, width, height, dpiX))
            m_paper = {width * 72.0 / dpiX, height * 72.0 / dpiY};
    }
    CreateFonts();

    ListPrintMetrics metrics;
    metrics.pageWidth = CListPrintLayout::PointsToUnits(m_paper.width);
    metrics.pageHeight = CListPrintLayout::PointsToUnits(m_paper.height);
    metrics.titleChar = MeasureAsPrinter(m_titleFont);
    metrics.footerChar = MeasureAsPrinter(m_footerFont);
    metrics.bodyChar = MeasureAsPrinter(m_bodyFont);
    metrics.screenCharWidth = m_content.screenCharWidth;
    metrics.columnWidths = m_content.widths;
    metrics.columnOrder = m_content.order;
    metrics.rows = static_cast<int>(m_content.cells.size());
    m_layout.Compute(metrics);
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
    // The laid-out page fills the device's page: a printer's at its own resolution, or a preview's
    // bitmap of the zoomed page.
    const int pageWidth = m_layout.Page().Width();
    const wxSize size = dc.GetSize();
    const double scale = pageWidth > 0 && size.x > 0 ? double(size.x) / double(pageWidth) : 1.0;
    dc.SetUserScale(scale, scale);
    dc.SetDeviceOrigin(0, 0);
    dc.SetLogicalOrigin(0, 0);
}

bool CListPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page))
        return false;
    EnsureLayout();
    ScaleDeviceToPrinterPixels(*dc);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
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
    if (!CListPrintLayout::IsDrawn(rect) || text.empty())
        return;
    const wxString s = wxString::FromUTF8(text);
    wxDCClipper clip(dc, wxRect(rect.left, rect.top, rect.Width(), rect.Height()));
    wxCoord x = rect.left;
    if (right)
        x = rect.right - dc.GetTextExtent(s).x;
    dc.DrawText(s, x, rect.top);
}

namespace {

// The black band behind the page's title and its page number.
void FillBar(wxDC& dc, const PrintRect& bar)
{
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(bar.left, bar.top, bar.Width(), bar.Height());
    dc.SetBrush(wxNullBrush);
}

}  // namespace

void CListPrintout::DrawPageHeader(wxDC& dc)
{
    dc.SetFont(m_titleFont);
    FillBar(dc, m_layout.TitleBar());
    const PrintRect text = m_layout.TitleTextRect();
    DrawTextIn(dc, m_strTitle, text, false);
    DrawTextIn(dc, m_strSubTitle, text, true);
}

void CListPrintout::PrintPage(wxDC& dc, int page)
{
    dc.SetFont(m_captionFont);
    for (int i = 0; i < m_layout.Columns(); ++i) {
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
    FillBar(dc, m_layout.FooterBar());
    DrawTextIn(dc, CListPrintLayout::PageText(page, PageCount()), m_layout.FooterTextRect(), true);
}

void CListPreviewFrame::GiveFocusBackOnClose(wxWindow* window)
{
    m_focusAfter = window;
    Bind(wxEVT_CLOSE_WINDOW, &CListPreviewFrame::OnClosePreview, this);
}

void CListPreviewFrame::TakeFocusWhenShown()
{
    // A new window is not always given the keyboard (not without a window manager, nor by one that
    // leaves it with the window that had it), and the window that had it is disabled now: the preview
    // asks for it once it is on screen. Under a window manager that is later than Show() returns.
    Bind(wxEVT_SHOW, &CListPreviewFrame::OnFirstShow, this);
}

void CListPreviewFrame::OnFirstShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown())
        return;
    Unbind(wxEVT_SHOW, &CListPreviewFrame::OnFirstShow, this);
    Raise();
    // The page takes the keys (pages, zoom, scrolling), as it does once clicked or once a button has
    // turned the page; the framework leaves them on the first button, the one that prints.
    if (m_previewCanvas)
        m_previewCanvas->SetFocus();
}

void CListPreviewFrame::OnClosePreview(wxCloseEvent& event)
{
    // The framework's close handler enables the other windows again; the focus follows once it has.
    event.Skip();
    wxWeakRef<wxWindow> window = m_focusAfter;
    if (!window)
        return;
    wxWindow* top = wxGetTopLevelParent(window);
    top->CallAfter([window] {
        if (window && !window->IsBeingDeleted() && window->IsEnabled())
            window->SetFocus();
    });
}

CListPrintout* CListPrinter::CreatePrintout() const
{
    if (!m_pList)
        return nullptr;
    return new CListPrintout(ListPrintContent::FromList(*m_pList), m_strTitle, GetSubTitle(),
                             PaperOf(SharedPrintData()));
}

PrintPaper CListPrinter::PaperOf(const wxPrintData& data)
{
    // The page GTK's print operation starts from: the settings' paper, with its default margins, in
    // the settings' orientation (the print dialog shows the same).
    wxPrintData settings(data);
    settings.ConvertToNative();
    PrintPaper paper;
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(settings.GetNativeData());
    if (native && native->GetPrintConfig()) {
        GtkPrintSettings* config = native->GetPrintConfig();
        GtkPageSetup* setup = gtk_page_setup_new();
        gtk_page_setup_set_orientation(setup, gtk_print_settings_get_orientation(config));
        if (GtkPaperSize* size = gtk_print_settings_get_paper_size(config)) {
            gtk_page_setup_set_paper_size_and_default_margins(setup, size);
            gtk_paper_size_free(size);
        }
        paper = {gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS),
                 gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS)};
        g_object_unref(setup);
    }
    if (paper.width > 0 && paper.height > 0)
        return paper;
    // Without GTK's print system: the toolkit's own paper of that name, A4 when it names none.
    const wxPrintPaperType* type = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId());
    if (!type)
        type = wxThePrintPaperDatabase->FindPaperType(wxPAPER_A4);
    const wxSize tenths = type ? type->GetSize() : wxSize(2100, 2970);
    paper = {tenths.x * 72.0 / 254.0, tenths.y * 72.0 / 254.0};
    if (data.GetOrientation() == wxLANDSCAPE)
        std::swap(paper.width, paper.height);
    return paper;
}

wxPrintData& CListPrinter::SharedPrintData()
{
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
    if (printed)
        SharedPrintData() = printer.GetPrintDialogData().GetPrintData();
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
    // The paper as GTK's print system reads the settings, so that the preview's picture of the page
    // has the paper the print will have (the toolkit's preview takes A4 for settings that name none).
    wxPrintData settings(SharedPrintData());
    wxPrintData resolved(settings);
    resolved.ConvertToNative();
    resolved.ConvertFromNative();
    settings.SetPaperId(resolved.GetPaperId());
    settings.SetPaperSize(resolved.GetPaperSize());
    wxPrintDialogData dialogData(settings);
    auto* preview = new wxPrintPreview(shown, printed, &dialogData);
    if (!preview->IsOk()) {
        delete preview;
        ShowMessage("Print preview error!");
        return nullptr;
    }
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    // The preview disables the other windows while it is open, and the window with the keyboard loses
    // it then: it is given back when the preview closes. Without one in the parent's window, the view
    // that asked for the preview takes it.
    wxWindow* focused = wxWindow::FindFocus();
    if (!focused || !top || wxGetTopLevelParent(focused) != top)
        focused = parent;
    auto* frame = new CListPreviewFrame(preview, top, "Print Preview", wxDefaultPosition, wxSize(800, 700));
    frame->Centre();
    frame->Initialize();
    frame->GiveFocusBackOnClose(focused);
    frame->TakeFocusWhenShown();
    frame->Show();
    return frame;
}
