#include "tests/ferncliff/FernAppHarness.h"

#include "core/MessageBox.h"
#include "core/Rc4.h"
#include "core/StopEvent.h"
#include "core/TextUtil.h"
#include "core/WebQueries.h"
#include "ferncliff/ui/DlgPad.h"
#include "ferncliff/ui/FernCommandIds.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynDoc.h"
#include "ferncliff/ui/HalvynView.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadSettings.h"
#include "platform/AtomicFile.h"
#include "platform/ExternalOpen.h"
#include "platform/SettingsStore.h"
#include "platform/SharedWebProcess.h"
#include "tests/support/FileDialogProbe.h"
#include "tests/support/GtkPrintToFile.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RankService.h"
#include "tests/support/SettingsExitChecks.h"
#include "tests/support/StateEditorChecks.h"
#include "tests/platform/UnwritableTargets.h"
#include "ui/CellComboBox.h"
#include "ui/InternetOptionDlg.h"
#include "ui/ListPrinter.h"

#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The description dialog's warning shows over the dialog, at the first start (the main window not
// shown yet) and from File > Edit; a message with no dialog open over the main window.
TEST_F(Ferncliff, MessagesShowOverTheWindowTheUserIsIn)
{
    BeginNewRun(true);
    CheckMessagesShowOverTheWindowTheUserIsIn(
        [](wxDialog* dialog) { return dynamic_cast<CDLGPAD*>(dialog) != nullptr; }, ID_FERN_EDIT_DESCRIPTION,
        [](wxDialog* dialog) {
            auto* again = static_cast<wxTextCtrl*>(dialog->FindWindow(CDLGPAD::IDC_PASSWORD2));
            static_cast<wxTextCtrl*>(dialog->FindWindow(CDLGPAD::IDC_PASSWORD))->ChangeValue("secret");
            again->ChangeValue("secreT");
            FillDescriptionAndPressOk(dialog);
            again->ChangeValue("secret");
            PressButton(dialog, wxID_OK);
        },
        "The password  is different,Please input the password again!");
}

TEST_F(Ferncliff, CancelledFirstStartEndsTheProgram)
{
    BeginNewRun(true);
    DialogAnswerer answers([](wxDialog*) { return wxID_CANCEL; });
    EXPECT_FALSE(StartProgram());
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(Ferncliff, AProjectThatCannotBeOpenedAtStartUpGivesANewProject)
{
    BeginNewRun(true);
    std::vector<unsigned char> noise(3000);
    std::mt19937 gen(3);
    for (auto& b : noise)
        b = static_cast<unsigned char>(gen());
    const std::string broken = TestFolder() + "/broken-start.PAD";
    WriteBytes(broken, noise);
    const std::string pipe = TestFolder() + "/pipe-start.PAD";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missing = TestFolder() + "/missing-start.PAD";

    const struct {
        const char* what;
        std::string remembered;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"broken, on the command line", "", {broken}, "Data error!"},
        {"missing, on the command line", "", {missing}, "Failed to open document.\n" + missing},
        {"a named pipe, on the command line", "", {pipe}, "Failed to open document.\n" + pipe},
        {"remembered and gone", missing, {}, "Failed to open document.\n" + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BeginNewRun(true);
        if (!c.remembered.empty()) {
            CPadData settings;
            ASSERT_EQ(LoadPadSettings(settings, true), 0);
            CopyField(settings.m_szUserFile, c.remembered);
            ASSERT_EQ(SavePadSettings(settings), 0);
        }
        {
            DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
            ASSERT_TRUE(StartProgram(c.args));
            EXPECT_EQ(answers.seen, std::vector<std::string>{"New Submit :Notice:* - required fields"});
        }
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{c.message});
        ASSERT_NE(SiteList(), nullptr);
        EXPECT_TRUE(Frame()->IsShown());
        EXPECT_EQ(SiteList()->GetItemCount(), 596);
        EXPECT_TRUE(Doc()->GetFilename().empty());
        EXPECT_STREQ(g_padData.m_szUserFile, "");
        ASSERT_TRUE(QuitProgram());
    }
}

