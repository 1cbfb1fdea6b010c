// Printing the site list: the print commands, the preview of every page, printing from the preview
// to a PDF file through the toolkit's print system, and a list without rows.

#include "AppHarness.h"

#include "core/quillmark/AppData.h"
#include "workspace/CommandIds.h"
#include "workspace/ListPrinter.h"
#include "workspace/MainFrame.h"
#include "workspace/QuillmarkDoc.h"
#include "workspace/QuillmarkView.h"

#include <wx/frame.h>
#include <wx/generic/printps.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ListPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        DialogAnswerer answers([](wxDialog* dialog) {
            dialog->CallAfter([dialog] { FillDetailsAndPressOk(dialog); });
            return int(wxID_NONE);
        });
        ASSERT_TRUE(StartProgram());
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
    }

    CListPreviewFrame* OpenPreview()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<CListPreviewFrame*>(top); preview && !preview->IsBeingDeleted())
                return preview;
        return nullptr;
    }

    CQuillmarkView* list = nullptr;
};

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

    // The preview's printout for the printer, printed without a dialog to a PostScript file.
    const fs::path ps = fs::path(TestFolder()) / "sites.ps";
    fs::remove(ps);
    auto* printed = dynamic_cast<CListPrintout*>(preview->GetPrintoutForPrinting());
    ASSERT_NE(printed, nullptr);
    wxPrintData data(preview->GetPrintDialogData().GetPrintData());
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(wxString::FromUTF8(ps.string()));
    wxPrintDialogData dialogData(data);
    dialogData.SetFromPage(1);
    dialogData.SetToPage(preview->GetMaxPage());
    wxPostScriptPrinter printer(&dialogData);
    ASSERT_TRUE(printer.Print(frame, printed, false));
    EXPECT_EQ(printed->PagesDrawn(), printed->PageCount());
    EXPECT_GT(printed->PageCount(), 1);
    std::ifstream in(ps, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    EXPECT_EQ(file.rfind("%!PS", 0), 0u);
    // One page each, with its own page text.
    size_t pages = 0;
    for (size_t at = file.find("%%Page:"); at != std::string::npos; at = file.find("%%Page:", at + 1))
        ++pages;
    EXPECT_EQ(pages, static_cast<size_t>(printed->PageCount()));
    const std::string last = "Page " + std::to_string(printed->PageCount()) + " of " + std::to_string(printed->PageCount());
    EXPECT_NE(file.find(last), std::string::npos) << last;
    EXPECT_EQ(file.find("Country"), std::string::npos) << "the hidden column is not printed";
    EXPECT_NE(file.find("Submit State"), std::string::npos);

    // The preview outlives the list it was made from: a New rebuilds the lists under it.
    frame->Close(true);
    PumpPending();
    EXPECT_EQ(OpenPreview(), nullptr);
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
