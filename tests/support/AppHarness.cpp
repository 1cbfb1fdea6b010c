/*
 * Drives a program's real application object through its event loop for the test cases. A
 * process-wide stack of DialogAnswerer objects, read by one modal dialog hook, answers or lets
 * through each modal dialog, while the message layer and the external launcher are swapped for
 * recorders. RunProgramTests makes a temporary home with its XDG folders, then wxEntry runs the
 * TestApp, whose OnInit calls PrepareProgramTests and whose OnRun runs the cases through
 * RunProgramTestCases. A case starts the program with StartProgram and drives it with SendCommand.
 * It ends with QuitProgram or CloseMainWindow, which pump the loop until the main window is gone
 * and then run FinishQuit.
 */
#include "tests/support/AppHarness.h"

#include "core/MessageBox.h"
#include "core/StopEvent.h"
#include "platform/ExternalOpen.h"

#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The run's temporary folder, set once by RunProgramTests; TestFolder and each new configuration
// folder are built under it.
std::string g_home;
// Numbers the configuration folders BeginNewRunOfAnyProgram makes, so that each one gets a fresh
// name.
int g_runNumber = 0;

// Answerers alive now, in order of construction; the hook asks only the last, so an answerer made
// inside another's scope takes over until it is destroyed.
std::vector<DialogAnswerer*> g_answerers;

// The one hook of the test program: the latest answerer answers; without one the test fails.
class AnswererHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (g_answerers.empty()) {
            ADD_FAILURE() << "a dialog no test expected: " << dialog->GetTitle();
            // A result other than wxID_NONE keeps the dialog from showing, so the test fails
            // instead of waiting for a user.
            return wxID_CANCEL;
        }
        return g_answerers.back()->Answer(dialog);
    }
    void Exit(wxDialog*) override {}
};

AnswererHook g_hook;

// Precondition: the running application object is a CSubmitterApp, as TestApp makes it; the cast
// result is used unchecked.
CSubmitterApp& Program()
{
    return *dynamic_cast<CSubmitterApp*>(wxTheApp);
}

}  // namespace

std::vector<std::string>& RecordedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

std::vector<std::string>& RecordedOpens()
{
    static std::vector<std::string> opens;
    return opens;
}