TEST_F(Ferncliff, DamagedSettingsAreKeptAsideAndTheProgramStartsWithNewOnes)
{
    StartNewProject();
    SaveProjectAs(TestFolder() + "/settings-damaged.PAD");
    ASSERT_TRUE(QuitProgram());
    const std::string value = CSettingsKey::FolderOf(kPadSettingsKey) + "/sysdata";
    std::vector<unsigned char> flipped = ReadBytes(value);
    ASSERT_GT(flipped.size(), 8u);
    flipped[8] ^= 0x01;  // one byte changed
    WriteBytes(value, flipped);

    BeginNewRun(false);
    {
        DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
        ASSERT_TRUE(StartProgram());
        EXPECT_EQ(answers.seen.size(), 1u);  // the remembered project went with the damaged value
    }
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"The settings could not be read. They were kept as " + value +
                                                           ".unreadable, and new settings were made."});
    ASSERT_NE(SiteList(), nullptr);
    EXPECT_TRUE(Frame()->IsShown());
    EXPECT_EQ(ReadBytes(value + ".unreadable"), flipped);
}

TEST_F(Ferncliff, SettingsThatCanNeitherBeReadNorCreatedEndTheProgram)
{
    BeginNewRun(true);
    // A configuration "folder" that is a file: no settings key can be opened or made under it.
    const std::string blocker = TestFolder() + "/config-is-a-file";
    WriteBytes(blocker, {'x'});
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    DialogAnswerer none([](wxDialog*) { return int(wxID_CANCEL); });
    EXPECT_FALSE(StartProgram());
    EXPECT_TRUE(none.seen.empty());
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_EQ(RecordedMessages().back(), "Load system data error!");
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

// At exit, a recent-file list or a settings value that takes no write (put in its place while the
// program runs) shows the program's message once, whichever parts failed; what failed stays as it was,
// and the parts that can be written are.
TEST_F(Ferncliff, ExitWithSettingsThatTakeNoWriteShowsOneMessageAndTouchesNothing)
{
    ProgramAtExit program;
    program.settingsKey = kPadSettingsKey;
    program.listName = "ferncliff.ini";
    program.startWithSavedProject = [](const std::string& name) {
        StartNewProject();
        const std::string project = TestFolder() + "/" + name + ".PAD";
        SaveProjectAs(project);
        return project;
    };
    program.storedUserFile = [] {
        CPadData settings;
        EXPECT_EQ(LoadPadSettings(settings, false), 0);
        return std::string(settings.m_szUserFile);
    };
    CheckExitWithSettingsThatTakeNoWrite(program, {
        {"a link to a device", nullptr, nullptr},
        {nullptr, "sysdata", "a chain of 41 links"},
        {"a link to a folder", "sysdatasize", "a link into a missing folder"},
    });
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

// A project file the user made read-only is not replaced: the save fails with its message and the
// file keeps its bytes and its mode.
TEST_F(Ferncliff, SaveOverAReadOnlyProjectFails)
{
    StartNewProject();
    const std::string path = TestFolder() + "/read-only.PAD";
    SaveProjectAs(path);
    const std::vector<unsigned char> before = ReadBytes(path);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CopyField(SiteList()->RowSite(0)->szstate, "Submit-OK");
    Doc()->Modify(true);
    RecordedMessages().clear();
    SendCommand(wxID_SAVE);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Failed to save document."});
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(ReadBytes(path), before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A project opened through a symbolic link is saved into the file the link names; the link stays a
// link.
TEST_F(Ferncliff, SaveThroughASymbolicLinkWritesTheLinkedFile)
{
    StartNewProject();
    std::filesystem::create_directories(TestFolder() + "/real");
    const std::string target = TestFolder() + "/real/target.PAD";
    SaveProjectAs(target);
    ASSERT_FALSE(Doc()->IsModified());
    const std::string link = TestFolder() + "/link.PAD";
    std::filesystem::create_symlink("real/target.PAD", link);
    {
        DialogAnswerer none(nullptr);  // no dialog may open
        ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(link), wxDOC_SILENT), nullptr);
        EXPECT_TRUE(none.seen.empty());
    }
    const std::string name = SiteList()->RowSite(0)->szname;
    CopyField(SiteList()->RowSite(0)->szstate, "Submit-OK");
    Doc()->Modify(true);
    RecordedMessages().clear();
    SendCommand(wxID_SAVE);
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/target.PAD");

    // The file the link names holds the change.
    CopyField(SiteList()->RowSite(0)->szstate, "");
    {
        DialogAnswerer none(nullptr);
        ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(target), wxDOC_SILENT), nullptr);
    }
    const long row = RowOf(name);
    ASSERT_NE(row, -1);
    EXPECT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_STATE), "Submit-OK");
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

    // A desktop with no browser: the first address that passes the checks gives the program's own
    // message, and the rows after it are not tried.
    list->SelectAndFocus(2);
    list->SelectAndFocus(3);
    list->SetRowSelected(0, false);
    RecordedOpens().clear();
    RecordedMessages().clear();
    const ExternalLauncher recorder = SetExternalLauncher([](ExternalKind, const std::string& target) {
        RecordedOpens().push_back(target);
        return false;
    });
    list->ProcessWindowEvent(open);
    SetExternalLauncher(recorder);
    const std::string second = list->RowSite(2)->szurl;
    EXPECT_EQ(RecordedOpens(), std::vector<std::string>{second});
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"No application could open \"" + second + "\"."});

    // The context menu offers "Auto Submit" only with an automatic site among the selection.
    long manual = -1, automatic = -1;
    for (long row = 0; row < list->GetItemCount(); ++row)
        (list->RowSite(row)->nmethod == PADSITE_MANUAL ? manual : automatic) = row;
    EXPECT_EQ(list->PrepareContextMenu(manual), CHalvynView::MENU_SEMI);
    EXPECT_EQ(list->PrepareContextMenu(automatic), CHalvynView::MENU_AUTO);
}

