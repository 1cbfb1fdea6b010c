// Start-up, New, Open, Save and exit of the real program, driven by its command events.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "core/Rc4.h"
#include "quillmark/core/Settings.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "platform/ManualResetEvent.h"
#include "platform/SharedWebProcess.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/LinkListView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/PPCView.h"
#include "quillmark/ui/QuillmarkDoc.h"
#include "quillmark/ui/QuillmarkView.h"
#include "tests/platform/UnwritableTargets.h"
#include "tests/support/SettingsExitChecks.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the details dialog with the given details and the save question with No; any other dialog
// fails the test.
DialogAnswerer::Handler DetailsThen(const WebsiteDetails& details, int* detailsDialogs = nullptr)
{
    // Details are captured by value, so the handler stays usable after the caller's object is
    // gone; the counter is optional.
    return [details, detailsDialogs](wxDialog* dialog) {
        if (dynamic_cast<CDomainDlg*>(dialog)) {
            if (detailsDialogs)
                ++*detailsDialogs;
            dialog->CallAfter([dialog, details] { FillDetailsAndPressOk(dialog, details); });
            return int(wxID_NONE);
        }
        // The save question is told apart from other dialogs by its title. No discards the changes
        // and lets the command go on.
        if (dialog->GetTitle() == "Quillmark")
            return int(wxID_NO);  // "Do you want to save changes ...?"
        // ADD_FAILURE marks the test failed but lets it run on. Cancel closes the unexpected
        // dialog.
        ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
        return int(wxID_CANCEL);
    };
}

DialogAnswerer::Handler NoDialogExpected()
{
    return [](wxDialog* dialog) {
        ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
        return int(wxID_CANCEL);
    };
}

// Counts rows whose type column reads exactly type. Each comparison adds 1 or 0.
int CountRows(const std::string& type)
{
    int n = 0;
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        n += SiteList()->GetItemText(row, CQuillmarkView::COL_TYPE).utf8_string() == type;
    return n;
}

long RowOf(const char* name, int nth = 0)
{
    // nth counts down only on rows whose name matches: with nth 1 the first match takes it to 0
    // and the second match is returned. With fewer matches the loop ends and -1 is returned.
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        if (SiteList()->GetItemText(row, 0).utf8_string() == name && nth-- == 0)
            return row;
    return -1;
}

SEARCHENGINE* Site(const char* name)
{
    // Searches the record array, not the list, and gives the first record of that name or null.
    for (SEARCHENGINE* site : g_appData.m_arrEngines)
        if (std::string(site->szname) == name)
            return site;
    return nullptr;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // trunc replaces whatever the file held before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The settings of the current configuration folder name this project as the last one.
void RememberProject(const std::string& path)
{
    // Loads the folder's current settings first, so saving changes only the remembered project and
    // keeps the other values.
    ASSERT_EQ(LoadSettings(true), 0);
    CopyField(g_appData.m_szUserFile, path);
    ASSERT_EQ(SaveSettings(), 0);
}

class QuillmarkRun : public ::testing::Test {
protected:
    // Each test starts with its own configuration folder, so no project is remembered from another
    // test.
    void SetUp() override { BeginNewRun(true); }
    void TearDown() override
    {
        // A test may already have quit, or its start may have failed; only a program still showing
        // a frame is quit.
        if (Frame())
            QuitProgram();
    }

    void StartNewProject(const WebsiteDetails& details = WebsiteDetails())
    {
        // The answerer lives only until the start is done; dialogs after that need their own.
        DialogAnswerer answers(DetailsThen(details));
        ASSERT_TRUE(StartProgram());
        // A start without a site list would leave the rest of every caller's test without meaning.
        ASSERT_NE(SiteList(), nullptr);
    }
};

TEST_F(QuillmarkRun, FirstRunOpensTheDetailsDialogFirstThenTheSiteList)
{
    int detailsDialogs = 0;
    bool frameShownBeforeDialog = false;
    // Records whether the frame was already visible when the details dialog came up.
    DialogAnswerer answers([&](wxDialog* dialog) {
        if (dynamic_cast<CDomainDlg*>(dialog)) {
            ++detailsDialogs;
            frameShownBeforeDialog = Frame() && Frame()->IsShown();
            dialog->CallAfter([dialog] { FillDetailsAndPressOk(dialog); });
            return int(wxID_NONE);
        }
        ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
        return int(wxID_CANCEL);
    });
    // Drops the shared web process so the check below sees it warmed up anew by this start.
    CSharedWebProcess::Release();
    ASSERT_TRUE(StartProgram());
    // The browsers' one-time set-up is paid in idle time once the window is on the screen.
    ASSERT_TRUE(PumpUntil([] { return CSharedWebProcess::IsWarm(); }));

    EXPECT_EQ(detailsDialogs, 1);
    EXPECT_FALSE(frameShownBeforeDialog);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsShown());
    // The title is the host taken from the entered URL, followed by the program's name.
    EXPECT_EQ(Frame()->GetTitle(), "www.shop.example.test - Kestry");
    EXPECT_STREQ(g_appData.m_szHost, "www.shop.example.test");
    EXPECT_STREQ(g_appData.m_country, "Korea");
    // A new project counts as changed until it is first saved.
    EXPECT_TRUE(Doc()->IsModified());

    ASSERT_EQ(SiteList()->GetItemCount(), 339);
    // 171 AUTO plus 168 SEMI gives all 339 rows, so every row has one of the two types.
    EXPECT_EQ(CountRows("AUTO"), 171);
    EXPECT_EQ(CountRows("SEMI"), 168);
    EXPECT_EQ(SiteList()->GetItemText(0, 0), "Aardvark");
    EXPECT_EQ(SiteList()->GetColumnCount(), 5);

    wxNotebook* tabs = Frame()->GetItemView()->GetTabStrip();
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    EXPECT_EQ(tabs->GetPageText(0), "Search Engine Submit");
    EXPECT_EQ(tabs->GetPageText(1), "PPC Manage");
    EXPECT_EQ(tabs->GetPageText(2), "Link To My Website");
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(Frame()->GetItemView()->m_pPPCList->GetItemCount(), 29);
    EXPECT_EQ(Frame()->GetItemView()->m_pLinkList->GetItemCount(), 0);
}

