#pragma once

#include "core/ListPrintLayout.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/listctrl.h>
#include <wx/print.h>
#include <wx/weakref.h>


// The texts of a list as a printout needs them: taken from the list when the print job starts, so
// that a preview stays whole when the list goes away (a New or Open rebuilds the lists).
struct ListPrintContent {
    std::vector<std::string> captions;       // by column index
    std::vector<int> widths;                 // screen pixels, by column index
    std::vector<int> order;                  // column index at each display position
    std::vector<std::vector<std::string>> cells;  // rows, each by column index
    int screenCharWidth = 0;
    static ListPrintContent FromList(const wxListCtrl& list);
};

// One print job (printing or one side of a preview) of a list: page header with the title at the
// left and the sub-title at the right over a black bar, the column captions, as many rows as fit,
// and a footer bar with "Page %d of %d". The printout owns its fonts. Its pages are laid out from
// the paper and from its fonts measured as GTK's printer measures them, never from the device that
// draws them, so that a preview and a print of the same list break their pages alike; logical
// units are the layout's (CListPrintLayout::kUnitsPerInch) on every device.
class CListPrintout : public wxPrintout {
public:
    CListPrintout(ListPrintContent content, const std::string& title, const std::string& subTitle,
                  const PrintPaper& paper);

    void OnPreparePrinting() override;
    void OnBeginPrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void OnEndPrinting() override;

    const CListPrintLayout& Layout()
    {
        EnsureLayout();
        return m_layout;
    }
    // The pages printed: the layout's, and one for a list without rows.
    int PageCount();
    // Pages drawn so far.
    int PagesDrawn() const { return m_pagesDrawn; }

    // The paper the pages are laid out on: the job's, or the printer's when a print dialog chose another.
    const PrintPaper& Paper() const { return m_paper; }
    const std::string& SubTitle() const { return m_strSubTitle; }

    // Point sizes and faces of the four fonts.
    static constexpr double kTitlePoints = 12, kFooterPoints = 10, kCaptionPoints = 9, kBodyPoints = 10;

    // The average character size of a font as GTK's printer device measures it, in layout units.
    static PrintCharSize MeasureAsPrinter(const wxFont& font);

private:
    void ComputeLayout();
    void EnsureLayout();
    void CreateFonts();
    void ScaleDeviceToPrinterPixels(wxDC& dc);
    void DrawPageHeader(wxDC& dc);
    void PrintPage(wxDC& dc, int page);
    void DrawRow(wxDC& dc, int row);
    void DrawPageFooter(wxDC& dc, int page);
    void DrawTextIn(wxDC& dc, const std::string& text, const PrintRect& rect, bool right);

    ListPrintContent m_content;
    std::string m_strTitle;
    std::string m_strSubTitle;
    PrintPaper m_jobPaper;  // the paper of the print settings the job was made with
    PrintPaper m_paper;     // the paper laid out
    CListPrintLayout m_layout;
    bool m_laidOut = false;
    wxFont m_titleFont;
    wxFont m_footerFont;
    wxFont m_captionFont;
    wxFont m_bodyFont;
    int m_pagesDrawn = 0;
};

// The preview window of a list: the framework's, which also tells which preview it shows.
class CListPreviewFrame : public wxPreviewFrame {
public:
    using wxPreviewFrame::wxPreviewFrame;
    wxPrintPreviewBase* GetPreview() const { return m_printPreview; }
    // When the preview closes (Close, Esc or its close box), the window gets the keyboard focus back;
    // nothing once the window is gone.
    void GiveFocusBackOnClose(wxWindow* window);
    // The preview takes the keyboard when it comes on screen, its page holding the focus, so that Esc
    // and the page's keys act at once.
    void TakeFocusWhenShown();

private:
    void OnFirstShow(wxShowEvent& event);
    void OnClosePreview(wxCloseEvent& event);

    wxWeakRef<wxWindow> m_focusAfter;
};

// Prints a report list page by page, or shows its print preview. A list view keeps one and sets it
// up once; each job gets printouts of its own.
class CListPrinter {
public:
    CListPrinter() = default;
    virtual ~CListPrinter() = default;

    void SetListCtrl(wxListCtrl* list) { m_pList = list; }
    void SetView(wxWindow* view) { m_pView = view; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    void SetSubTitle(const std::string& subTitle) { m_strSubTitle = subTitle; }
    // The sub-title read when each print job starts (the project's title at that moment), in place
    // of a fixed one.
    void SetSubTitleSource(std::function<std::string()> source) { m_subTitleSource = std::move(source); }
    const std::string& GetTitle() const { return m_strTitle; }
    std::string GetSubTitle() const { return m_subTitleSource ? m_subTitleSource() : m_strSubTitle; }

    // A new printout of the list as it is now (the caller owns it); null without a list.
    CListPrintout* CreatePrintout() const;
    // The print dialog, then the pages; false when cancelled or failed.
    bool Print(wxWindow* parent, bool prompt = true);
    // Opens the preview window; null when there is no list or the preview cannot be made.
    CListPreviewFrame* Preview(wxWindow* parent);

    // The page and printer chosen in Print Setup, shared by every list: the document manager's when
    // the program has one.
    static wxPrintData& SharedPrintData();
    // The paper the print system gives the settings: GTK's paper size (its default paper when the
    // settings name none) in the settings' orientation.
    static PrintPaper PaperOf(const wxPrintData& data);

private:
    wxWeakRef<wxListCtrl> m_pList;
    wxWindow* m_pView = nullptr;  // stored for the host; not used for drawing
    std::string m_strTitle;
    std::string m_strSubTitle;
    std::function<std::string()> m_subTitleSource;
};
