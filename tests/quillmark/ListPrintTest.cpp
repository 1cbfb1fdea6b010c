// Printing the lists: the print commands, the preview of every page, printing through GTK's print
// dialog to its file printer with the pages the preview showed (upright and across), the project's
// title at print time, and a list without rows.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "tests/support/GtkPrintToFile.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/LinkListView.h"
#include "ui/ListPrinter.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/frame.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ListPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
        list = SiteList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<CListPreviewFrame*>(top))
                top->Destroy();
        PumpPending();
        if (Frame())
            QuitProgram();
        CListPrinter::SharedPrintData() = wxPrintData();
    }

    CListPreviewFrame* OpenPreview()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<CListPreviewFrame*>(top); preview && !preview->IsBeingDeleted())
                return preview;
        return nullptr;
    }

    // Prints through GTK's print dialog as a user does: its "Print to File" printer is chosen and
    // "Print" pressed.
    static DialogAnswerer PrintThroughGtkDialog()
    {
        return DialogAnswerer([](wxDialog*) {
            gtkprint::PressPrintWhenReady();
            return int(wxID_NONE);
        });
    }

    CQuillmarkView* list = nullptr;
};

void ExpectSamePages(const CListPrintLayout& printed, const CListPrintLayout& shown, const char* what)
{
    EXPECT_EQ(printed.Page(), shown.Page()) << what;
    EXPECT_EQ(printed.Body(), shown.Body()) << what;
    EXPECT_EQ(printed.RowsPerPage(), shown.RowsPerPage()) << what;
    EXPECT_EQ(printed.Pages(), shown.Pages()) << what;
    for (int position = 0; position < shown.Columns(); ++position)
        EXPECT_EQ(printed.RowCell(shown.RowsPerPage() - 1, position), shown.RowCell(shown.RowsPerPage() - 1, position))
            << what << " position " << position;
}

TEST_F(ListPrintTest, PreviewShowsEveryPageThenPrintsToAFileFromThePreview)
{
    ASSERT_EQ(Frame()->GetActiveView(), list);
    EXPECT_TRUE(IsCommandEnabled(wxID_PRINT));
    EXPECT_TRUE(IsCommandEnabled(wxID_PREVIEW));
    EXPECT_TRUE(IsCommandEnabled(wxID_PRINT_SETUP));
    // "Print" asks the print system's dialog first; cancelling it prints nothing.
    {
        DialogAnswerer answers([](wxDialog*) { return int(wxID_CANCEL); });
        SendCommand(wxID_PRINT);
        EXPECT_EQ(answers.seen.size(), 1u);
    }

    // Columns as the user left them: one hidden, one narrowed.
    list->SetColumnWidth(CQuillmarkView::COL_COUNTRY, 0);
    list->SetColumnWidth(CQuillmarkView::COL_NAME, 60);
    const fs::path pdf = fs::path(TestFolder()) / "sites.pdf";
    fs::remove(pdf);
    gtkprint::UseFilePrinter(CListPrinter::SharedPrintData(), pdf.string());

    SendCommand(wxID_PREVIEW);
    CListPreviewFrame* frame = OpenPreview();
    ASSERT_NE(frame, nullptr);
    wxPrintPreviewBase* preview = frame->GetPreview();
    ASSERT_NE(preview, nullptr);
    auto* shown = dynamic_cast<CListPrintout*>(preview->GetPrintout());
    ASSERT_NE(shown, nullptr);
    // The preview prepares its printout when it first draws a page.
    ASSERT_TRUE(PumpUntil([&] { return shown->PagesDrawn() > 0; }));
    const CListPrintLayout& layout = shown->Layout();
    EXPECT_EQ(shown->PageCount(), layout.Pages());
    EXPECT_EQ(layout.Rows(), 339);
    ASSERT_GT(layout.RowsPerPage(), 10);
    EXPECT_EQ(layout.Pages(), (339 + layout.RowsPerPage() - 1) / layout.RowsPerPage());
    EXPECT_EQ(preview->GetMaxPage(), layout.Pages());
    EXPECT_EQ(layout.Columns(), 5);
    EXPECT_FALSE(CListPrintLayout::IsDrawn(layout.HeaderCell(CQuillmarkView::COL_COUNTRY)));
    EXPECT_EQ(shown->GetTitle().utf8_string(), "Quillmark");

    // Every page renders in the preview, the last one too.
    for (int page = 1; page <= layout.Pages(); ++page) {
        ASSERT_TRUE(preview->SetCurrentPage(page)) << page;
        PumpPending();
    }
    EXPECT_GE(shown->PagesDrawn(), layout.Pages());

    // "Print" of the preview window prints the preview's second printout through GTK's dialog.
    auto* printed = dynamic_cast<CListPrintout*>(preview->GetPrintoutForPrinting());
    ASSERT_NE(printed, nullptr);
    {
        DialogAnswerer answers = PrintThroughGtkDialog();
        ASSERT_TRUE(preview->Print(true));
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    EXPECT_EQ(printed->PagesDrawn(), printed->PageCount());
    EXPECT_EQ(gtkprint::PdfPageCount(pdf.string()), layout.Pages());

    // The preview outlives the list it was made from: a New rebuilds the lists under it.
    frame->Close(true);
    PumpPending();
    EXPECT_EQ(OpenPreview(), nullptr);
}

// The preview shows the pages that GTK's printer device gives: both lay out from the same paper and
// the same font measures, whatever device draws them, upright and across.
TEST_F(ListPrintTest, PrintBreaksThePagesAsThePreviewShowsThem)
{
    const struct {
        const char* what;
        wxPrintOrientation orientation;
    } cases[] = {{"portrait", wxPORTRAIT}, {"landscape", wxLANDSCAPE}};
    for (const auto& c : cases) {
        const fs::path pdf = fs::path(TestFolder()) / (std::string(c.what) + "-preview.pdf");
        fs::remove(pdf);
        wxPrintData& settings = CListPrinter::SharedPrintData();
        settings = wxPrintData();
        settings.SetOrientation(c.orientation);
        gtkprint::UseFilePrinter(settings, pdf.string());

        SendCommand(wxID_PREVIEW);
        CListPreviewFrame* frame = OpenPreview();
        ASSERT_NE(frame, nullptr) << c.what;
        wxPrintPreviewBase* preview = frame->GetPreview();
        auto* shown = dynamic_cast<CListPrintout*>(preview->GetPrintout());
        auto* printed = dynamic_cast<CListPrintout*>(preview->GetPrintoutForPrinting());
        ASSERT_TRUE(shown && printed) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return shown->PagesDrawn() > 0; })) << c.what;
        const CListPrintLayout layout = shown->Layout();  // a copy: the preview goes before the list prints
        EXPECT_EQ(layout.Page().Width() > layout.Page().Height(), c.orientation == wxLANDSCAPE) << c.what;
        EXPECT_EQ(preview->GetMaxPage(), layout.Pages()) << c.what;
        // The preview's picture of the page has the paper's proportions.
        int pictureWidth = 0, pictureHeight = 0;
        shown->GetPageSizePixels(&pictureWidth, &pictureHeight);
        ASSERT_GT(pictureHeight, 0) << c.what;
        EXPECT_NEAR(double(pictureWidth) / pictureHeight, shown->Paper().width / shown->Paper().height, 0.005) << c.what;
        {
            DialogAnswerer answers = PrintThroughGtkDialog();
            ASSERT_TRUE(preview->Print(true)) << c.what;
        }
        // GTK's printer device drew the pages of the preview's layout.
        ExpectSamePages(printed->Layout(), layout, c.what);
        EXPECT_EQ(printed->Paper().width, shown->Paper().width) << c.what;
        EXPECT_EQ(printed->PagesDrawn(), layout.Pages()) << c.what;
        EXPECT_EQ(gtkprint::PdfPageCount(pdf.string()), layout.Pages()) << c.what;
        frame->Close(true);
        PumpPending();

        // The list's own "Print" gives as many pages.
        const fs::path direct = fs::path(TestFolder()) / (std::string(c.what) + "-print.pdf");
        fs::remove(direct);
        gtkprint::UseFilePrinter(CListPrinter::SharedPrintData(), direct.string());
        {
            DialogAnswerer answers = PrintThroughGtkDialog();
            SendCommand(wxID_PRINT);
            EXPECT_EQ(answers.seen.size(), 1u) << c.what;
        }
        EXPECT_EQ(gtkprint::PdfPageCount(direct.string()), layout.Pages()) << c.what;
    }
}

