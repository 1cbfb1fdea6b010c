// The "Advertise Calculator" in the running program: one modeless dialog, reused while open, its three
// pages computing as their fields change, the help text of the focused field, and its end with the
// main window.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "quillmark/ui/CalculatorDlg.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/MainFrame.h"

#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <gtk/gtk.h>

using namespace std::chrono_literals;

namespace {

class CalculatorDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(true);
        ASSERT_TRUE(StartWithDefaultDetails());
    }
    void TearDown() override
    {
        if (Frame())
            QuitProgram();
    }

    CCalculatorDlg* Open()
    {
        SendCommand(ID_ROI_CALCULATOR);
        PumpPending();
        return Frame()->GetCalculator();
    }

    // Types the text into the field as the user does: the field reports its change.
    static void Type(CCalculatorPageView* page, int id, const char* text) { page->GetField(id)->SetValue(text); }
    static std::string Text(CCalculatorPageView* page, int id) { return page->GetField(id)->GetValue().utf8_string(); }
};

TEST_F(CalculatorDlgTest, OneDialogIsReusedWhileOpenAndClosesWithTheMainWindow)
{
    EXPECT_TRUE(IsCommandEnabled(ID_ROI_CALCULATOR));
    EXPECT_EQ(Frame()->GetCalculator(), nullptr);
    CCalculatorDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(dialog->GetTitle(), "Advertise Calculator");
    wxNotebook* tabs = dialog->GetTabs();
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    EXPECT_EQ(tabs->GetPageText(0), " ROI  ");
    EXPECT_EQ(tabs->GetPageText(1), " CPC  ");
    EXPECT_EQ(tabs->GetPageText(2), " CPM  ");
    EXPECT_EQ(tabs->GetSelection(), 0);

    // While it is open the command brings back the same dialog, with what was typed.
    Type(dialog->GetPage(CalcPage::CPM), 1000, "10");
    dialog->Hide();
    EXPECT_EQ(Open(), dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(Text(dialog->GetPage(CalcPage::CPM), 1000), "10");

    // OK and Cancel close it; the next command makes a new, empty one.
    PressButton(dialog, wxID_OK);
    EXPECT_EQ(Frame()->GetCalculator(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return wxTopLevelWindows.size() == 1; }, 10s));
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog->GetPage(CalcPage::CPM), 1000), "");
    PressButton(dialog, wxID_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return wxTopLevelWindows.size() == 1; }, 10s));

    // Left open, it goes with the main window, though it is a window of its own that the window
    // manager minimises alone: it is not transient for the main window.
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetParent(), Frame());
    EXPECT_TRUE(dialog->HasFlag(wxMINIMIZE_BOX));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog->GetHandle())), nullptr);
    EXPECT_EQ(wxTopLevelWindows.size(), 2u);
    ASSERT_TRUE(QuitProgram());
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST_F(CalculatorDlgTest, FieldsComputeAsTheyChange)
{
    CCalculatorDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);

    CCalculatorPageView* roi = dialog->GetPage(CalcPage::ROI);
    Type(roi, 1000, "0.5");
    Type(roi, 1001, "5");
    Type(roi, 1002, "65");
    EXPECT_EQ(Text(roi, 1008), "");
    Type(roi, 1009, "100");
    EXPECT_EQ(Text(roi, 1008), "650.00");
    EXPECT_EQ(Text(roi, 1005), "550.00");
    EXPECT_EQ(Text(roi, 1000), "0.5");  // inputs stay as typed
    Type(roi, 1000, "0");
    EXPECT_EQ(Text(roi, 1008), "");
    EXPECT_EQ(Text(roi, 1005), "");
    // A price with a decimal comma is no number: no result, rather than the ROI of a price of 1.
    Type(roi, 1000, "1.5");
    EXPECT_EQ(Text(roi, 1008), "216.67");
    Type(roi, 1000, "1,5");
    EXPECT_EQ(Text(roi, 1008), "");
    EXPECT_EQ(Text(roi, 1005), "");
    EXPECT_EQ(Text(roi, 1000), "1,5");

    CCalculatorPageView* cpc = dialog->GetPage(CalcPage::CPC);
    Type(cpc, 1000, "5");
    Type(cpc, 1001, "60");
    Type(cpc, 1002, "50");
    EXPECT_EQ(Text(cpc, 1009), "1.50");
    Type(cpc, 1000, "");
    EXPECT_EQ(Text(cpc, 1009), "0.00");

    CCalculatorPageView* cpm = dialog->GetPage(CalcPage::CPM);
    Type(cpm, 1000, "10");
    Type(cpm, 1001, "5");
    EXPECT_EQ(Text(cpm, 1002), "0.20");
    Type(cpm, 1001, "0");
    EXPECT_EQ(Text(cpm, 1002), "");
}

TEST_F(CalculatorDlgTest, TheFocusedFieldShowsItsHelpText)
{
    CCalculatorDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->Raise();
    const CalcPage pages[] = {CalcPage::ROI, CalcPage::CPC, CalcPage::CPM};
    for (int p = 0; p < 3; ++p) {
        dialog->GetTabs()->SetSelection(p);
        CCalculatorPageView* page = dialog->GetPage(pages[p]);
        for (const CalcField& field : page->GetModel().Fields()) {
            SCOPED_TRACE(::testing::Message() << "page " << p << ", field " << field.id);
            page->GetField(field.id)->SetFocus();
            const wxString help = wxString::FromUTF8(g_appData.m_strCalcHelp[field.help]);
            // The text is wrapped to the width of the help area.
            auto shown = [&] {
                wxString label = page->GetHelp()->GetLabel();
                label.Replace("\n", " ");
                wxString expected = help;
                expected.Replace("\n", " ");
                return label.Trim() == expected.Trim();
            };
            EXPECT_TRUE(PumpUntil(shown, 5s)) << page->GetHelp()->GetLabel();
            // Read in full: the help area is at least as large as its wrapped text.
            wxStaticText* area = page->GetHelp();
            area->InvalidateBestSize();
            const wxSize needed = area->GetBestSize();
            EXPECT_GE(area->GetSize().x, needed.x);
            EXPECT_GE(area->GetSize().y, needed.y);
        }
    }
    EXPECT_EQ(g_appData.m_strCalcHelp[4], "The return on your advertising campaign investment in dollars. ");
}

}  // namespace
