#include "tests/updater/UpdaterTestSupport.h"
#include "core/MessageBox.h"
#include "platform/VersionStampReader.h"
#include "updater/UpdateDlg.h"
#include "updater/WebUpdater.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/uiaction.h>

using namespace updater_test;

namespace {

const char* const kDone = "The application was updated and will be available next time you run it.";
const char* const kNoUpdate = "No update version to download at this time.";
const char* const kNotVerified = "The update package could not be verified.";

// Delivers the button event straight to the button's handler, the same event a click would raise,
// so no mouse or focus is involved and the handler has finished when the call returns.
void Click(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Runs the event loop until done() holds; the limit only guards against a hang.
bool PumpUntil(const std::function<bool()>& done)
{
    // Yield(true) only processes events that are already pending, so the short sleep keeps the
    // loop from spinning while waiting for focus or the window manager.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Checks done() once more, so a condition met on the last pass still counts as success.
    return done();
}

class UpdateDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_eventCancel.Set();
        // Messages are stored under the mutex, and Messages() copies them under the same lock.
        m_previousSink = SetMessageSink([this](const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(text);
        });
        ::mkdir(Programs().c_str(), 0755);
        ::mkdir((m_root / "tmp").c_str(), 0700);
        // Old programs are made executable so a later test can check that replacements keep mode
        // 0755.
        for (int i = 0; i < 3; ++i)
            WriteFileBytes(Program(i), Stamped("old", "2.5.1.0"), 0755);

        // The new copies are built in a separate src folder and packed into a cabinet,
        // MSZIP-compressed by MakeCabinet's zip flag.
        std::string src = m_root / "src";
        ::mkdir(src.c_str(), 0755);
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i) {
            paths.push_back(src + "/" + CWebUpdater::kProgramFiles[i]);
            WriteFileBytes(paths.back(), Stamped("new", "2.6.0.0"));
        }
        std::string cab = m_root / "package.cab";
        ASSERT_TRUE(MakeCabinet(cab, paths, true));
        m_package = ReadFileBytes(cab);
        // update.txt has the form "version,size"; the size has to match the package bytes that are
        // served.
        m_server.Set("/update.txt", 200, "2.6.0.0," + std::to_string(m_package.size()));
        m_server.Set("/update/halvyn.cab", 200, m_package);
        // The detached signature is made with m_signer, whose public key Config hands to the
        // dialog, so this package passes verification.
        m_server.Set("/update/halvyn.cab.sig", 200, m_signer.Sign(m_package));
    }
    // Restores the earlier sink so messages from later tests are not sent into this fixture's
    // vector.
    void TearDown() override { SetMessageSink(m_previousSink); }

    std::string Programs() const { return m_root / "programs"; }
    std::string Program(int i) const { return Programs() + "/" + CWebUpdater::kProgramFiles[i]; }

    UPDATERCONFIG Config() const
    {
        UPDATERCONFIG config;
        config.serverBase = m_server.Base();
        config.programFolder = Programs();
        config.tempRoot = m_root / "tmp";
        config.publicKey = m_signer.publicKey;
        return config;
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // Besides the old bytes, the folder must hold exactly the three programs, so any leftover
    // file, such as a backup, also counts as a change.
    bool Untouched()
    {
        for (int i = 0; i < 3; ++i) {
            if (ReadFileBytes(Program(i)) != Stamped("old", "2.5.1.0"))
                return false;
        }
        return ListFolder(Programs()).size() == 3;
    }

    TempDir m_root;
    CTestUpdateServer m_server;
    TestSigner m_signer;
    std::string m_package;
    MessageSink m_previousSink;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

}  // namespace

