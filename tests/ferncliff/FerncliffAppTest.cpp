#include "FernAppHarness.h"

#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "ferncliff/DlgPad.h"
#include "ferncliff/FernCommandIds.h"
#include "ferncliff/FernMainFrame.h"
#include "ferncliff/HalvynDoc.h"
#include "ferncliff/HalvynView.h"
#include "ferncliff/PadData.h"
#include "ferncliff/PadRankUpdate.h"
#include "ferncliff/PadSettings.h"
#include "platform/AtomicFile.h"
#include "platform/SharedWebProcess.h"
#include "tests/support/LoopbackServer.h"
#include "workspace/CellComboBox.h"

#include <wx/filehistory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>

namespace {

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
}

int CountRows(const char* type)
{
    int n = 0;
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        n += SiteList()->GetItemText(row, CHalvynView::COL_TYPE) == type;
    return n;
}

long RowOf(const std::string& name)
{
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        if (SiteList()->GetItemText(row, CHalvynView::COL_NAME).utf8_string() == name)
            return row;
    return -1;
}

// A first run: the description dialog is confirmed and the new project is shown.
void StartNewProject(const Description& description = Description())
{
    BeginNewRun(true);
    DialogAnswerer answers([description](wxDialog* dialog) { return AnswerNewProject(dialog, description); });
    ASSERT_TRUE(StartProgram());
}

// Saves the project under path as "Save As" does.
void SaveProjectAs(const std::string& path)
{
    CHalvynDoc::SetSavePathChooser([path](wxWindow*, const wxString&, const wxString&) { return wxString::FromUTF8(path); });
    SendCommand(wxID_SAVEAS);
    CHalvynDoc::SetSavePathChooser(nullptr);
}

class Ferncliff : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (Frame())
            QuitProgram();
    }
};

}  // namespace

TEST_F(Ferncliff, FirstStartShowsTheDescriptionDialogAndOkGivesTheSites)
{
    BeginNewRun(true);
    DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
    CSharedWebProcess::Release();
    ASSERT_TRUE(StartProgram());
    // The browsers' one-time set-up is paid in idle time once the window is on the screen.
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::IsWarm(); }));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0], "New Submit :Notice:* - required fields");

    ASSERT_NE(SiteList(), nullptr);
    EXPECT_EQ(SiteList()->GetItemCount(), 596);
    EXPECT_EQ(CountRows("AUTO"), 242);
    EXPECT_EQ(CountRows("SEMI"), 354);
    ASSERT_EQ(SiteList()->GetColumnCount(), 4);
    const char* captions[] = {"Website", "Type", "Rank", "Submit State"};
    const int widths[] = {118, 88, 48, 80};
    for (int c = 0; c < 4; ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        SiteList()->GetColumn(c, column);
        EXPECT_EQ(column.GetText(), captions[c]);
        EXPECT_EQ(SiteList()->GetColumnWidth(c), widths[c]);
    }
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        EXPECT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_STATE), "");
    EXPECT_EQ(Doc()->GetTitle(), "Demo Tool");
    EXPECT_EQ(Frame()->GetTitle(), "Demo Tool - Halvyn");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_STREQ(g_padData.m_title, "Demo Tool");
}

TEST_F(Ferncliff, CancelledFirstStartEndsTheProgram)
{
    BeginNewRun(true);
    DialogAnswerer answers([](wxDialog*) { return wxID_CANCEL; });
    EXPECT_FALSE(StartProgram());
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(Ferncliff, SavedProjectIsReopenedWithItsStatesAtTheNextStart)
{
    StartNewProject();
    const std::string path = TestFolder() + "/demo.PAD";
    PADSITE* site = SiteList()->RowSite(5);
    const std::string name = site->szname;
    CopyField(site->szstate, "Submit-OK");
    site->rank = 6;
    SaveProjectAs(TestFolder() + "/demo");  // the extension is added
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_STREQ(g_padData.m_szUserFile, path.c_str());
    ASSERT_TRUE(QuitProgram());

    BeginNewRun(false);
    DialogAnswerer none(nullptr);  // no dialog may open
    ASSERT_TRUE(StartProgram());
    EXPECT_TRUE(none.seen.empty());
    ASSERT_EQ(SiteList()->GetItemCount(), 596);
    const long row = RowOf(name);
    ASSERT_NE(row, -1);
    EXPECT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_STATE), "Submit-OK");
    EXPECT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_RANK), "6");
    EXPECT_EQ(Frame()->GetTitle(), "Demo Tool - Halvyn");
    EXPECT_EQ(Doc()->GetFilename(), path);
    ASSERT_NE(App().GetDocManager()->GetFileHistory(), nullptr);
    ASSERT_EQ(App().GetDocManager()->GetFileHistory()->GetCount(), 1u);
    EXPECT_EQ(App().GetDocManager()->GetFileHistory()->GetHistoryFile(0), path);
}