// The sub-title of every list's pages is the project's title when the job starts, also after a New.
TEST_F(ListPrintTest, SubTitleIsTheProjectsTitleAtPrintTime)
{
    CLinkListView* links = Frame()->GetItemView()->m_pLinkList;
    ASSERT_NE(links, nullptr);
    auto subTitles = [&] {
        std::unique_ptr<CListPrintout> sites(list->GetPrinter().CreatePrintout());
        std::unique_ptr<CListPrintout> linkPages(links->GetPrinter().CreatePrintout());
        return std::vector<std::string>{sites->SubTitle(), linkPages->SubTitle()};
    };
    EXPECT_EQ(subTitles(), (std::vector<std::string>{"www.shop.example.test", "www.shop.example.test"}));

    WebsiteDetails next;
    next.url = "https://next.example.test/shop";
    {
        DialogAnswerer answers([next](wxDialog* dialog) {
            if (dialog->GetTitle() == "Quillmark")
                return int(wxID_NO);  // the save question
            dialog->CallAfter([dialog, next] { FillDetailsAndPressOk(dialog, next); });
            return int(wxID_NONE);
        });
        SendCommand(wxID_NEW);
    }
    list = SiteList();
    links = Frame()->GetItemView()->m_pLinkList;
    EXPECT_EQ(Doc()->GetTitle(), "next.example.test");
    EXPECT_EQ(subTitles(), (std::vector<std::string>{"next.example.test", "next.example.test"}));
}

TEST_F(ListPrintTest, PreviewOutlivesItsListAndAnEmptyListHasNoPages)
{
    // A list of the test's own with columns but no rows.
    auto* host = new wxFrame(nullptr, wxID_ANY, "empty list");
    auto* empty = new wxListCtrl(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    empty->InsertColumn(0, "Link URL", wxLIST_FORMAT_LEFT, 120);
    host->Show();
    CListPrinter printer;
    printer.SetListCtrl(empty);
    printer.SetTitle("Quillmark");
    CListPreviewFrame* frame = printer.Preview(nullptr);
    ASSERT_NE(frame, nullptr);
    auto* shown = dynamic_cast<CListPrintout*>(frame->GetPreview()->GetPrintout());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return shown->PagesDrawn() > 0; }));
    EXPECT_EQ(shown->Layout().Rows(), 0);
    EXPECT_EQ(shown->Layout().Pages(), 0);
    // The framework shows at least one page: the captions alone, "Page 1 of 1".
    EXPECT_EQ(shown->PageCount(), 1);
    EXPECT_EQ(frame->GetPreview()->GetMaxPage(), 1);
    PumpPending();

    // The list goes away while its preview is open; the preview keeps what it showed.
    host->Destroy();
    PumpPending();
    EXPECT_EQ(printer.CreatePrintout(), nullptr);
    frame->GetPreview()->SetCurrentPage(1);
    PumpPending();
    frame->Close(true);
    PumpPending();
}

}  // namespace