TEST_F(QuillmarkRun, SavedProjectReopensWithItsStatesAtTheNextStart)
{
    StartNewProject();
    const std::string path = TestFolder() + "/reopen.qmk";
    // Two states are saved by the direct save, and a third, set later, by the Save command.
    CopyField(Site("Google")->szstate, "Submit-OK");
    CopyField(Site("Altavista")->szstate, "Submit-Error");
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(path)));
    App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(path));

    // A later change goes to the same file through the Save command.
    CopyField(Site("Alexa")->szstate, "Un-Submit");
    // Marking the document changed is what enables the Save command checked next.
    Doc()->Modify(true);
    ASSERT_TRUE(IsCommandEnabled(wxID_SAVE));
    SendCommand(wxID_SAVE);
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_TRUE(QuitProgram());

    // false keeps the configuration folder, whose settings now name the saved project.
    BeginNewRun(false);
    // Opening the remembered project must not ask for details.
    DialogAnswerer answers(NoDialogExpected());
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), path);
    EXPECT_STREQ(g_appData.m_szUserFile, path.c_str());
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Frame()->GetTitle(), "www.shop.example.test - Kestry");
    ASSERT_EQ(SiteList()->GetItemCount(), 339);
    EXPECT_EQ(CountRows("AUTO"), 171);
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Google"), CQuillmarkView::COL_STATE), "Submit-OK");
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Altavista"), CQuillmarkView::COL_STATE), "Submit-Error");
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Alexa"), CQuillmarkView::COL_STATE), "Un-Submit");
    // A site never touched keeps an empty state after the reload.
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Aardvark"), CQuillmarkView::COL_STATE), "");

    // The recent-file list is kept beside the settings and shown in the project menu before "E&xit".
    std::ifstream recent(App().RecentFilePath());
    std::string contents((std::istreambuf_iterator<char>(recent)), std::istreambuf_iterator<char>());
    EXPECT_NE(contents.find(path), std::string::npos);
    wxMenu* project = Frame()->GetMenuBar()->GetMenu(0);
    wxMenuItem* first = project->FindChildItem(wxID_FILE1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetItemLabel().utf8_string(), "&1 " + path);
    EXPECT_EQ(project->FindChildItem(ID_RECENT_FILE_NONE), nullptr);
    // FindChildItem writes each item's position in the menu into these.
    size_t exitPos = 0, firstPos = 0;
    project->FindChildItem(wxID_EXIT, &exitPos);
    project->FindChildItem(wxID_FILE1, &firstPos);
    // With one history entry, FILE1 is the last one. Exactly one item sits between it and Exit.
    EXPECT_EQ(firstPos + 2, exitPos);
}

TEST_F(QuillmarkRun, CorruptRememberedProjectIsForgottenAndANewProjectStarts)
{
    const std::string path = TestFolder() + "/corrupt.qmk";
    std::vector<unsigned char> noise(4096);
    // A fixed seed makes the same noise on every run.
    std::mt19937 random(7);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());
    WriteBytes(path, noise);
    RememberProject(path);
    // Keeps the folder whose settings name the corrupt file.
    BeginNewRun(false);

    int detailsDialogs = 0;
    {
        DialogAnswerer answers(DetailsThen(WebsiteDetails(), &detailsDialogs));
        ASSERT_TRUE(StartProgram());
    }
    // The start shows only this message and then goes on to a new project.
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Data error!"});
    EXPECT_EQ(detailsDialogs, 1);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsShown());
    EXPECT_EQ(SiteList()->GetItemCount(), 339);
    EXPECT_TRUE(Doc()->GetFilename().empty());
    EXPECT_STREQ(g_appData.m_szUserFile, "");
    // The broken file is not added to the recent-file list.
    EXPECT_EQ(App().GetDocManager()->GetHistoryFilesCount(), 0u);

    // The next start is not bound to the broken file either.
    ASSERT_TRUE(QuitProgram());
    BeginNewRun(false);
    // After quitting, the settings on disk no longer name the broken file.
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_STREQ(g_appData.m_szUserFile, "");
    std::vector<unsigned char> still(4096);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(still.data()), 4096);
    // The program forgets the file but neither deletes nor rewrites it.
    EXPECT_EQ(still, noise);
}

TEST_F(QuillmarkRun, VanishedRememberedProjectFallsBackToANewProject)
{
    RememberProject(TestFolder() + "/moved-away.qmk");
    BeginNewRun(false);
    int detailsDialogs = 0;
    DialogAnswerer answers(DetailsThen(WebsiteDetails(), &detailsDialogs));
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(detailsDialogs, 1);
    // The message names the path the settings remembered.
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Failed to open document.\n" + TestFolder() + "/moved-away.qmk"});
    EXPECT_EQ(SiteList()->GetItemCount(), 339);
}