TEST_F(Ferncliff, InternetOptionNamesFerncliff)
{
    StartNewProject();
    std::string intro;
    {
        DialogAnswerer answers([&](wxDialog* dialog) {
            if (dynamic_cast<CInternetOptionDlg*>(dialog))
                intro = dialog->FindWindow(CInternetOptionDlg::IDC_INTRO)->GetLabel().utf8_string();
            return int(wxID_OK);
        });
        SendCommand(ID_FERN_INTERNET_OPTION);
        EXPECT_EQ(answers.seen, std::vector<std::string>{"Internet Option"});
    }
    EXPECT_EQ(intro, "Ferncliff connects directly unless these proxy settings of the environment say otherwise:");
}

// The list's pages carry the project's title at print time, after a New and an Open too, and GTK's
// print dialog prints the pages the preview shows.
TEST_F(Ferncliff, PrintedPagesAndTheirSubTitle)
{
    Description first;
    first.title = "First Tool";
    StartNewProject(first);
    auto subTitle = [] {
        std::unique_ptr<CListPrintout> printout(SiteList()->GetPrinter().CreatePrintout());
        return printout ? printout->SubTitle() : std::string("(no printout)");
    };
    EXPECT_EQ(subTitle(), "First Tool");
    const std::string path = TestFolder() + "/first.PAD";
    SaveProjectAs(path);
    Description second;
    second.title = "Second Tool";
    {
        DialogAnswerer answers([second](wxDialog* dialog) { return AnswerNewProject(dialog, second); });
        SendCommand(wxID_NEW);
    }
    EXPECT_EQ(subTitle(), "Second Tool");
    {
        DialogAnswerer answers([](wxDialog*) { return int(wxID_NO); });  // the new project is not saved
        ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
    }
    EXPECT_EQ(subTitle(), "First Tool");

    const std::string pdf = TestFolder() + "/sites.pdf";
    std::filesystem::remove(pdf);
    gtkprint::UseFilePrinter(CListPrinter::SharedPrintData(), pdf);
    SendCommand(wxID_PREVIEW);
    CListPreviewFrame* frame = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<CListPreviewFrame*>(top))
            frame = preview;
    ASSERT_NE(frame, nullptr);
    auto* shown = dynamic_cast<CListPrintout*>(frame->GetPreview()->GetPrintout());
    auto* printed = dynamic_cast<CListPrintout*>(frame->GetPreview()->GetPrintoutForPrinting());
    ASSERT_TRUE(shown && printed);
    ASSERT_TRUE(PumpUntil([&] { return shown->PagesDrawn() > 0; }));
    EXPECT_EQ(shown->Layout().Rows(), 596);
    {
        DialogAnswerer answers([](wxDialog*) {
            gtkprint::PressPrintWhenReady();
            return int(wxID_NONE);
        });
        ASSERT_TRUE(frame->GetPreview()->Print(true));
    }
    EXPECT_EQ(printed->Layout().Page(), shown->Layout().Page());
    EXPECT_EQ(printed->Layout().RowsPerPage(), shown->Layout().RowsPerPage());
    EXPECT_EQ(printed->PagesDrawn(), shown->Layout().Pages());
    EXPECT_EQ(gtkprint::PdfPageCount(pdf), shown->Layout().Pages());
    EXPECT_EQ(printed->SubTitle(), "First Tool");
    frame->Close(true);
    PumpPending();
    CListPrinter::SharedPrintData() = wxPrintData();
}