TEST_F(Ferncliff, BrokenFilesLeaveTheOpenProjectAndItsFileWhole)
{
    StartNewProject();
    const std::string path = TestFolder() + "/whole.PAD";
    CopyField(SiteList()->RowSite(0)->szstate, "Submit-Error");
    SiteList()->RefreshStates();
    SaveProjectAs(path);
    const std::vector<unsigned char> saved = ReadBytes(path);
    PADSITE* const firstRecord = SiteList()->RowSite(0);

    std::vector<unsigned char> random(3000);
    std::mt19937 gen(7);
    for (auto& b : random)
        b = static_cast<unsigned char>(gen());
    std::vector<unsigned char> otherKey = saved;
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
    RC4SetKey(reinterpret_cast<const unsigned char*>("another!"), 8, &state);
    RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
    const std::string xml = "<?xml version=\"1.0\"?>\n<XML_DIZ_INFO><Program_Info><Program_Name>Tool</Program_Name>"
                            "</Program_Info></XML_DIZ_INFO>\n";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } files[] = {
        {"empty.PAD", {}},
        {"random.PAD", random},
        {"otherkey.PAD", otherKey},
        {"tool.xml", std::vector<unsigned char>(xml.begin(), xml.end())},
    };
    for (const auto& f : files) {
        const std::string broken = TestFolder() + "/" + f.name;
        WriteBytes(broken, f.bytes);
        RecordedMessages().clear();
        EXPECT_EQ(App().GetDocManager()->CreateDocument(wxString::FromUTF8(broken), wxDOC_SILENT), nullptr) << f.name;
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Data error!"}) << f.name;
        ASSERT_EQ(SiteList()->GetItemCount(), 596) << f.name;
        EXPECT_EQ(SiteList()->RowSite(0), firstRecord) << f.name;
        EXPECT_EQ(SiteList()->GetItemText(0, CHalvynView::COL_STATE), "Submit-Error") << f.name;
        EXPECT_EQ(Doc()->GetFilename(), path) << f.name;
        EXPECT_EQ(Frame()->GetTitle(), "Demo Tool - Halvyn") << f.name;
        EXPECT_STREQ(g_padData.m_szUserFile, path.c_str()) << f.name;
        EXPECT_FALSE(Doc()->IsModified()) << f.name;
    }
    // A save now writes the open project, not an empty one, over its own file.
    SendCommand(wxID_SAVE);
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST_F(Ferncliff, CancelledNewLeavesTheProjectAsItWas)
{
    Description first;
    first.title = "Kept Tool";
    StartNewProject(first);
    PADSITE* const firstRecord = SiteList()->RowSite(0);
    {
        DialogAnswerer answers([](wxDialog* dialog) { return dynamic_cast<CDLGPAD*>(dialog) ? wxID_CANCEL : wxID_NO; });
        SendCommand(wxID_NEW);
        EXPECT_EQ(answers.seen.size(), 2u);  // the save question, then the description dialog
    }
    EXPECT_EQ(SiteList()->RowSite(0), firstRecord);
    EXPECT_EQ(SiteList()->GetItemCount(), 596);
    EXPECT_STREQ(g_padData.m_title, "Kept Tool");
    EXPECT_STREQ(g_padData.m_email, "author@tool.example.test");
    EXPECT_EQ(Frame()->GetTitle(), "Kept Tool - Halvyn");

    // A confirmed New starts again from an empty description.
    Description second;
    second.title = "Next Tool";
    DialogAnswerer answers([second](wxDialog* dialog) {
        if (auto* pad = dynamic_cast<CDLGPAD*>(dialog)) {
            EXPECT_EQ(static_cast<wxTextCtrl*>(pad->FindWindow(CDLGPAD::IDC_TITLE))->GetValue(), "");
            return AnswerNewProject(dialog, second);
        }
        return int(wxID_NO);
    });
    SendCommand(wxID_NEW);
    EXPECT_EQ(Frame()->GetTitle(), "Next Tool - Halvyn");
    EXPECT_EQ(SiteList()->GetItemCount(), 596);
    EXPECT_EQ(SiteList()->GetColumnCount(), 4);
}