TEST_F(QuillmarkRun, AProjectOnTheCommandLineThatCannotBeOpenedGivesANewProject)
{
    std::vector<unsigned char> noise(4096);
    std::mt19937 random(5);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());
    const std::string broken = TestFolder() + "/broken-arg.qmk";
    WriteBytes(broken, noise);
    const std::string pipe = TestFolder() + "/pipe-arg.qmk";
    // A named pipe stands where a project file is expected.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missing = TestFolder() + "/missing-arg.qmk";

    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {broken, "Data error!"},
        {missing, "Failed to open document.\n" + missing},
        {pipe, "Failed to open document.\n" + pipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh configuration folder per case, so no remembered project takes the place of the
        // command-line path.
        BeginNewRun(true);
        int detailsDialogs = 0;
        {
            DialogAnswerer answers(DetailsThen(WebsiteDetails(), &detailsDialogs));
            // The path goes in as a command-line argument.
            ASSERT_TRUE(StartProgram({c.path}));
        }
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(detailsDialogs, 1);
        ASSERT_NE(Frame(), nullptr);
        EXPECT_TRUE(Frame()->IsShown());
        EXPECT_EQ(SiteList()->GetItemCount(), 339);
        EXPECT_TRUE(Doc()->GetFilename().empty());
        EXPECT_STREQ(g_appData.m_szUserFile, "");
        // Quits inside the loop so the next case starts the program anew.
        ASSERT_TRUE(QuitProgram());
    }
}

TEST_F(QuillmarkRun, DamagedSettingsAreKeptAsideAndTheProgramStartsWithNewOnes)
{
    // Settings that name a saved project, as a previous run leaves them.
    StartNewProject();
    const std::string project = TestFolder() + "/damaged-settings.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(project)));
    ASSERT_TRUE(QuitProgram());
    // The settings value is kept as a file in the settings key's folder.
    const std::string value = CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark") + "/sysdata";
    std::vector<unsigned char> saved;
    ASSERT_TRUE(ReadWholeFile(value, saved));
    std::vector<unsigned char> flipped = saved;
    // Changes the low bit of the ninth byte and leaves the rest as saved.
    flipped[8] ^= 0x01;  // one byte changed

    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "one byte changed");
        // Removes the value and any aside copy from the previous case, so the rename made at start
        // has a free name.
        std::filesystem::remove(value);
        std::filesystem::remove(value + ".unreadable");
        if (pipe)
            ASSERT_EQ(::mkfifo(value.c_str(), 0600), 0);
        else
            WriteBytes(value, flipped);
        // false keeps the folder, so the damaged value is what this start reads.
        BeginNewRun(false);
        int detailsDialogs = 0;
        {
            DialogAnswerer answers(DetailsThen(WebsiteDetails(), &detailsDialogs));
            ASSERT_TRUE(StartProgram());
        }
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"The settings could not be read. They were kept as " + value +
                                                               ".unreadable, and new settings were made."});
        // The remembered project went with the damaged value: a new project starts.
        EXPECT_EQ(detailsDialogs, 1);
        ASSERT_NE(Frame(), nullptr);
        EXPECT_TRUE(Frame()->IsShown());
        EXPECT_EQ(SiteList()->GetItemCount(), 339);
        if (pipe) {
            // The pipe is moved aside as it is; it is not read or replaced.
            EXPECT_EQ(std::filesystem::status(value + ".unreadable").type(), std::filesystem::file_type::fifo);
        } else {
            std::vector<unsigned char> kept;
            ASSERT_TRUE(ReadWholeFile(value + ".unreadable", kept));
            // The aside copy keeps exactly the damaged bytes.
            EXPECT_EQ(kept, flipped);
        }
        ASSERT_TRUE(QuitProgram());
    }
}

TEST_F(QuillmarkRun, RememberedProjectWinsOverTheCommandLine)
{
    StartNewProject();
    const std::string remembered = TestFolder() + "/remembered.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(remembered)));
    ASSERT_TRUE(QuitProgram());

    // A new configuration for the second project, so it is not told apart by what the first run
    // remembered.
    BeginNewRun(true);
    WebsiteDetails other;
    other.url = "http://other.example.test/";
    StartNewProject(other);
    const std::string named = TestFolder() + "/named.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(named)));
    ASSERT_TRUE(QuitProgram());

    // A fresh configuration that remembers the first project; the second is named on the command line.
    BeginNewRun(true);
    RememberProject(remembered);
    // false keeps the folder where RememberProject just wrote the first project's path.
    BeginNewRun(false);
    DialogAnswerer answers(NoDialogExpected());
    ASSERT_TRUE(StartProgram({named}));
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), remembered);
    // This host belongs to the remembered project, not to the one named on the command line.
    EXPECT_STREQ(g_appData.m_szHost, "www.shop.example.test");

    // Without a remembered project the command line's project opens.
    ASSERT_TRUE(QuitProgram());
    // A new folder with no remembered project, so the command-line project is the only one named.
    BeginNewRun(true);
    ASSERT_TRUE(StartProgram({named}));
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), named);
    EXPECT_STREQ(g_appData.m_szHost, "other.example.test");
}

TEST_F(QuillmarkRun, CancelledDetailsDialogAtFirstStartEndsTheProgram)
{
    DialogAnswerer answers([](wxDialog* dialog) {
        // Cancels the details dialog and answers OK to any other dialog.
        return dynamic_cast<CDomainDlg*>(dialog) ? int(wxID_CANCEL) : int(wxID_OK);
    });
    EXPECT_FALSE(StartProgram());
    // Waits up to ten seconds for every top-level window to close; the next line checks the
    // outcome.
    PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_EQ(App().GetDocManager(), nullptr);
}