namespace {

// A real message box met by an answerer, looked at from the toolkit's main loop while the box runs.
struct MessageBoxLook {
    wxMessageDialog* box;
    std::function<void(const std::string&, GtkWindow*)> look;
    // Timer firings so far while the box was not yet on screen.
    int ticks = 0;
};

// Runs every 10 ms inside the box's own modal loop; it owns pending and deletes it on its last
// firing.
gboolean LookOnceShown(gpointer data)
{
    auto* pending = static_cast<MessageBoxLook*>(data);
    auto* widget = static_cast<GtkWidget*>(pending->box->GetHandle());
    // Mapped means GTK has put the window on screen, not only that wx was asked to show it.
    const bool shown = widget && gtk_widget_get_mapped(widget);
    // Ten seconds is a safety net against a box that never shows, not a timed check.
    if (!shown && ++pending->ticks < 1000)
        return G_SOURCE_CONTINUE;
    if (shown)
        pending->look(pending->box->GetMessage().utf8_string(), GTK_WINDOW(widget));
    else
        ADD_FAILURE() << "the message box never came on screen: " << pending->box->GetMessage();
    // The response ends the box's modal loop so the program's ShowModal returns: OK after a look,
    // Cancel after giving up.
    if (widget)
        gtk_dialog_response(GTK_DIALOG(widget), shown ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    delete pending;
    return G_SOURCE_REMOVE;
}

}  // namespace

// Takes the recorder out of the message layer and keeps it here, so the destructor can put the
// same recorder back.
RealMessageBoxes::RealMessageBoxes()
    : m_recorder(SetMessageSink(nullptr))
{
}

RealMessageBoxes::~RealMessageBoxes()
{
    SetMessageSink(m_recorder);
}

int LookAtMessageBox(wxDialog* dialog, std::function<void(const std::string& text, GtkWindow* box)> look)
{
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) {
        ADD_FAILURE() << "not a message box: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    // The box is not shown yet; the timer fires in the modal loop that the box runs once wxID_NONE
    // is returned.
    g_timeout_add(10, LookOnceShown, new MessageBoxLook{box, std::move(look)});
    return wxID_NONE;
}

void CheckMessagesShowOverTheWindowTheUserIsIn(const std::function<bool(wxDialog*)>& isDetails, int editCommand,
                                              const std::function<void(wxDialog*)>& warnThenConfirm,
                                              const std::string& warning)
{
    // Until this check returns, the program's message boxes are real dialogs, met by the answerer
    // below.
    RealMessageBoxes realBoxes;
    // Each message and the window it showed over: "its window" when that is the one it belongs to.
    std::vector<std::pair<std::string, std::string>> seen;
    // The window a message must show over: the details dialog while it runs, else the main window.
    wxWindow* owner = nullptr;
    DialogAnswerer answers([&](wxDialog* dialog) {
        if (isDetails(dialog)) {
            // CallAfter runs once the dialog's modal loop is going, so warnThenConfirm drives the
            // dialog on screen; the pointer is captured by value because the handler returns
            // first.
            dialog->CallAfter([&, dialog] {
                owner = dialog;
                warnThenConfirm(dialog);
            });
            return int(wxID_NONE);
        }
        return LookAtMessageBox(dialog, [&](const std::string& text, GtkWindow* box) {
            GtkWindow* over = gtk_window_get_transient_for(box);
            // Example: a box transient for the details dialog while owner is that dialog records
            // "its window"; a box over any other top-level window records that window's label in
            // quotes.
            std::string where = over ? "another window" : "no window";
            for (wxWindow* top : wxTopLevelWindows)
                if (over && GTK_WINDOW(top->GetHandle()) == over)
                    where = top == owner ? "its window" : "\"" + top->GetLabel().utf8_string() + "\"";
            seen.emplace_back(text, where);
        });
    });
    // Starting meets the details dialog once, which gives the first warning.
    if (!StartProgram() || !MainWindow()) {
        ADD_FAILURE() << "the program did not start";
        return;
    }
    SendCommand(editCommand);
    // After the second dialog is confirmed, no dialog is open, so the main window is the owner for
    // the plain message.
    owner = MainWindow();
    ShowMessage("No dialog is open.");
    // One warning from each run of the details dialog, then the plain message, each over the
    // window that was current.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {warning, "its window"}, {warning, "its window"}, {"No dialog is open.", "its window"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(QuitProgram());
}

void PrepareProgramTests()
{
    // Each message box text is recorded instead of shown; the first argument is dropped.
    SetMessageSink([](const std::string&, const std::string& text) { RecordedMessages().push_back(text); });
    // No test starts the desktop's browser or mail program: what the program opens is recorded.
    SetExternalLauncher([](ExternalKind, const std::string& target) {
        RecordedOpens().push_back(target);
        return true;
    });
    // Registered once for the whole test program; RunProgramTestCases unregisters it after all
    // cases.
    g_hook.Register();
}

int RunProgramTestCases(CSubmitterApp& app)
{
    // The cases run inside an active loop object but outside its Run(), so they pump the loop
    // themselves with PumpUntil and PumpPending.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const int result = RUN_ALL_TESTS();
    // Destroy only schedules deletion; the idle handling in PumpUntil deletes the windows before
    // the program shuts down.
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    app.ShutDown();
    g_hook.Unregister();
    return result;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Heartbeat, so that a blocking iteration wakes every 20 ms and the deadline is looked at.
    const guint heartbeat = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            // Idle handling, which deletes destroyed windows, runs only when GLib has nothing more
            // pending.
            if (!g_main_context_pending(nullptr))
                wxTheApp->ProcessIdle();
        }
    }
    g_source_remove(heartbeat);
    return done();
}