TEST_F(Ferncliff, PageRankUpdateAgainstALoopbackService)
{
    RankService service;
    service.SetAnswer(RankService::Answer::Rank4);
    StartNewProject();
    ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, service.Url()));
    // Every site's query goes to the loopback service, whatever its own address.
    for (PADSITE* site : g_padData.m_arrSites)
        site->rank = 0;
    const std::string path = TestFolder() + "/ranks.PAD";
    SaveProjectAs(path);

    EXPECT_TRUE(IsCommandEnabled(ID_FERN_PAGERANK_START));
    EXPECT_FALSE(IsCommandEnabled(ID_FERN_PAGERANK_STOP));
    SendCommand(ID_FERN_PAGERANK_START);
    EXPECT_FALSE(IsCommandEnabled(ID_FERN_PAGERANK_START));
    EXPECT_TRUE(IsCommandEnabled(ID_FERN_PAGERANK_STOP));
    // Saves while the worker runs read every site's rank, as the list does.
    ASSERT_TRUE(PumpUntil([] {
        Doc()->Modify(true);
        SendCommand(wxID_SAVE);
        return g_bRankUpdating.load() == 0;
    }, std::chrono::seconds(120)));
    PumpPending();
    EXPECT_EQ(service.Queries().size(), 596u);
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        ASSERT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_RANK), "4") << row;
    EXPECT_TRUE(IsCommandEnabled(ID_FERN_PAGERANK_START));
    Doc()->Modify(true);
    SendCommand(wxID_SAVE);
    ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
    for (PADSITE* site : g_padData.m_arrSites)
        ASSERT_EQ(site->rank, 4) << site->szname;

    // New during an update: the worker is stopped and joined before the records go.
    SendCommand(ID_FERN_PAGERANK_START);
    ASSERT_TRUE(PumpUntil([&] { return service.Queries().size() > 600; }, std::chrono::seconds(30)));
    DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
    SendCommand(wxID_NEW);
    EXPECT_EQ(g_bRankUpdating.load(), 0);
    PumpPending();
    EXPECT_EQ(SiteList()->GetItemCount(), 596);
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        EXPECT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_RANK), wxString::Format("%d", SiteList()->RowSite(row)->rank));
    ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, ""));
}

// The ranks an update writes are a change to save: Save is enabled, closing the window asks, and
// "Yes" there keeps them for the next start.
TEST_F(Ferncliff, RanksOfAnUpdateAreSavedThroughTheExitQuestion)
{
    RankService service;
    service.SetAnswer(RankService::Answer::Rank4);
    StartNewProject();
    ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, service.Url()));
    for (PADSITE* site : g_padData.m_arrSites)
        site->rank = 0;
    SaveProjectAs(TestFolder() + "/saved-ranks.PAD");
    ASSERT_FALSE(Doc()->IsModified());
    ASSERT_FALSE(IsCommandEnabled(wxID_SAVE));

    SendCommand(ID_FERN_PAGERANK_START);
    ASSERT_TRUE(PumpUntil([] { return g_bRankUpdating.load() == 0; }, std::chrono::seconds(120)));
    PumpPending();
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(IsCommandEnabled(wxID_SAVE));
    std::vector<std::string> asked;
    ASSERT_TRUE(CloseMainWindow(wxID_YES, &asked));
    EXPECT_EQ(asked, std::vector<std::string>{GetMessageCaption()});

    BeginNewRun(false);
    DialogAnswerer none(nullptr);  // no dialog may open
    ASSERT_TRUE(StartProgram());
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_EQ(g_padData.m_arrSites.size(), 596u);
    for (PADSITE* site : g_padData.m_arrSites)
        ASSERT_EQ(site->rank, 4) << site->szname;
}

