// "Create Submit Report" over a small project: the proposed name and the save dialog, the report of
// the site list as shown (hidden column left out, rows in screen order, escaped texts, "Un-Submit",
// messages of error rows, its character set), the file opened afterwards, the question before the
// file a bare name gives is replaced, a folder that cannot take the file and a report that no
// application opens.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "core/TextUtil.h"
#include "platform/ExternalOpen.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"

#include <wx/filedlg.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class SubmitReportTest : public ::testing::Test {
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
        if (Frame())
            QuitProgram();
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    CQuillmarkView* list = nullptr;
};

TEST_F(SubmitReportTest, ReportsTheListAsShownAndOpensIt)
{
    CopyField(g_appData.m_title, "Fish & <Chips>");
    // Two sites with outcomes; the others were never submitted.
    SEARCHENGINE* failed = list->RowSite(1);
    SEARCHENGINE* listed = list->RowSite(2);
    CopyField(failed->szstate, g_appData.m_strSubmitError);
    CopyField(failed->szerrormsg, "Server said <b>no</b> & left");
    CopyField(listed->szstate, g_appData.m_strSubmitOK);
    CopyField(listed->szerrormsg, "Already Submited!");
    list->RefreshStates();
    list->SetColumnWidth(CQuillmarkView::COL_COUNTRY, 0);
    list->SortByColumn(CQuillmarkView::COL_NAME, false);

    const fs::path path = fs::path(TestFolder()) / "shop.HTM";
    std::vector<std::string> proposed;
    DialogAnswerer answers([&](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (!chooser)
            return int(wxID_CANCEL);
        proposed.push_back(chooser->GetFilename().utf8_string());
        return int(wxID_CANCEL);
    });
    RecordedOpens().clear();
    ASSERT_TRUE(IsCommandEnabled(ID_CREATE_SUBMIT_REPORT));
    SendCommand(ID_CREATE_SUBMIT_REPORT);
    // The website is http://www.shop.example.test/: the host's second label is proposed. The
    // toolkit's chooser runs a loop of its own, so the test writes to the path it would give.
    ASSERT_EQ(proposed, std::vector<std::string>{"shop.HTM"});
    EXPECT_TRUE(RecordedOpens().empty());
    ASSERT_TRUE(Frame()->CreateSubmitReport(path.string()));
    ASSERT_EQ(RecordedOpens(), std::vector<std::string>{path.string()});

    const std::string report = ReadFile(path);
    EXPECT_EQ(report.rfind("<meta charset=\"utf-8\"><h2>Website : http://www.shop.example.test/</h2>", 0), 0u);
    EXPECT_NE(report.find("Title : Fish &amp; &lt;Chips&gt;</font>"), std::string::npos);
    EXPECT_NE(report.find("First Name : Ada</font>"), std::string::npos);
    EXPECT_EQ(report.find("Country</td>"), std::string::npos) << "the hidden column is left out";
    EXPECT_NE(report.find("<td><p align=\"center\">Search Engine</td><td><p align=\"center\">Type</td>"
                          "<td><p align=\"center\">Rank</td><td><p align=\"center\">Submit State</td>"
                          "<td>Submit Message</td></tr>"),
              std::string::npos);
    EXPECT_EQ(Count(report, "<tr>"), 340u);
    EXPECT_EQ(Count(report, "<td>Un-Submit</td>"), 337u);
    EXPECT_EQ(Count(report, "<td>Server said &lt;b&gt;no&lt;/b&gt; &amp; left</td>"), 1u);
    EXPECT_EQ(report.find("Already Submited!"), std::string::npos);
    // Rows in the order shown: sorted by name, descending.
    const std::string firstName = list->GetItemText(0, CQuillmarkView::COL_NAME).utf8_string();
    const std::string lastName = list->GetItemText(338, CQuillmarkView::COL_NAME).utf8_string();
    EXPECT_LT(report.find(">" + firstName + "</td>"), report.find(">" + lastName + "</td>"));
    EXPECT_GT(firstName, lastName);
    // The report ends with its last row, as Quillmark's reports always have.
    EXPECT_EQ(report.substr(report.size() - 5), "</tr>");
}

