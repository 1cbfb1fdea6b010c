#pragma once

// Support for the tests that start Ferncliff's real application object (linked with
// FernAppHarnessMain.cpp and tests/support/AppHarness.cpp).

#include "ferncliff/ui/FerncliffApp.h"
#include "tests/support/AppHarness.h"

#include <string>

class CMainFrame;
class CHalvynDoc;
class CHalvynView;

// A new configuration folder and fresh process data, as at the start of a new run of the program.
void BeginNewRun(bool newConfigFolder);

CFerncliffApp& App();
CMainFrame* Frame();
CHalvynDoc* Doc();
CHalvynView* SiteList();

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