// Cancel at the save question of a closing window is a choice to stay: the page-rank update goes on to
// its end. No and Yes let the window close: the update stops at once, and Yes saves the ranks taken.
TEST_F(Ferncliff, CancelAtTheExitQuestionLeavesThePageRankUpdateRunning)
{
    RankService service;
    // The first site's rank is found (a change to save), the second's answer is held.
    const auto startHeldUpdate = [&service](const std::string& path) {
        StartNewProject();
        ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, service.Url()));
        service.SetAnswer(RankService::Answer::ByHost);
        CopyField(g_padData.m_arrSites[0]->szurl, "http://rank-4.example.test/");
        g_padData.m_arrSites[0]->rank = 0;
        CopyField(g_padData.m_arrSites[1]->szurl, "http://stall.example.test/");
        SaveProjectAs(path);
        ASSERT_FALSE(Doc()->IsModified());
        const int held = service.Held();
        SendCommand(ID_FERN_PAGERANK_START);
        ASSERT_TRUE(service.WaitForHeld(held + 1));
        ASSERT_TRUE(PumpUntil([] { return Doc()->IsModified(); }));
    };

    startHeldUpdate(TestFolder() + "/stay.PAD");
    std::vector<std::string> asked;
    EXPECT_FALSE(CloseMainWindow(wxID_CANCEL, &asked));
    EXPECT_EQ(asked, std::vector<std::string>{GetMessageCaption()});
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(g_eventStop.IsSet());
    EXPECT_EQ(g_bRankUpdating.load(), 1);
    // The held answer ends; the update goes on through every other site.
    service.SetAnswer(RankService::Answer::Rank4);
    service.Release();
    ASSERT_TRUE(PumpUntil([] { return g_bRankUpdating.load() == 0; }, std::chrono::seconds(120)));
    PumpPending();
    EXPECT_EQ(service.Queries().size(), 596u);
    EXPECT_EQ(g_padData.m_arrSites.back()->rank, 4);
    ASSERT_TRUE(QuitProgram());

    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        const size_t queried = service.Queries().size();
        startHeldUpdate(TestFolder() + (answer == wxID_YES ? "/closed-yes.PAD" : "/closed-no.PAD"));
        const std::string firstName = g_padData.m_arrSites[0]->szname;
        ASSERT_TRUE(CloseMainWindow(answer, &asked));
        EXPECT_EQ(asked, std::vector<std::string>{GetMessageCaption()});
        // The window went with the update stopped, while the service still held its answer.
        EXPECT_EQ(g_bRankUpdating.load(), 0);
        EXPECT_EQ(service.HeldToTheEnd(), 0);
        EXPECT_EQ(service.Queries().size(), queried + 2);

        BeginNewRun(false);
        DialogAnswerer none(nullptr);
        ASSERT_TRUE(StartProgram());
        const long row = RowOf(firstName);
        ASSERT_NE(row, -1);
        EXPECT_EQ(SiteList()->RowSite(row)->rank, answer == wxID_YES ? 4 : 0);
        ASSERT_TRUE(QuitProgram());
        service.Release();
    }
}