TEST_F(Ferncliff, FailedSaveRemembersNoPath)
{
    StartNewProject();
    SaveProjectAs(TestFolder() + "/no-such-folder/tool.PAD");
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Failed to save document."});
    EXPECT_STREQ(g_padData.m_szUserFile, "");
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(Ferncliff, SiteListCommands)
{
    StartNewProject();
    CHalvynView* list = SiteList();
    // Sorting by "Rank" compares texts; each row keeps its record.
    list->SortByColumn(CHalvynView::COL_NAME, false);
    for (long row = 0; row < list->GetItemCount(); ++row)
        ASSERT_EQ(list->GetItemText(row, CHalvynView::COL_NAME).utf8_string(), list->RowSite(row)->szname);
    list->SortByColumn(CHalvynView::COL_NAME, true);

    SendCommand(ID_FERN_EDIT_SELECTALL);
    EXPECT_EQ(list->SelectedRows().size(), 596u);
    SendCommand(ID_FERN_EDIT_INVERTSELECTION);
    EXPECT_TRUE(list->SelectedRows().empty());

    // Find: the row of the text becomes the only selected one; nothing found says so.
    const std::string name = list->RowSite(100)->szname;
    EXPECT_EQ(list->FindItem(name, true, true, true, false), 100);
    EXPECT_EQ(list->SelectedRows(), std::vector<long>{100});
    RecordedMessages().clear();
    EXPECT_EQ(list->FindItem("no such download site", false, false, true, false), -1);

    // "Open In Browser" opens each selected site's address in the user's browser; an address that is
    // not http or https is refused.
    list->SetRowSelected(100, false);
    list->SelectAndFocus(0);
    list->SelectAndFocus(1);
    CopyField(list->RowSite(1)->szurl, "file:///etc/passwd");
    RecordedOpens().clear();
    wxCommandEvent open(wxEVT_MENU, ID_FERN_OPEN_IN_BROWSER);  // the context menu's choice reaches the list
    list->ProcessWindowEvent(open);
    ASSERT_EQ(RecordedOpens().size(), 1u);
    EXPECT_EQ(RecordedOpens()[0], list->RowSite(0)->szurl);

    // The context menu offers "Auto Submit" only with an automatic site among the selection.
    long manual = -1, automatic = -1;
    for (long row = 0; row < list->GetItemCount(); ++row)
        (list->RowSite(row)->nmethod == PADSITE_MANUAL ? manual : automatic) = row;
    EXPECT_EQ(list->PrepareContextMenu(manual), CHalvynView::MENU_SEMI);
    EXPECT_EQ(list->PrepareContextMenu(automatic), CHalvynView::MENU_AUTO);
}

TEST_F(Ferncliff, PageRankUpdateAgainstALoopbackService)
{
    LoopbackServer server;
    std::atomic<int> queries{0};
    server.Server().Get("/tb/search", [&](const httplib::Request&, httplib::Response& res) {
        ++queries;
        res.set_content("Rank_1:1:6", "text/plain");
    });
    server.Start();
    StartNewProject();
    ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, server.Url("/tb/")));
    // Every site's query goes to the loopback service, whatever its own address.
    for (PADSITE* site : g_padData.m_arrSites)
        site->rank = 0;

    EXPECT_TRUE(IsCommandEnabled(ID_FERN_PAGERANK_START));
    EXPECT_FALSE(IsCommandEnabled(ID_FERN_PAGERANK_STOP));
    SendCommand(ID_FERN_PAGERANK_START);
    EXPECT_FALSE(IsCommandEnabled(ID_FERN_PAGERANK_START));
    ASSERT_TRUE(PumpUntil([] { return g_bRankUpdating.load() == 0; }, std::chrono::seconds(120)));
    PumpPending();
    EXPECT_EQ(queries.load(), 596);
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        ASSERT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_RANK), "6") << row;
    EXPECT_TRUE(IsCommandEnabled(ID_FERN_PAGERANK_START));

    // New during an update: the worker is stopped and joined before the records go.
    SendCommand(ID_FERN_PAGERANK_START);
    ASSERT_TRUE(PumpUntil([&] { return queries.load() > 600; }, std::chrono::seconds(30)));
    DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
    SendCommand(wxID_NEW);
    EXPECT_EQ(g_bRankUpdating.load(), 0);
    PumpPending();
    EXPECT_EQ(SiteList()->GetItemCount(), 596);
    ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, ""));
}

