/*
 * Runs every gtest case from inside the real application's event loop. main gives the process a
 * temporary home with its own XDG folders and no proxy variables, then hands control to wxEntry,
 * whose test app runs RUN_ALL_TESTS from OnRun. A modal hook routes each dialog to the newest
 * DialogAnswerer, so tests script their dialogs, while messages and external opens are recorded
 * instead of shown. PumpUntil and PumpPending drive the GLib and wx queues by hand while a test
 * waits. BeginNewRun resets the process state between program starts, and StartProgram and
 * QuitProgram start and close the application.
 */
#include "FernAppHarness.h"

#include "core/StopEvent.h"
#include "core/MessageBox.h"
#include "ferncliff/DlgPad.h"
#include "ferncliff/FernMainFrame.h"
#include "ferncliff/HalvynDoc.h"
#include "ferncliff/PadData.h"
#include "platform/ExternalOpen.h"
#include "platform/ManualResetEvent.h"

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The temporary home made in main; TestFolder and each run's new configuration folder lie under
// it.
std::string g_home;
// Numbers successive configuration folders: config-1, config-2 and so on.
int g_runNumber = 0;
// Answerers of the DialogAnswerer objects now alive, newest last; only the newest is asked.
std::vector<DialogAnswerer*> g_answerers;

class AnswererHook : public wxModalDialogHook {
protected:
    // An id other than wxID_NONE ends the dialog with that id without showing it. With no
    // answerer, the dialog is cancelled and the test fails, so an unexpected dialog cannot block
    // the run.
    int Enter(wxDialog* dialog) override
    {
        if (g_answerers.empty()) {
            ADD_FAILURE() << "a dialog no test expected: " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        return g_answerers.back()->Answer(dialog);
    }
    void Exit(wxDialog*) override {}
};

AnswererHook g_hook;

// Ferncliff's own application object; the test cases run from its event loop and start the program
// themselves, once per case or more.
class CFerncliffTestApp : public CFerncliffApp {
public:
    // Start-up is left to the tests, which call StartUp themselves; the app must not end when a
    // test's main window is deleted between runs.
    bool OnInit() override
    {
        SetExitOnFrameDelete(false);
        SetMessageSink([](const std::string&, const std::string& text) { RecordedMessages().push_back(text); });
        SetExternalLauncher([](ExternalKind, const std::string& target) {
            RecordedOpens().push_back(target);
            return true;
        });
        g_hook.Register();
        return true;
    }

    // The tests run inside an active wx event loop, so modal dialogs and CallAfter work.
    // Afterwards the remaining top-level windows are destroyed and awaited for up to ten seconds
    // before shutdown and unhooking.
    int OnRun() override
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        const int result = RUN_ALL_TESTS();
        for (wxWindow* w : wxTopLevelWindows)
            w->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
        ShutDown();
        g_hook.Unregister();
        return result;
    }

    // Calls wxApp's OnExit directly; ShutDown has already run at the end of OnRun.
    int OnExit() override { return wxApp::OnExit(); }
};

}  // namespace

std::vector<std::string>& RecordedOpens()
{
    static std::vector<std::string> opens;
    return opens;
}

std::vector<std::string>& RecordedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// The heartbeat source fires every 20 ms, so the blocking GLib iteration wakes at least that often
// and the deadline is rechecked even when nothing else happens. Idle work runs only when GLib has
// nothing pending. done() is checked once more at the end, so a condition met at the deadline
// still counts.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const guint heartbeat = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            if (!g_main_context_pending(nullptr))
                wxTheApp->ProcessIdle();
        }
    }
    g_source_remove(heartbeat);
    return done();
}