TEST_F(QuillmarkRun, SettingsThatCannotBeReadEndTheProgram)
{
    // A configuration "folder" that is a file: no settings key can be opened or made under it.
    const std::string blocker = TestFolder() + "/not-a-folder";
    WriteBytes(blocker, {'x'});
    // The last argument 1 overwrites any value already set, so the configuration root becomes a
    // plain file.
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    DialogAnswerer answers(NoDialogExpected());
    EXPECT_FALSE(StartProgram());
    ASSERT_FALSE(RecordedMessages().empty());
    // Only the last message is checked; earlier ones may come first.
    EXPECT_EQ(RecordedMessages().back(), "Load system data error!");
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(QuillmarkRun, CancelledNewLeavesTheOpenProjectWhole)
{
    StartNewProject();
    const std::string path = TestFolder() + "/whole.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(path)));
    CopyField(Site("Google")->szstate, "Submit-OK");
    SiteList()->RefreshStates();
    Doc()->Modify(true);
    // Keeps the record pointers, to show below that the cancel neither freed nor rebuilt them.
    const std::vector<SEARCHENGINE*> records = g_appData.m_arrEngines;
    CQuillmarkView* listBefore = SiteList();

    int detailsDialogs = 0;
    {
        DialogAnswerer answers([&](wxDialog* dialog) {
            if (dynamic_cast<CDomainDlg*>(dialog)) {
                ++detailsDialogs;
                return int(wxID_CANCEL);
            }
            // Any other dialog, here the save question, gets No, so the flow goes on to the
            // details dialog.
            return int(wxID_NO);
        });
        SendCommand(wxID_NEW);
    }
    EXPECT_EQ(detailsDialogs, 1);
    // The same pointers mean the records survived the cancelled New.
    EXPECT_EQ(g_appData.m_arrEngines, records);
    EXPECT_EQ(SiteList(), listBefore);
    ASSERT_EQ(SiteList()->GetItemCount(), 339);
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        ASSERT_EQ(SiteList()->RowSite(row), records[static_cast<size_t>(row)]);
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Google"), CQuillmarkView::COL_STATE), "Submit-OK");
    EXPECT_STREQ(g_appData.m_szurl, "http://www.shop.example.test/");
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), path);
    // The changes made before New were neither saved nor dropped.
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Frame()->GetTitle(), "www.shop.example.test - Kestry");
}

TEST_F(QuillmarkRun, ConfirmedNewReplacesTheProjectAndItsLists)
{
    StartNewProject();
    const std::string path = TestFolder() + "/replaced.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(path)));
    CopyField(Site("Google")->szstate, "Submit-OK");
    Doc()->Modify(true);

    WebsiteDetails next;
    next.url = "https://next.example.test/shop";
    next.country = "Japan";
    // Answers the save question with No and fills the details with next.
    DialogAnswerer answers(DetailsThen(next));
    SendCommand(wxID_NEW);
    ASSERT_EQ(SiteList()->GetItemCount(), 339);
    // The new records start without the state the old Google record had.
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Google"), CQuillmarkView::COL_STATE), "");
    for (long row = 0; row < SiteList()->GetItemCount(); ++row)
        ASSERT_EQ(SiteList()->RowSite(row), g_appData.m_arrEngines[static_cast<size_t>(row)]);
    EXPECT_STREQ(g_appData.m_country, "Japan");
    EXPECT_EQ(Frame()->GetTitle(), "next.example.test - Kestry");
    // A new project has no file name until it is saved.
    EXPECT_TRUE(Doc()->GetFilename().empty());
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Frame()->GetItemView()->GetTabStrip()->GetPageCount(), 3u);
}

TEST_F(QuillmarkRun, OpenReplacesTheProjectAndCancelledCloseKeepsTheWindow)
{
    StartNewProject();
    const std::string first = TestFolder() + "/first.qmk";
    CopyField(Site("Google")->szstate, "Submit-OK");
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(first)));
    QuitProgram();

    BeginNewRun(true);
    WebsiteDetails other;
    other.url = "http://second.example.test/";
    StartNewProject(other);
    {
        // No to the save question lets the open go on without saving.
        DialogAnswerer answers([](wxDialog*) { return int(wxID_NO); });
        // wxDOC_SILENT opens the path directly, without asking for one; a null result would mean
        // the open failed.
        ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(first), wxDOC_SILENT), nullptr);
    }
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Google"), CQuillmarkView::COL_STATE), "Submit-OK");
    EXPECT_EQ(Frame()->GetTitle(), "www.shop.example.test - Kestry");
    // The file remembered for the next start follows the project just opened.
    EXPECT_STREQ(g_appData.m_szUserFile, first.c_str());
    EXPECT_FALSE(Doc()->IsModified());

    // Closing with unsaved changes and cancelling the save question leaves the program running, with
    // no background job told to stop: the user chose to stay.
    Doc()->Modify(true);
    // Clears the stop event so the check below sees only what this exit did.
    g_eventStop.Reset();
    {
        DialogAnswerer answers([](wxDialog*) { return int(wxID_CANCEL); });
        SendCommand(wxID_EXIT);
        // Runs the events the exit command queued while the answerer still handles the save
        // question.
        PumpPending();
    }
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsShown());
    EXPECT_FALSE(g_eventStop.IsSet());
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(QuillmarkRun, EditWebsiteInfoChangesTheOpenProject)
{
    StartNewProject();
    // Clears the changed mark so the check at the end shows the edit set it.
    Doc()->Modify(false);
    std::string urlShown;
    DialogAnswerer answers([&](wxDialog* dialog) {
        if (dynamic_cast<CDomainDlg*>(dialog)) {
            // Read when the dialog appears, so it shows what the dialog was filled with: the open
            // project's URL.
            urlShown = static_cast<wxTextCtrl*>(dialog->FindWindow(CDomainDlg::IDC_URL))->GetValue().utf8_string();
            dialog->CallAfter([dialog] {
                static_cast<wxTextCtrl*>(dialog->FindWindow(CDomainDlg::IDC_TITLE))->ChangeValue("A Better Title");
                static_cast<wxTextCtrl*>(dialog->FindWindow(CDomainDlg::IDC_URL))->ChangeValue("http://moved.example.test/");
                PressButton(dialog, wxID_OK);
            });
            return int(wxID_NONE);
        }
        return int(wxID_CANCEL);
    });
    const std::vector<SEARCHENGINE*> records = g_appData.m_arrEngines;
    SendCommand(ID_EDIT_WEBSITE_INFO);
    EXPECT_EQ(urlShown, "http://www.shop.example.test/");
    EXPECT_STREQ(g_appData.m_title, "A Better Title");
    // The host is taken from the new URL, without its scheme and trailing slash.
    EXPECT_STREQ(g_appData.m_szHost, "moved.example.test");
    // Editing the details keeps the site records.
    EXPECT_EQ(g_appData.m_arrEngines, records);
    EXPECT_TRUE(Doc()->IsModified());
}

}  // namespace