void PumpPending()
{
    // Three rounds, so that events queued by one round's pending and idle handlers are handled in
    // the next.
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

DialogAnswerer::~DialogAnswerer()
{
    // Removed wherever it sits, so answerers may end in any order.
    std::erase(g_answerers, this);
}

int DialogAnswerer::Answer(wxDialog* dialog)
{
    seen.push_back(dialog->GetTitle().utf8_string());
    // The title is recorded either way; without a handler the dialog runs.
    return m_handler ? m_handler(dialog) : wxID_NONE;
}

std::string TestFolder()
{
    return g_home + "/files";
}

void BeginNewRunOfAnyProgram(bool newConfigFolder)
{
    if (newConfigFolder) {
        // Example: the third call that asks for a new folder makes config-3 under the run's folder
        // and points XDG_CONFIG_HOME at it, so no settings of earlier runs are read.
        const std::string config = g_home + "/config-" + std::to_string(++g_runNumber);
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    g_eventStop.Reset();
    RecordedMessages().clear();
    RecordedOpens().clear();
}

wxDocParentFrame* MainWindow()
{
    return dynamic_cast<wxDocParentFrame*>(wxTheApp->GetTopWindow());
}

bool StartProgram(const std::vector<std::string>& args)
{
    // The start-up's pending events are handled before returning, so the caller finds the main
    // window in place.
    const bool started = Program().StartUp(args);
    PumpPending();
    return started;
}

namespace {

// After the main window was told to close: waits until it has gone and runs the program's exit.
bool FinishQuit()
{
    // Fails when within 20 seconds the main window neither went nor began to be deleted, as when a
    // save question kept it open.
    if (!PumpUntil([] { return wxTopLevelWindows.empty() || !MainWindow() || MainWindow()->IsBeingDeleted(); },
                   std::chrono::seconds(20)))
        return false;
    // Then waits for every top-level window to be deleted, so none outlives the shutdown.
    PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(20));
    // Clearing the top window first makes MainWindow return null after the program's exit.
    Program().SetTopWindow(nullptr);
    Program().ShutDown();
    return true;
}

}  // namespace

bool QuitProgram(int saveAnswer)
{
    if (!MainWindow())
        return false;
    // Every dialog met while quitting gets saveAnswer, not only the save question; the answerer
    // lives until FinishQuit returns.
    DialogAnswerer answers([saveAnswer](wxDialog*) { return saveAnswer; });
    SendCommand(wxID_EXIT);
    return FinishQuit();
}

bool CloseMainWindow(int saveAnswer, std::vector<std::string>* asked)
{
    wxDocParentFrame* frame = MainWindow();
    if (!frame)
        return false;
    DialogAnswerer answers([saveAnswer](wxDialog*) { return saveAnswer; });
    frame->Close();
    if (asked)
        *asked = answers.seen;
    // The close is answered at once: a window that stays is neither being deleted nor scheduled to be.
    if (!frame->IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(frame))
        return false;
    return FinishQuit();
}

void SendCommand(int id)
{
    // Handled synchronously through the main window's handler chain; precondition: the main window
    // is open.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(MainWindow());
    MainWindow()->ProcessWindowEvent(event);
}

bool IsCommandEnabled(int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(MainWindow());
    MainWindow()->ProcessWindowEvent(event);
    // A handler that never sets the enabled state leaves the command enabled.
    return !event.GetSetEnabled() || event.GetEnabled();
}

void PressButton(wxDialog* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    // The event object is the dialog's child with that id, null when the dialog has none.
    click.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(click);
}

int RunProgramTests(int argc, char** argv, const char* name, const std::function<wxApp*()>& makeApp)
{
    // Test traffic goes to loopback servers only: no proxy may carry it elsewhere.
    for (const char* proxy : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                              "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"})
        unsetenv(proxy);
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed.
    std::string home = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(home.data())) {
        perror("mkdtemp");
        return 2;
    }
    g_home = home;
    for (const char* sub : {"config", "cache", "data", "files"})
        std::filesystem::create_directory(std::filesystem::path(home) / sub);
    // Settings, caches and data of the program go under the run's folder, not the user's.
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    testing::InitGoogleTest(&argc, argv);
    // wx takes the application object; wxEntry calls its OnInit and OnRun, which runs all test
    // cases.
    wxApp::SetInstance(makeApp());
    const int result = wxEntry(argc, argv);

    std::error_code ignored;
    // Errors while removing are ignored, so the test result is returned as it is.
    std::filesystem::remove_all(home, ignored);
    return result;
}