TEST_F(Ferncliff, ReportNameAndReportOfTheList)
{
    EXPECT_EQ(CMainFrame::ReportFileName("Demo Tool"), "Demo Tool.HTM");
    EXPECT_EQ(CMainFrame::ReportFileName("../up/\x01name\t"), ".._up__name_.HTM");
    EXPECT_EQ(CMainFrame::ReportFileName(std::string(300, 'x')), std::string(251, 'x') + ".HTM");

    Description d;
    d.title = "Tool <b>&</b>";
    d.padUrl = "http://127.0.0.1:9/pad.xml?a=1&b=\"2\"";
    StartNewProject(d);
    CHalvynView* list = SiteList();
    // The state editor on the first row's "Submit State": "Submit-Error" goes into the record.
    ASSERT_NE(list->GetStateEditor(), nullptr);
    Doc()->Modify(false);
    list->OnCellClicked(0, CHalvynView::COL_STATE);
    list->GetStateEditor()->SetStringSelection("Submit-Error");
    list->GetStateEditor()->Commit();
    EXPECT_STREQ(list->RowSite(0)->szstate, "Submit-Error");
    EXPECT_EQ(list->GetItemText(0, CHalvynView::COL_STATE), "Submit-Error");
    EXPECT_TRUE(Doc()->IsModified());
    CopyField(list->RowSite(0)->szerrormsg, "<script>alert(1)</script>");
    // A column dragged to width 0 is left out of the report.
    list->SetColumnWidth(CHalvynView::COL_RANK, 0);

    const std::string path = TestFolder() + "/report.HTML";
    RecordedOpens().clear();
    ASSERT_TRUE(Frame()->CreateSubmitReport(path));
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{path});
    const std::vector<unsigned char> bytes = ReadBytes(path);
    const std::string html(bytes.begin(), bytes.end());
    EXPECT_EQ(html.rfind("<h2>PAD : http://127.0.0.1:9/pad.xml?a=1&amp;b=&quot;2&quot;</h2>\t\n\t\n", 0), 0u) << html.substr(0, 200);
    EXPECT_NE(html.find("Title : Tool &lt;b&gt;&amp;&lt;/b&gt;</font></p>"), std::string::npos);
    EXPECT_NE(html.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<td><p align=\"center\">Rank</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>Un-Submit</td><td>&nbsp;</td></tr>"), std::string::npos);
    // The date is written in the C locale: an English month name.
    const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};
    bool month = false;
    for (const char* m : months)
        month = month || html.find(std::string("Date :") + m + " ") != std::string::npos;
    EXPECT_TRUE(month);
    EXPECT_EQ(html.substr(html.size() - 9), "</table>\n");

    // A file that cannot be created is reported and nothing is opened.
    RecordedMessages().clear();
    RecordedOpens().clear();
    EXPECT_FALSE(Frame()->CreateSubmitReport(TestFolder() + "/no-such-folder/report.HTML"));
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Create file error!"});
    EXPECT_TRUE(RecordedOpens().empty());

    // Report: the file dialog proposes the name; Cancel writes nothing.
    DialogAnswerer answers([](wxDialog*) { return wxID_CANCEL; });
    SendCommand(ID_FERN_REPORT);
    EXPECT_EQ(answers.seen.size(), 1u);
    EXPECT_TRUE(RecordedOpens().empty());
}