namespace {

TEST_F(QuillmarkRun, RecentFileMenuOpensProjectsAndDropsVanishedOnes)
{
    StartNewProject();
    const std::string first = TestFolder() + "/recent-a.qmk";
    const std::string second = TestFolder() + "/recent-b.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(first)));
    App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(first));
    {
        WebsiteDetails other;
        other.url = "http://second.example.test/";
        DialogAnswerer answers(DetailsThen(other));
        // New replaces the first project, so the second is saved as a project of its own.
        SendCommand(wxID_NEW);
    }
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(second)));
    App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(second));

    // The second entry is the first project.
    wxMenu* project = Frame()->GetMenuBar()->GetMenu(0);
    ASSERT_NE(project->FindChildItem(wxID_FILE2), nullptr);
    // Adding the second file moved the first one down to place 2.
    EXPECT_EQ(project->FindChildItem(wxID_FILE2)->GetItemLabel().utf8_string(), "&2 " + first);
    // Opening a history entry moves it to place 1, checked below.
    SendCommand(wxID_FILE2);
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), first);
    EXPECT_STREQ(g_appData.m_szHost, "www.shop.example.test");
    EXPECT_EQ(project->FindChildItem(wxID_FILE1)->GetItemLabel().utf8_string(), "&1 " + first);

    // An entry whose file has gone is dropped with a message; the open project stays.
    std::remove(second.c_str());
    SendCommand(wxID_FILE2);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Failed to open document.\n" + second});
    // The vanished entry is removed, leaving only the first.
    EXPECT_EQ(App().GetDocManager()->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(project->FindChildItem(wxID_FILE2), nullptr);
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), first);
    EXPECT_EQ(SiteList()->GetItemCount(), 339);
}

// The whole process runs as the user "nobody" (uid 65534) while it lives, so that a folder that may
// only be read binds it as it binds a user; the superuser comes back at its end. Without the
// superuser it changes nothing.
class AsNobodyForAWhile {
public:
    // setresuid keeps 0 as the saved id, so the destructor can take the superuser back. m_changed
    // is true only if the process was the superuser and the call succeeded.
    AsNobodyForAWhile() : m_changed(::geteuid() == 0 && ::setresuid(65534, 65534, 0) == 0) {}
    ~AsNobodyForAWhile()
    {
        if (m_changed && ::setresuid(0, 0, 0) != 0)
            std::abort();  // the rest of the run would test nothing
    }
    // Still the superuser means the change did not take. A process that was never the superuser
    // also reports false here, and the write check in the test then decides.
    bool Failed() const { return ::geteuid() == 0; }

private:
    bool m_changed;
};

// Exiting when the settings folder may only be read: the recent-file list and the settings cannot
// be written, and only the program's own message says so.
TEST_F(QuillmarkRun, ExitWithASettingsFolderThatMayOnlyBeReadShowsOnlyTheProgramsMessage)
{
    StartNewProject();
    const std::string project = TestFolder() + "/remembered.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(project)));
    App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(project));
    const std::string folder = CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // Failures to read are recorded inside, and an empty vector is returned.
    auto bytesOf = [](const std::string& path) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    };
    const std::vector<unsigned char> settingsBefore = bytesOf(folder + "/sysdata");

    // Every folder from the run's own one down may be passed through; the settings folder itself may
    // only be read.
    const std::string runFolder = std::filesystem::path(TestFolder()).parent_path().string();
    std::vector<std::pair<std::string, std::filesystem::perms>> restore;
    // Walks from the settings folder up to the run folder, keeping each mode to restore. It then
    // sets 0555 on the settings folder and 0755 on the folders above it, so the unprivileged user
    // can reach the folder but not write into it.
    for (std::filesystem::path p = folder; p.string().size() >= runFolder.size(); p = p.parent_path()) {
        restore.emplace_back(p.string(), std::filesystem::status(p).permissions());
        ::chmod(p.c_str(), p == folder ? 0555 : 0755);
    }
    // Only messages from the exit are to be counted.
    RecordedMessages().clear();
    {
        // Collects the toolkit's own log messages while it exists, to show below that there were
        // none.
        UserLogRecorder log;
        {
            AsNobodyForAWhile nobody;
            ASSERT_FALSE(nobody.Failed());
            ASSERT_NE(::access(folder.c_str(), W_OK), 0);  // else the exit would prove nothing
            ASSERT_TRUE(QuitProgram());
        }
        // Sends buffered log messages to the recorder before its texts are checked.
        wxLog::FlushActive();
        EXPECT_EQ(log.texts, std::vector<std::string>{});
    }
    // Restored after the scope has given back the superuser, which may change every mode.
    for (const auto& [path, perms] : restore)
        std::filesystem::permissions(path, perms);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Write reg error,maybe you have not enough rights!"});
    // The settings file keeps the bytes it had before the failed exit.
    EXPECT_EQ(bytesOf(folder + "/sysdata"), settingsBefore);
}