// Three passes, because handlers run in one pass can post events or idle work that the next pass
// dispatches; the non-blocking iteration stops once GLib has nothing ready.
void PumpPending()
{
    for (int i = 0; i < 3; ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
}

DialogAnswerer::DialogAnswerer(Handler handler)
    : m_handler(std::move(handler))
{
    g_answerers.push_back(this);
}

// Removes this answerer wherever it sits, so answerers may end in any order.
DialogAnswerer::~DialogAnswerer()
{
    std::erase(g_answerers, this);
}

// Every dialog's title is recorded in seen; without a handler, wxID_NONE lets the dialog show
// normally.
int DialogAnswerer::Answer(wxDialog* dialog)
{
    seen.push_back(dialog->GetTitle().utf8_string());
    return m_handler ? m_handler(dialog) : wxID_NONE;
}

std::string TestFolder()
{
    return g_home + "/files";
}

void BeginNewRun(bool newConfigFolder)
{
    // A new XDG_CONFIG_HOME gives the run settings that no earlier run wrote.
    if (newConfigFolder) {
        const std::string config = g_home + "/config-" + std::to_string(++g_runNumber);
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    // What a new process starts with.
    ClearProjectData(g_padData);
    g_padData.m_szUserFile[0] = '\0';
    std::fill(std::begin(g_padData.m_column_width), std::end(g_padData.m_column_width), 0);
    g_padData.m_arrKeywords.clear();
    g_padData.m_arrCategoryWords.clear();
    g_padData.m_nRunningJobs = 0;
    g_bRankUpdating = 0;
    g_eventStop.Reset();
    RecordedMessages().clear();
    RecordedOpens().clear();
}

CFerncliffApp& App()
{
    return *GetFerncliffApp();
}

CMainFrame* Frame()
{
    return App().GetMainFrame();
}

CHalvynDoc* Doc()
{
    // Null before a document manager exists or after it is gone.
    return App().GetDocManager() ? App().GetDocManager()->GetProjectDoc() : nullptr;
}

CHalvynView* SiteList()
{
    return Frame() ? Frame()->GetSiteList() : nullptr;
}

bool StartProgram(const std::vector<std::string>& args)
{
    const bool started = App().StartUp(args);
    // Dispatches what start-up queued before the test looks at the windows.
    PumpPending();
    return started;
}

// saveAnswer answers every dialog that the exit raises. Returns false if there is no frame or it
// never begins closing; otherwise it waits for the windows to go, clears the top window and shuts
// down so that the next start begins fresh.
bool QuitProgram(int saveAnswer)
{
    if (!Frame())
        return false;
    DialogAnswerer answers([saveAnswer](wxDialog*) { return saveAnswer; });
    SendCommand(wxID_EXIT);
    if (!PumpUntil([] { return wxTopLevelWindows.empty() || !Frame() || Frame()->IsBeingDeleted(); },
                   std::chrono::seconds(20)))
        return false;
    PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(20));
    App().SetTopWindow(nullptr);
    App().ShutDown();
    return true;
}

void SendCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(Frame());
    Frame()->ProcessWindowEvent(event);
}

bool IsCommandEnabled(int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(Frame());
    Frame()->ProcessWindowEvent(event);
    // An update event that no handler touched counts as enabled, since GetSetEnabled then stays
    // false.
    return !event.GetSetEnabled() || event.GetEnabled();
}

void PressButton(wxDialog* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(click);
}

void FillDescriptionAndPressOk(wxDialog* dialog, const Description& d)
{
    auto set = [dialog](int id, const std::string& text) {
        static_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(wxString::FromUTF8(text));
    };
    set(CDLGPAD::IDC_PADURL, d.padUrl);
    set(CDLGPAD::IDC_TITLE, d.title);
    set(CDLGPAD::IDC_EMAIL, d.email);
    set(CDLGPAD::IDC_WEBSITE, d.website);
    PressButton(dialog, wxID_OK);
}

int AnswerNewProject(wxDialog* dialog, const Description& description)
{
    // Any dialog other than the description dialog gets No.
    if (!dynamic_cast<CDLGPAD*>(dialog))
        return wxID_NO;  // the save question
    // The filling is queued and wxID_NONE is returned, so the dialog enters its modal loop; the
    // queued call then fills the dialog and presses OK inside that loop.
    dialog->CallAfter([dialog, description] { FillDescriptionAndPressOk(dialog, description); });
    return wxID_NONE;
}

int main(int argc, char** argv)
{
    // Test traffic goes to loopback servers only: no proxy may carry it elsewhere.
    for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                             "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"})
        unsetenv(name);
    std::string home = (std::filesystem::temp_directory_path() / "ferncliff-app-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place in the string's buffer, so home then names the created
    // folder.
    if (!mkdtemp(home.data())) {
        perror("mkdtemp");
        return 2;
    }
    g_home = home;
    for (const char* sub : {"config", "cache", "data", "files"})
        std::filesystem::create_directory(std::filesystem::path(home) / sub);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    testing::InitGoogleTest(&argc, argv);
    // The test app must be set as the instance before wxEntry creates and runs it.
    wxApp::SetInstance(new CFerncliffTestApp);
    const int result = wxEntry(argc, argv);

    // Errors while removing the home are ignored, so the test result is returned in any case.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
