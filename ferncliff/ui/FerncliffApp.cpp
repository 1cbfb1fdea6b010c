/*
 * Ties the shared submitter application to Ferncliff. The program description given to the base
 * constructor names its captions, settings key and file, and its document and view classes. The
 * overrides load and save the description data in g_padData, make the main frame, and pass the
 * recent-file list and About box to it. GetFerncliffApp and GetMainFrame return null when the app
 * or top window is of another type.
 */
#include "ferncliff/ui/FerncliffApp.h"

#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadSettings.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynDoc.h"
#include "ferncliff/ui/HalvynView.h"
#include "ui/AboutBox.h"

namespace {

const SubmitterProgram kFerncliff = {
    "Ferncliff",      "Halvyn", "Halvyn", kPadSettingsKey, "ferncliff.ini", &CHalvynDoc::kFileType,
    wxCLASSINFO(CHalvynDoc), wxCLASSINFO(CHalvynDocView),
};

}  // namespace

CFerncliffApp* GetFerncliffApp()
{
    return dynamic_cast<CFerncliffApp*>(wxTheApp);
}

CFerncliffApp::CFerncliffApp()
    : CSubmitterApp(kFerncliff)
{
}

CMainFrame* CFerncliffApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

int CFerncliffApp::LoadProgramSettings()
{
    InitStateTexts(g_padData);
    return LoadPadSettings(g_padData, true);
}

int CFerncliffApp::SaveProgramSettings()
{
    return SavePadSettings(g_padData);
}

wxFrame* CFerncliffApp::CreateMainFrame(wxDocManager* manager)
{
    return new CMainFrame(manager);
}

void CFerncliffApp::ShowRecentFiles(const wxFileHistory& history)
{
    // Before a CMainFrame is the top window, the recent files update no menu.
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateRecentFileMenu(history);
}

void CFerncliffApp::ShowAbout()
{
    CAboutBox dlg(GetTopWindow(), {"About Halvyn", "Ferncliff", "Submits your software's description to download sites."});
    dlg.ShowModal();
}