// At exit, a recent-file list or a settings value that takes no write (put in its place while the
// program runs) shows the program's message once, whichever parts failed, without a word of the
// toolkit's own; what failed stays as it was, and the parts that can be written are. A list behind a
// chain of links is written into the file at its end, the file's other group kept.
TEST_F(QuillmarkRun, ExitWithSettingsThatTakeNoWriteShowsOneMessageAndTouchesNothing)
{
    // Tells the shared exit check how to start, name and read back this program.
    ProgramAtExit program;
    program.settingsKey = "Software\\Corvessa\\Quillmark";
    program.listName = "quillmark.ini";
    // Called with a name; starts a new run with a saved, remembered project and gives back its
    // path.
    program.startWithSavedProject = [this](const std::string& name) {
        BeginNewRun(true);
        StartNewProject();
        const std::string project = TestFolder() + "/" + name + ".qmk";
        EXPECT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(project)));
        App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(project));
        return project;
    };
    // Empties the field first, so the value read shows only what the settings now hold.
    program.storedUserFile = [] {
        g_appData.m_szUserFile[0] = '\0';
        EXPECT_EQ(LoadSettings(false), 0);
        return std::string(g_appData.m_szUserFile);
    };
    // The kind names must equal the what strings of UnwritableKinds exactly; a null entry names no
    // kind.
    CheckExitWithSettingsThatTakeNoWrite(program, {
        {"a link to a named pipe", nullptr, nullptr},
        {"a link to a device", nullptr, nullptr},
        {"a loop of two links", nullptr, nullptr},
        {nullptr, "sysdata", "a link to a folder"},
        {nullptr, "sysdata", "a read-only file"},
        {"a chain of 41 links", "sysdatasize", "a named pipe"},
        {"a link into a missing folder", "sysdata", "a link to a device"},
    });

    BeginNewRun(true);
    StartNewProject();
    const std::string folder = CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark");
    const std::string project = TestFolder() + "/through-links.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(project)));
    App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(project));
    // Builds a chain of relative links: recent-file list to middle, and middle to kept/list.ini.
    // The file at the end has a group of its own.
    std::filesystem::create_directories(folder + "/kept");
    std::ofstream(folder + "/kept/list.ini") << "[Own Group]\nname=value\n";
    std::filesystem::create_symlink("kept/list.ini", folder + "/middle");
    std::filesystem::create_symlink("middle", App().RecentFilePath());
    RecordedMessages().clear();
    ASSERT_TRUE(QuitProgram());
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{});
    // Both links are still links after the exit.
    EXPECT_EQ(std::filesystem::read_symlink(App().RecentFilePath()), "middle");
    EXPECT_EQ(std::filesystem::read_symlink(folder + "/middle"), "kept/list.ini");
    std::ifstream in(folder + "/kept/list.ini");
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(list.find("[Own Group]\nname=value\n"), std::string::npos) << list;
    // The history group is written into the file at the chain's end, beside the group that was
    // kept.
    EXPECT_NE(list.find("[Recent\\ File\\ List]\nfile1=" + project + "\n"), std::string::npos) << list;
    // One entry in the folder shows that no other file was left beside the list.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder + "/kept"), {}), 1);
}

}  // namespace

namespace {

TEST_F(QuillmarkRun, BrokenFilesOpenedThroughTheDocumentLeaveTheProjectWhole)
{
    StartNewProject();
    const std::string good = TestFolder() + "/kept.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(good)));
    App().GetDocManager()->AddFileToHistory(wxString::FromUTF8(good));
    // The saved bytes, to prove at the end that failed opens left the file alone.
    std::vector<unsigned char> goodBytes(static_cast<size_t>(std::filesystem::file_size(good)));
    std::ifstream(good, std::ios::binary).read(reinterpret_cast<char*>(goodBytes.data()), goodBytes.size());
    CopyField(Site("Google")->szstate, "Submit-OK");
    SiteList()->RefreshStates();
    Doc()->Modify(true);

    std::vector<unsigned char> noise(4096);
    std::mt19937 random(11);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());
    // The same project under another key: decipher with ours, encipher with another.
    std::vector<unsigned char> otherKey = goodBytes;
    RC4STATE state;
    RC4SetSuiteKey(&state);
    // Running RC4 over data that one key enciphered deciphers it with the same key.
    RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
    const unsigned char key[] = "another!";
    // The key is 8 bytes; the literal's terminator is not part of it.
    RC4SetKey(key, 8, &state);
    RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
    const std::string huge = TestFolder() + "/huge.qmk";
    WriteBytes(huge, {});
    // truncate extends the empty file to 3 << 40 bytes without writing any data.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(3) << 40), 0);