TEST_F(UpdateDlgTest, Layout)
{
    CUpdateDlg dialog;
    EXPECT_EQ(dialog.GetTitle(), "Tideturn");
    EXPECT_EQ(dialog.StartButton()->GetLabel(), "Start");
    EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), "Cancel");
    EXPECT_EQ(dialog.ProgressBar()->GetRange(), 100);
    EXPECT_EQ(dialog.ProgressBar()->GetValue(), 0);
    EXPECT_NE(dialog.FindWindow(IDC_STATUS_TEXT), nullptr);
    EXPECT_TRUE(dialog.GetIcon().IsOk());
}

TEST_F(UpdateDlgTest, SuccessfulUpdate)
{
    CUpdateDlg dialog;
    dialog.SetConfig(Config());
    std::vector<std::string> questions;
    dialog.SetQuestionHook([&](const std::string& text) {
        EXPECT_TRUE(wxIsMainThread());
        questions.push_back(text);
        return true;
    });
    // ShowModal blocks until the dialog ends, so the Start click is queued to run once the modal
    // loop is processing events.
    dialog.CallAfter([&] { Click(dialog, IDC_START); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);

    // The question hook is the only place the run asks for confirmation; answering true lets the
    // download go ahead.
    EXPECT_EQ(questions, std::vector<std::string>{"An update of Version 2.6.0.0 is now available. Proceed with the update?"});
    EXPECT_EQ(Messages(), std::vector<std::string>{kDone});
    EXPECT_EQ(dialog.ProgressBar()->GetValue(), 100);
    // On success, Start is relabelled OK and the dialog ends with wxID_OK.
    EXPECT_EQ(dialog.StartButton()->GetLabel(), "OK");
    EXPECT_FALSE(dialog.WorkerRunning());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadFileBytes(Program(i)), Stamped("new", "2.6.0.0"));
        EXPECT_EQ(ModeOf(Program(i)), 0755u);
    }
}

