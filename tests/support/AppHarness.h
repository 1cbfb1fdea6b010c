#pragma once

// Support for the tests that start a program's real application object (a CSubmitterApp): a test
// starts the program with StartProgram(), drives it by command events, and quits it with
// QuitProgram(), which closes the main window as the user would and runs what the program runs at
// exit. Each program's harness adds its own App(), Frame(), Doc() and BeginNewRun().

#include "tests/support/GuiTest.h"
#include "ui/SubmitterApp.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

class wxDocParentFrame;
typedef struct _GtkWindow GtkWindow;

// Answers modal dialogs without a user while it exists (the latest one answers). The handler returns
// the dialog's result (the dialog is not shown), or wxID_NONE to let it run; a dialog that runs can be
// driven from the handler with CallAfter, inside its own modal loop. A dialog that no answerer expects
// fails the test and is cancelled, so that no test waits for a user.
class DialogAnswerer {
public:
    using Handler = std::function<int(wxDialog*)>;
    explicit DialogAnswerer(Handler handler);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    int Answer(wxDialog* dialog);
    std::vector<std::string> seen;  // titles of the dialogs met, in order

private:
    Handler m_handler;
};

// The message boxes of the message layer, recorded.
std::vector<std::string>& RecordedMessages();

// While it exists, the message layer has no recorder: a program started meanwhile installs its own
// message boxes, real dialogs that a DialogAnswerer meets (see LookAtMessageBox). The recorder is back
// afterwards.
class RealMessageBoxes {
public:
    RealMessageBoxes();
    ~RealMessageBoxes();
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

private:
    std::function<void(const std::string&, const std::string&)> m_recorder;
};

// For a DialogAnswerer's handler that meets a real message box: lets it run, calls `look` with its
// text and its GTK window once it is on screen, then closes it with OK. Returns the handler's answer.
// A box that never comes on screen fails the test and is cancelled.
int LookAtMessageBox(wxDialog* dialog, std::function<void(const std::string& text, GtkWindow* box)> look);

// The program's own message boxes show over the window the user is in. The check starts the program
// with its real message boxes; its details dialog (isDetails tells it), met at the first start and
// again from the main window's editCommand, is answered by warnThenConfirm, which makes the dialog
// show `warning` and then confirms it. Each warning must be on screen transient for its dialog, and a
// message given with no dialog open transient for the main window. The program is quit at the end.
void CheckMessagesShowOverTheWindowTheUserIsIn(const std::function<bool(wxDialog*)>& isDetails, int editCommand,
                                              const std::function<void(wxDialog*)>& warnThenConfirm,
                                              const std::string& warning);
// What the program opened outside itself (web addresses, "mailto:" addresses, file paths), recorded.
std::vector<std::string>& RecordedOpens();

// What every new run of the program starts with: with newConfigFolder a new configuration folder
// (settings, recent-file list); the stop event clear, nothing recorded. The program's harness resets
// its process data besides.
void BeginNewRunOfAnyProgram(bool newConfigFolder);
// The program as a new process starts it; false when its start-up ends the program.
bool StartProgram(const std::vector<std::string>& args = {});
// Closes the main window as the user does (answering a save question with `saveAnswer`), waits until
// it is gone and runs the program's exit. False when the window stayed open.
bool QuitProgram(int saveAnswer = wxID_NO);
// Closes the main window as its close box does, answering a save question with `saveAnswer`; the
// titles of the dialogs met go to `asked`. When the window goes, the program's exit runs as in
// QuitProgram; false when the window stayed open.
bool CloseMainWindow(int saveAnswer, std::vector<std::string>* asked = nullptr);

// The main window while it is open, else null.
wxDocParentFrame* MainWindow();
// Sends a command to the main window as a menu choice does.
void SendCommand(int id);
// The enabled state the main window gives the command.
bool IsCommandEnabled(int id);
void PressButton(wxDialog* dialog, int id);
// A folder of this run for test files.
std::string TestFolder();

// The test program's start: a folder of this run for the configuration, caches and test files, no
// proxy, then the test cases in the program's own application object, made by makeApp (see TestApp).
int RunProgramTests(int argc, char** argv, const char* name, const std::function<wxApp*()>& makeApp);

// What the test application does around the test cases.
void PrepareProgramTests();
int RunProgramTestCases(CSubmitterApp& app);

// The program's own application object; the test cases run from its event loop and start the program
// themselves, once per case or more.
template <class ProgramApp>
class TestApp : public ProgramApp {
public:
    bool OnInit() override
    {
        this->SetExitOnFrameDelete(false);
        PrepareProgramTests();
        return true;
    }
    int OnRun() override { return RunProgramTestCases(*this); }
    int OnExit() override { return wxApp::OnExit(); }
};