TEST_F(SubmitReportTest, AFileThatCannotBeWrittenIsReportedAndNotOpened)
{
    // The folder of the chosen path is a regular file: not writable, not even for root.
    const fs::path notAFolder = fs::path(TestFolder()) / "plain-file";
    std::ofstream(notAFolder) << "x";
    RecordedMessages().clear();
    RecordedOpens().clear();
    EXPECT_FALSE(Frame()->CreateSubmitReport((notAFolder / "shop.HTM").string()));
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Create file error!"});
    EXPECT_TRUE(RecordedOpens().empty());

    // Cancelling the save dialog writes and opens nothing.
    DialogAnswerer answers([](wxDialog*) { return int(wxID_CANCEL); });
    SendCommand(ID_CREATE_SUBMIT_REPORT);
    EXPECT_EQ(answers.seen.size(), 1u);
    EXPECT_TRUE(RecordedOpens().empty());
    EXPECT_EQ(RecordedMessages().size(), 1u);
}

TEST_F(SubmitReportTest, TheFileANameWithoutExtensionGivesIsAskedAboutBeforeItIsReplaced)
{
    // A host of two labels proposes its first label, a visible name.
    CopyField(g_appData.m_szurl, "http://acme.com/");
    const std::string typed = TestFolder() + "/sorted";
    const std::string written = typed + ".HTML";
    std::ofstream(written) << "older report";
    std::vector<std::string> proposed;
    auto typeBareName = [&](int replace) {
        return DialogAnswerer([&proposed, &typed, replace](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
                proposed.push_back(chooser->GetFilename().utf8_string());
                chooser->SetPath(wxString::FromUTF8(typed));
                return int(wxID_OK);
            }
            return replace;  // the question about the file the added extension names
        });
    };
    RecordedOpens().clear();
    {
        DialogAnswerer answers = typeBareName(wxID_NO);
        SendCommand(ID_CREATE_SUBMIT_REPORT);
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1], "Quillmark");
    }
    EXPECT_EQ(ReadFile(written), "older report");
    EXPECT_FALSE(fs::exists(typed));
    EXPECT_TRUE(RecordedOpens().empty());
    {
        DialogAnswerer answers = typeBareName(wxID_YES);
        SendCommand(ID_CREATE_SUBMIT_REPORT);
        EXPECT_EQ(answers.seen.size(), 2u);
    }
    EXPECT_NE(ReadFile(written).find("<h2>Website : http://acme.com/</h2>"), std::string::npos);
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{written});
    EXPECT_EQ(proposed, (std::vector<std::string>{"acme.HTM", "acme.HTM"}));

    // A new name with its extension added is written without a question.
    fs::remove(written);
    {
        DialogAnswerer answers = typeBareName(wxID_NO);
        SendCommand(ID_CREATE_SUBMIT_REPORT);
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    EXPECT_TRUE(fs::exists(written));

    // An address without a host gives the name "*.HTM": no name is proposed, and Save as the dialog
    // comes writes no file of that name.
    CopyField(g_appData.m_szurl, "not an address");
    {
        DialogAnswerer answers([&proposed](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
                proposed.push_back(chooser->GetFilename().utf8_string());
            return int(wxID_OK);
        });
        SendCommand(ID_CREATE_SUBMIT_REPORT);
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    EXPECT_EQ(proposed.back(), "");
    EXPECT_FALSE(fs::exists("*.HTM"));
    EXPECT_FALSE(fs::exists("*.HTML"));
}

// A name of 250 characters and the extension is the longest a file may have: it is written whole.
TEST_F(SubmitReportTest, TheLongestFileNameIsWritten)
{
    const std::string path = TestFolder() + "/" + std::string(250, 'r') + ".HTML";
    RecordedMessages().clear();
    RecordedOpens().clear();
    EXPECT_TRUE(Frame()->CreateSubmitReport(path));
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{path});
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(SubmitReportTest, AReportNoApplicationOpensSaysWhereItIs)
{
    const std::string path = TestFolder() + "/unopened.HTML";
    const ExternalLauncher previous = SetExternalLauncher([](ExternalKind, const std::string&) { return false; });
    RecordedMessages().clear();
    EXPECT_TRUE(Frame()->CreateSubmitReport(path));
    SetExternalLauncher(previous);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(RecordedMessages(),
              std::vector<std::string>{"The report was saved as \"" + path + "\", but no application could open it."});
}

}  // namespace