// Stop, New, Open and Exit return at once while the rank service holds its answer, whether it never
// answers or trickles it; the ranks stored stay.
TEST_F(Ferncliff, PageRankUpdateAgainstAServiceThatNeverAnswersOrTrickles)
{
    enum class Action { Stop, New, Open, Exit };
    struct Case {
        RankService::Answer answer;
        Action action;
        const char* name;
    };
    const Case cases[] = {
        {RankService::Answer::Stall, Action::Stop, "silent / Stop"},
        {RankService::Answer::Stall, Action::New, "silent / New"},
        {RankService::Answer::Stall, Action::Open, "silent / Open"},
        {RankService::Answer::Stall, Action::Exit, "silent / Exit"},
        {RankService::Answer::Trickle, Action::Stop, "trickle / Stop"},
        {RankService::Answer::Trickle, Action::New, "trickle / New"},
        {RankService::Answer::Trickle, Action::Open, "trickle / Open"},
        {RankService::Answer::Trickle, Action::Exit, "trickle / Exit"},
    };
    RankService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartNewProject();
        service.SetAnswer(c.answer);
        ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, service.Url()));
        PADSITE* first = SiteList()->RowSite(0);
        const std::string firstName = first->szname;
        first->rank = 7;
        const std::string path = TestFolder() + "/held.PAD";
        SaveProjectAs(path);

        const int held = service.Held();
        SendCommand(ID_FERN_PAGERANK_START);
        ASSERT_TRUE(service.WaitForHeld(held + 1));
        switch (c.action) {
        case Action::Stop:
            SendCommand(ID_FERN_PAGERANK_STOP);
            ASSERT_TRUE(PumpUntil([] { return g_bRankUpdating.load() == 0; }, std::chrono::seconds(30)));
            EXPECT_EQ(first->rank, 7);
            break;
        case Action::New: {
            DialogAnswerer answers([](wxDialog* dialog) { return AnswerNewProject(dialog); });
            SendCommand(wxID_NEW);
            break;
        }
        case Action::Open:
            ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
            break;
        case Action::Exit:
            ASSERT_TRUE(QuitProgram());
            break;
        }
        // The command returned with the worker ended and joined, while the service still held its answer.
        EXPECT_EQ(g_bRankUpdating.load(), 0);
        EXPECT_EQ(service.HeldToTheEnd(), 0);
        if (c.action == Action::Open) {
            PumpPending();
            const long row = RowOf(firstName);
            ASSERT_NE(row, -1);
            EXPECT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_RANK), "7");
        }
        service.Release();
        if (Frame())
            QuitProgram();
    }
}

TEST_F(Ferncliff, ARankServiceAnsweringWithAnErrorStatusKeepsTheStoredRanks)
{
    RankService service;
    service.SetAnswer(RankService::Answer::Status500);
    StartNewProject();
    ASSERT_TRUE(SetPageRankEndpoint(kPadSettingsKey, service.Url()));
    std::vector<int32_t> stored;
    for (PADSITE* site : g_padData.m_arrSites)
        stored.push_back(site->rank);
    SendCommand(ID_FERN_PAGERANK_START);
    ASSERT_TRUE(PumpUntil([] { return g_bRankUpdating.load() == 0; }, std::chrono::seconds(120)));
    PumpPending();
    EXPECT_EQ(service.Queries().size(), 596u);
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(g_padData.m_arrSites[i]->rank, stored[i]) << g_padData.m_arrSites[i]->szname;
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        ASSERT_EQ(SiteList()->GetItemText(row, CHalvynView::COL_RANK), wxString::Format("%d", SiteList()->RowSite(row)->rank));
}

TEST_F(Ferncliff, ReportNameAndReportOfTheList)
{
    EXPECT_EQ(CMainFrame::ReportFileName("Demo Tool"), "Demo Tool.HTM");
    EXPECT_EQ(CMainFrame::ReportFileName("../up/\x01name\t"), "_._up__name_.HTM");
    EXPECT_EQ(CMainFrame::ReportFileName(std::string(300, 'x')), std::string(251, 'x') + ".HTM");
    // Never a hidden ".HTM": no title proposes no name.
    EXPECT_EQ(CMainFrame::ReportFileName(""), "");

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
    EXPECT_EQ(html.rfind("<meta charset=\"utf-8\"><h2>PAD : http://127.0.0.1:9/pad.xml?a=1&amp;b=&quot;2&quot;</h2>\t\n\t\n", 0), 0u)
        << html.substr(0, 200);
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

    // Report: the file dialog proposes the name made of the title, none when it holds a wildcard (the
    // file chooser would take it for a name); Cancel writes nothing.
    const std::pair<const char*, const char*> titles[] = {{"Demo Tool", "Demo Tool.HTM"}, {"Any*Tool?", ""}};
    for (const auto& [title, name] : titles) {
        CopyField(g_padData.m_title, title);
        std::string proposed = "(no file dialog)";
        DialogAnswerer answers([&proposed](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
                proposed = chooser->GetFilename().utf8_string();
            return wxID_CANCEL;
        });
        SendCommand(ID_FERN_REPORT);
        EXPECT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(proposed, name) << title;
    }
    CopyField(g_padData.m_title, d.title);
    EXPECT_TRUE(RecordedOpens().empty());

    // A name typed without its extension: the file it gives is asked about, and No keeps it.
    std::ofstream(path) << "older report";
    {
        DialogAnswerer answers([&](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
                chooser->SetPath(wxString::FromUTF8(TestFolder() + "/report"));
                return int(wxID_OK);
            }
            return int(wxID_NO);
        });
        SendCommand(ID_FERN_REPORT);
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1], "Ferncliff");
    }
    EXPECT_EQ(ReadBytes(path), (std::vector<unsigned char>{'o', 'l', 'd', 'e', 'r', ' ', 'r', 'e', 'p', 'o', 'r', 't'}));
    EXPECT_TRUE(RecordedOpens().empty());

    // A report that no application opens says where it was saved.
    const ExternalLauncher previous = SetExternalLauncher([](ExternalKind, const std::string&) { return false; });
    EXPECT_TRUE(Frame()->CreateSubmitReport(path));
    SetExternalLauncher(previous);
    EXPECT_EQ(RecordedMessages().back(), "The report was saved as \"" + path + "\", but no application could open it.");
}