    struct Case {
        const char* what;
        std::string path;
    } cases[] = {{"0 bytes", TestFolder() + "/empty.qmk"},
                 {"random bytes", TestFolder() + "/random.qmk"},
                 {"another key", TestFolder() + "/other-key.qmk"},
                 {"too large for the format", huge}};
    WriteBytes(cases[0].path, {});
    WriteBytes(cases[1].path, noise);
    WriteBytes(cases[2].path, otherKey);

    const std::vector<SEARCHENGINE*> records = g_appData.m_arrEngines;
    const wxString title = Frame()->GetTitle();
    for (const Case& c : cases) {
        RecordedMessages().clear();
        {
            // No to the save question lets the open go on while leaving the changes unsaved.
            DialogAnswerer answers([](wxDialog*) { return int(wxID_NO); });  // keep the changes unsaved
            // Null means the document manager refused the file.
            EXPECT_EQ(App().GetDocManager()->CreateDocument(wxString::FromUTF8(c.path), wxDOC_SILENT), nullptr) << c.what;
        }
        EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Data error!"}) << c.what;
        EXPECT_EQ(g_appData.m_arrEngines, records) << c.what;
        EXPECT_EQ(SiteList()->GetItemCount(), 339) << c.what;
        EXPECT_EQ(SiteList()->GetItemText(RowOf("Google"), CQuillmarkView::COL_STATE), "Submit-OK") << c.what;
        EXPECT_EQ(Doc()->GetFilename().utf8_string(), good) << c.what;
        EXPECT_STREQ(g_appData.m_szUserFile, good.c_str()) << c.what;
        EXPECT_EQ(Frame()->GetTitle(), title) << c.what;
        EXPECT_TRUE(Doc()->IsModified()) << c.what;
        // The history still holds only the good file; no failed path was added.
        ASSERT_EQ(App().GetDocManager()->GetHistoryFilesCount(), 1u) << c.what;
        EXPECT_EQ(App().GetDocManager()->GetHistoryFile(0).utf8_string(), good) << c.what;
    }
    // The user's file is as it was.
    std::vector<unsigned char> after(goodBytes.size());
    std::ifstream(good, std::ios::binary).read(reinterpret_cast<char*>(after.data()), after.size());
    EXPECT_EQ(after, goodBytes);
}

// A project file the user made read-only is not replaced: the save fails with its message and the
// file keeps its bytes and its mode.
TEST_F(QuillmarkRun, SaveOverAReadOnlyProjectFails)
{
    StartNewProject();
    const std::string path = TestFolder() + "/read-only.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(path)));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only reading is allowed for owner, group and others.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CopyField(Site("Google")->szstate, "Submit-OK");
    Doc()->Modify(true);
    RecordedMessages().clear();
    SendCommand(wxID_SAVE);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Failed to save document."});
    EXPECT_TRUE(Doc()->IsModified());
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The save kept the file's mode as the user set it.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A project opened through a symbolic link is saved into the file the link names, and so are the
// settings and the recent-file list at exit; the links stay links.
TEST_F(QuillmarkRun, SavesThroughSymbolicLinksWriteTheLinkedFiles)
{
    StartNewProject();
    std::filesystem::create_directories(TestFolder() + "/real");
    const std::string target = TestFolder() + "/real/target.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(target)));
    const std::string link = TestFolder() + "/link.qmk";
    // The link is relative, so it resolves from the test folder.
    std::filesystem::create_symlink("real/target.qmk", link);

    {
        DialogAnswerer answers(NoDialogExpected());
        ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(link), wxDOC_SILENT), nullptr);
    }
    // The document keeps the link's path, not the path of the file it names.
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), link);
    CopyField(Site("Google")->szstate, "Submit-OK");
    Doc()->Modify(true);
    RecordedMessages().clear();
    SendCommand(wxID_SAVE);
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/target.qmk");

    // The file the link names holds the change.
    CopyField(Site("Google")->szstate, "");
    {
        DialogAnswerer answers(NoDialogExpected());
        ASSERT_NE(App().GetDocManager()->CreateDocument(wxString::FromUTF8(target), wxDOC_SILENT), nullptr);
    }
    EXPECT_EQ(SiteList()->GetItemText(RowOf("Google"), CQuillmarkView::COL_STATE), "Submit-OK");

    // The settings and the recent-file list, kept elsewhere through links (the list's file not made
    // yet), are written where the links lead at exit.
    const std::string folder = CSettingsKey::FolderOf("Software\\Corvessa\\Quillmark");
    const std::string elsewhere = TestFolder() + "/settings-elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename(folder + "/sysdata", elsewhere + "/sysdata");
    // The settings value becomes a link to its new place.
    std::filesystem::create_symlink(elsewhere + "/sysdata", folder + "/sysdata");
    ASSERT_FALSE(std::filesystem::exists(App().RecentFilePath()));
    // The list's file is not there yet, so this link names a file still to be made.
    std::filesystem::create_symlink("../../../files/settings-elsewhere/recent", App().RecentFilePath());
    // Checks that the relative link really leads into the folder made above before quitting.
    ASSERT_EQ(std::filesystem::canonical(std::filesystem::path(App().RecentFilePath()).parent_path() /
                                         "../../../files/settings-elsewhere"),
              std::filesystem::canonical(elsewhere));
    ASSERT_TRUE(QuitProgram());
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/sysdata"));
    EXPECT_TRUE(std::filesystem::is_symlink(App().RecentFilePath()));
    std::ifstream recent(elsewhere + "/recent");
    const std::string list((std::istreambuf_iterator<char>(recent)), std::istreambuf_iterator<char>());
    EXPECT_NE(list.find("target.qmk"), std::string::npos) << list;
    g_appData.m_szUserFile[0] = '\0';
    ASSERT_EQ(LoadSettings(true), 0);
    // Reading the settings back through the link gives the real target's path.
    EXPECT_EQ(g_appData.m_szUserFile, target);
}

