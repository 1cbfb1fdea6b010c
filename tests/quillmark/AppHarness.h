#pragma once

// Support for the tests that start Quillmark's real application object (linked with
// AppHarnessMain.cpp and tests/support/AppHarness.cpp).

#include "quillmark/ui/QuillmarkApp.h"
#include "tests/support/AppHarness.h"

#include <string>

class CMainFrame;
class CQuillmarkDoc;
class CQuillmarkView;

// A new configuration folder (settings, recent-file list) and fresh process data, as at the start of
// a new run of the program.
void BeginNewRun(bool newConfigFolder);

CQuillmarkApp& App();
CMainFrame* Frame();
CQuillmarkDoc* Doc();
CQuillmarkView* SiteList();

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
// Starts the program, answering the first dialog of its new project with the default details.
bool StartWithDefaultDetails();
