#pragma once

// Support for the tests that start Ferncliff's real application object (linked with
// FernAppHarnessMain.cpp): a test starts the program with StartProgram(), drives it by command events
// and quits it with QuitProgram(), which closes the main window as the user would and runs the exit.

#include "ferncliff/ui/FerncliffApp.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

class CMainFrame;
class CHalvynDoc;
class CHalvynView;

#include "tests/support/GuiTest.h"

// Answers modal dialogs without a user while it exists (the latest one answers). The handler returns
// the dialog's result (the dialog is not shown), or wxID_NONE to let it run; a dialog that runs can be
// driven from the handler with CallAfter. A dialog no answerer expects fails the test and is cancelled.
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

std::vector<std::string>& RecordedMessages();
std::vector<std::string>& RecordedOpens();

// A new configuration folder and fresh process data, as at the start of a new run of the program.
void BeginNewRun(bool newConfigFolder);
bool StartProgram(const std::vector<std::string>& args = {});
bool QuitProgram(int saveAnswer = wxID_NO);

CFerncliffApp& App();
CMainFrame* Frame();
CHalvynDoc* Doc();
CHalvynView* SiteList();
void SendCommand(int id);
bool IsCommandEnabled(int id);
std::string TestFolder();

// The description the tests type into the description dialog.
struct Description {
    std::string padUrl = "http://127.0.0.1:9/tool.xml";
    std::string title = "Demo Tool";
    std::string email = "author@tool.example.test";
    std::string website = "http://www.tool.example.test/";
};
// Fills the description dialog's controls and presses OK (from inside its modal loop).
void FillDescriptionAndPressOk(wxDialog* dialog, const Description& description = Description());
// An answerer for a New: the description dialog is filled and confirmed, a save question answered No.
int AnswerNewProject(wxDialog* dialog, const Description& description = Description());
void PressButton(wxDialog* dialog, int id);