// The file dialogs of projects and the report keep the filter texts the user sees, and their file
// choosers list the files of each filter whatever the letter case of their extensions.
TEST_F(Ferncliff, FileDialogFiltersMatchTheirExtensionsInAnyCase)
{
    StartNewProject();
    Doc()->Modify(false);
    const std::vector<std::string> probes = {"tool.PAD", "tool.pad", "Tool.Pad", "report.htm", "REPORT.HTM",
                                             "report.Html", "report.HTML", "notes.txt", "tool.pad.bak"};
    const std::vector<bool> project = {true, true, true, false, false, false, false, false, false};
    const std::vector<bool> everything(probes.size(), true);
    const std::vector<bool> html = {false, false, false, true, true, true, true, false, false};
    const std::vector<FileDialogCase> cases = {
        {wxID_OPEN, {"Halvyn File (*.PAD)", "All files (*)"}, {project, everything}},
        {wxID_SAVEAS, {"Halvyn File (*.PAD)", "All files (*)"}, {project, everything}},
        {ID_FERN_REPORT, {"HTML (*.HTML)"}, {html}},
    };
    ExpectFileDialogFilters<DialogAnswerer>(cases, probes, SendCommand);
}

namespace {

// The state editor of Ferncliff's site list, as the user meets it: the same editor as Quillmark's.
class FerncliffStateEditor : public Ferncliff {
protected:
    void SetUp() override
    {
        StartNewProject();
        CHalvynView* list = SiteList();
        ASSERT_NE(list->GetStateEditor(), nullptr);
        // A click on a site's name opens its page: every site here is a closed port on loopback.
        for (PADSITE* site : g_padData.m_arrSites)
            CopyField(site->szurl, "http://127.0.0.1:9/");
        Frame()->Raise();
        ASSERT_TRUE(PumpUntil([] { return Frame()->IsActive(); }, std::chrono::seconds(10)));
        PumpPending();
        StateEditorSubject subject;
        subject.list = list;
        subject.editor = list->GetStateEditor();
        subject.stateColumn = CHalvynView::COL_STATE;
        subject.setState = [list](long row, const std::string& text) {
            CopyField(list->RowSite(row)->szstate, text);
            list->SetItem(row, CHalvynView::COL_STATE, wxString::FromUTF8(text));
            Doc()->Modify(false);
        };
        subject.recordState = [list](long row) { return std::string(list->RowSite(row)->szstate); };
        subject.modified = [] { return Doc()->IsModified(); };
        driver = std::make_unique<StateEditorDriver>(subject);
    }

    std::unique_ptr<StateEditorDriver> driver;
};

}  // namespace

TEST_F(FerncliffStateEditor, AWheelTurnIsNotAPick)
{
    CheckAWheelTurnIsNotAPick(*driver);
}

TEST_F(FerncliffStateEditor, SortingScrollingAndResizingEndTheEdit)
{
    CheckSortingScrollingAndResizingEndTheEdit(*driver);
}

TEST_F(FerncliffStateEditor, ShowsItsWholeTextWithinItsRow)
{
    CheckTheEditorShowsItsWholeTextWithinItsRow(*driver);
}

TEST_F(FerncliffStateEditor, APickOfTheSelectedEntryWritesIt)
{
    CheckAPickOfTheSelectedEntryWritesIt(*driver);
}

TEST_F(FerncliffStateEditor, AClickBesideEndsTheEditWithoutWriting)
{
    CheckAClickBesideEndsTheEditWithoutWriting(*driver);
}