TEST_F(UpdateDlgTest, DeclinedUpdate)
{
    CUpdateDlg dialog;
    dialog.SetConfig(Config());
    // Declining the offered version leaves the no-update message and no file changes.
    dialog.SetQuestionHook([](const std::string&) { return false; });
    dialog.CallAfter([&] { Click(dialog, IDC_START); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(Messages(), std::vector<std::string>{kNoUpdate});
    EXPECT_TRUE(Untouched());
}

// A package refused for its signature says so before the run's closing message; nothing is replaced
// and the run's temporary folder is gone.
TEST_F(UpdateDlgTest, PackageRefusedForItsSignature)
{
    struct Case {
        const char* label;
        std::function<void()> setup;
    };
    // The cases run in turn on one fixture, so each setup replaces the signature resource that the
    // case before left behind.
    const Case cases[] = {
        {"unsigned", [this] { m_server.Remove("/update/halvyn.cab.sig"); }},
        {"wrongly signed", [this] { m_server.Set("/update/halvyn.cab.sig", 200, TestSigner().Sign(m_package)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.clear();
        }
        c.setup();
        // Requests from earlier cases are counted first, so the check below sees exactly one
        // signature fetch for this run.
        const size_t signatureRequests = m_server.Count("/update/halvyn.cab.sig");
        CUpdateDlg dialog;
        dialog.SetConfig(Config());
        dialog.SetQuestionHook([](const std::string&) { return true; });
        dialog.CallAfter([&] { Click(dialog, IDC_START); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);

        EXPECT_EQ(m_server.Count("/update/halvyn.cab.sig"), signatureRequests + 1);
        EXPECT_EQ(Messages(), (std::vector<std::string>{kNotVerified, kNoUpdate}));
        EXPECT_FALSE(dialog.WorkerRunning());
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(ListFolder(m_root / "tmp").empty());
    }
}

TEST_F(UpdateDlgTest, CancelBeforeStart)
{
    CUpdateDlg dialog;
    dialog.SetConfig(Config());
    // Cancelling before Start must not reach the server at all.
    dialog.CallAfter([&] { Click(dialog, wxID_CANCEL); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(g_eventCancel.IsSet());
}

// Cancel once the download runs: the dialog stays until the worker has stopped, then ends with
// nothing replaced and no message.
TEST_F(UpdateDlgTest, CancelDuringDownload)
{
    // The body is larger than the package and update.txt announces the larger size, so the size
    // check passes and the download is still running when cancelled.
    std::string big = m_package + std::string(200000, 'z');
    CTestUpdateServer::Resource r;
    r.body = big;
    // Only the first 1000 bytes are sent; the rest waits in hold() until Release(), which keeps
    // the worker in the middle of its download.
    r.split = 1000;
    r.hold = [this] { m_server.WaitReleased(); };
    m_server.Set("/update/halvyn.cab", r);
    m_server.Set("/update.txt", 200, "2.6.0.0," + std::to_string(big.size()));

    CUpdateDlg dialog;
    dialog.SetConfig(Config());
    dialog.SetQuestionHook([](const std::string&) { return true; });
    bool cancelled = false;
    bool runningAfterCancel = false;
    // Bound for the progress event only; Skip lets the dialog's own handler update the bar as
    // well.
    dialog.Bind(wxEVT_THREAD, [&](wxThreadEvent& event) {
        event.Skip();
        if (cancelled)
            return;
        cancelled = true;
        Click(dialog, wxID_CANCEL);
        // Taken right after the Cancel click, this shows the dialog stayed open while the worker
        // was still running.
        runningAfterCancel = dialog.WorkerRunning() && dialog.IsShown();
    }, WM_UPDATE_PROGRESS);
    dialog.CallAfter([&] { Click(dialog, IDC_START); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // Lets the held server thread finish writing its response; the dialog has already ended by
    // this point.
    m_server.Release();

    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(runningAfterCancel);
    EXPECT_FALSE(dialog.WorkerRunning());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(ListFolder(m_root / "tmp").empty());
}

// Start is disabled while it runs; Escape still reaches Cancel, which has the focus by then.
TEST_F(UpdateDlgTest, EscapeAfterStartCancels)
{
    CTestUpdateServer::Resource hanging;
    // update.txt never answers until Release(), so the worker stays in its first request.
    hanging.hang = true;
    m_server.Set("/update.txt", hanging);
    CUpdateDlg dialog;
    dialog.SetConfig(Config());
    bool cancelHadFocus = false;
    dialog.CallAfter([&] {
        // The simulated key goes to whichever window has focus, so the dialog is raised and Start
        // is focused first; PumpUntil waits because focus changes arrive as events.
        dialog.Raise();
        dialog.StartButton()->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog.StartButton(); }));
        Click(dialog, IDC_START);
        // Lets the focus move off Start, which the click has disabled, before it is checked.
        wxTheApp->Yield(true);
        cancelHadFocus = wxWindow::FindFocus() == dialog.FindWindow(wxID_CANCEL);
        ASSERT_TRUE(dialog.WorkerRunning());
        wxUIActionSimulator keys;
        // A real key press, not a direct event, so Escape has to reach Cancel through the focused
        // window.
        keys.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    m_server.Release();
    EXPECT_TRUE(cancelHadFocus);
    EXPECT_FALSE(dialog.WorkerRunning());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Untouched());
}

// The installed updater carries the suite's version stamp.
TEST(TideturnProgram, CarriesTheVersionStamp)
{
    std::array<uint16_t, 4> stamped{};
    // TIDETURN_EXE is the path of the built updater, whose stamp must equal the one this test
    // program carries.
    ASSERT_TRUE(ReadVersionStamp(TIDETURN_EXE, stamped));
    std::array<uint16_t, 4> expected{};
    ASSERT_TRUE(FindVersionStamp(std::string_view(g_suiteVersionStamp, sizeof g_suiteVersionStamp), expected));
    EXPECT_EQ(stamped, expected);
}

namespace {

class TestApp : public wxApp {
public:
    // Returns true without a main window; each test creates the dialog it needs.
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    // wxEntryStart sets up wxWidgets without running an event loop; the tests' ShowModal calls
    // provide one.
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
