#pragma once

// Support for the tests that start Quillmark's real application object (linked with
// AppHarnessMain.cpp). The application object is the program's own CQuillmarkApp; a test starts the
// program with StartProgram(), drives it by command events, and quits it with QuitProgram(), which
// closes the main window as the user would and runs what the program runs at exit.

#include "quillmark/ui/QuillmarkApp.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

class CMainFrame;
class CQuillmarkDoc;
class CQuillmarkView;

// PumpUntil and PumpPending as every window test has them; this program's main defines them.
#include "tests/support/GuiTest.h"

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
// What the program opened outside itself (web addresses, "mailto:" addresses, file paths), recorded.
std::vector<std::string>& RecordedOpens();

// A new configuration folder (settings, recent-file list) and fresh process data, as at the start of
// a new run of the program.
void BeginNewRun(bool newConfigFolder);
// The program as a new process starts it; false when its start-up ends the program.
bool StartProgram(const std::vector<std::string>& args = {});
// Closes the main window as the user does (answering a save question with `saveAnswer`), waits until
// it is gone and runs the program's exit. False when the window stayed open.
bool QuitProgram(int saveAnswer = wxID_NO);

CQuillmarkApp& App();
CMainFrame* Frame();
CQuillmarkDoc* Doc();
CQuillmarkView* SiteList();
// Sends a command to the main window as a menu choice does.
void SendCommand(int id);
// The enabled state the main window gives the command.
bool IsCommandEnabled(int id);
// A folder of this run for test files.
std::string TestFolder();

// The website details that the tests type into the details dialog.
struct WebsiteDetails {
    std::string url = "http://www.shop.example.test/";
    std::string title = "Example Shop";
    std::string email = "owner@shop.example.test";
    std::string firstname = "Ada";
    std::string lastname = "Lovell";
    std::string country = "Korea";
};
// Fills the details dialog's controls and presses OK (from inside its modal loop).
void FillDetailsAndPressOk(wxDialog* dialog, const WebsiteDetails& details = WebsiteDetails());
void PressButton(wxDialog* dialog, int id);