TEST_F(QuillmarkRun, SaveAsOfABareNameAddsTheProjectExtension)
{
    StartNewProject();
    const std::string folder = TestFolder() + "/save-as";
    std::filesystem::create_directories(folder);
    // The user types the bare name into the Save As dialog.
    std::string offered;
    // Stands in for the Save As dialog: it keeps the name offered and returns a path without an
    // extension.
    CQuillmarkDoc::SetSavePathChooser([&](wxWindow*, const wxString&, const wxString& name) {
        offered = name.utf8_string();
        return wxString::FromUTF8(folder + "/proj1");
    });
    // Puts the normal chooser back even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { CQuillmarkDoc::SetSavePathChooser(nullptr); }
    } restore;
    {
        DialogAnswerer answers(NoDialogExpected());
        SendCommand(wxID_SAVEAS);
    }
    EXPECT_EQ(offered, "www.shop.example.test.qmk");
    const std::string saved = folder + "/proj1.qmk";
    EXPECT_TRUE(std::filesystem::exists(saved));
    // Only the name with the extension added is created.
    EXPECT_FALSE(std::filesystem::exists(folder + "/proj1"));
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), saved);
    EXPECT_STREQ(g_appData.m_szUserFile, saved.c_str());
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_GE(App().GetDocManager()->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(App().GetDocManager()->GetHistoryFile(0).utf8_string(), saved);
    EXPECT_EQ(Frame()->GetTitle(), "www.shop.example.test - Kestry");

    // The bare name again: the file it would replace is asked about, and No keeps it.
    const auto written = std::filesystem::last_write_time(saved);
    Doc()->Modify(true);
    {
        DialogAnswerer answers([](wxDialog*) { return int(wxID_NO); });
        EXPECT_FALSE(Doc()->SaveAs());
        // The only dialog was the question about replacing the file.
        EXPECT_EQ(answers.seen, std::vector<std::string>{"Quillmark"});
    }
    // A saved project offers its own file name.
    EXPECT_EQ(offered, "proj1.qmk");
    EXPECT_EQ(std::filesystem::last_write_time(saved), written);
    EXPECT_TRUE(Doc()->IsModified());
}

}  // namespace

namespace {

// Answers Save As with the path (empty: cancelled) while it exists; the names offered are kept.
class SaveAsAnswer {
public:
    // The lambda captures this, so the object must outlive every Save As it answers; the
    // destructor puts the normal chooser back.
    explicit SaveAsAnswer(std::string path)
    {
        CQuillmarkDoc::SetSavePathChooser([this, path](wxWindow*, const wxString&, const wxString& name) {
            offered.push_back(name.utf8_string());
            return wxString::FromUTF8(path);
        });
    }
    ~SaveAsAnswer() { CQuillmarkDoc::SetSavePathChooser(nullptr); }

    std::vector<std::string> offered;
};

// A save that fails leaves the project's file, the one the next start opens, and the titles as they
// were.
TEST_F(QuillmarkRun, FailedSaveKeepsThePathAndTheTitle)
{
    StartNewProject();
    const std::string kept = TestFolder() + "/kept-path.qmk";
    ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(kept)));
    Doc()->Modify(true);
    const wxString frameTitle = Frame()->GetTitle();
    RecordedMessages().clear();
    {
        // The folder does not exist, so writing the chosen path fails.
        SaveAsAnswer answer(TestFolder() + "/no-such-folder/elsewhere");
        DialogAnswerer answers(NoDialogExpected());
        SendCommand(wxID_SAVEAS);
    }
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Failed to save document."});
    EXPECT_STREQ(g_appData.m_szUserFile, kept.c_str());
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), kept);
    // The document's title is still its host, not the failed path.
    EXPECT_EQ(Doc()->GetTitle(), "www.shop.example.test");
    EXPECT_EQ(Frame()->GetTitle(), frameTitle);
    EXPECT_TRUE(Doc()->IsModified());
    // A failed save adds nothing to the recent-file list.
    EXPECT_EQ(App().GetDocManager()->GetHistoryFilesCount(), 0u);

    // The next start opens the project that was saved, without a word.
    ASSERT_TRUE(QuitProgram(wxID_NO));
    BeginNewRun(false);
    DialogAnswerer answers(NoDialogExpected());
    ASSERT_TRUE(StartProgram());
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_EQ(Doc()->GetFilename().utf8_string(), kept);
}

// Save As of a project never saved offers its title as the file name, made fit to be one.
TEST_F(QuillmarkRun, SaveAsOffersTheTitleAsAFileName)
{
    StartNewProject();
    const struct {
        const char* title;
        const char* offered;
    } cases[] = {
        {"www.shop.example.test", "www.shop.example.test.qmk"},
        {"shop.example.test/path", "shop.example.test_path.qmk"},
        {"tab\there\x1f\x7f", "tab_here__.qmk"},
        {"named.QMK", "named.QMK"},
        {"", ""},
    };
    // An empty answer cancels every Save As, so no file is written.
    SaveAsAnswer cancel("");
    for (const auto& c : cases) {
        Doc()->SetProjectTitle(c.title);
        EXPECT_FALSE(Doc()->SaveAs()) << c.title;
    }
    // One name is offered for each case.
    ASSERT_EQ(cancel.offered.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cancel.offered[i], cases[i].offered) << cases[i].title;
    EXPECT_TRUE(Doc()->GetFilename().empty());
}

}  // namespace
