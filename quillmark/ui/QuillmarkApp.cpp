/*
 * Sets up the shared submitter application for Quillmark. A constant description gives its names,
 * settings key, settings file, document type, and document and view classes. The overrides supply
 * settings loading and saving, the main frame, the recent-file menu and the About box.
 */
#include "quillmark/ui/QuillmarkApp.h"

#include "quillmark/core/CalcHelpTexts.h"
#include "quillmark/core/QuillmarkQueries.h"
#include "quillmark/core/Settings.h"
#include "quillmark/ui/AboutDlg.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/MainFrame.h"
#include "quillmark/ui/QuillmarkDoc.h"

namespace {

const SubmitterProgram kQuillmark = {
    "Quillmark",      "Quillmark", "Corvessa", kQuillmarkSettingsKey, "quillmark.ini", &CQuillmarkDoc::kFileType,
    wxCLASSINFO(CQuillmarkDoc), wxCLASSINFO(CItemView),
};

}  // namespace

CQuillmarkApp* GetQuillmarkApp()
{
    return dynamic_cast<CQuillmarkApp*>(wxTheApp);
}

CQuillmarkApp::CQuillmarkApp()
    : CSubmitterApp(kQuillmark)
{
}

CMainFrame* CQuillmarkApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

int CQuillmarkApp::LoadProgramSettings()
{
    // The calculation help texts are set up before the settings are read.
    InitCalcHelpTexts();
    return LoadSettings(true);
}

int CQuillmarkApp::SaveProgramSettings()
{
    return SaveSettings();
}

wxFrame* CQuillmarkApp::CreateMainFrame(wxDocManager* manager)
{
    return new CMainFrame(manager);
}

void CQuillmarkApp::ShowRecentFiles(const wxFileHistory& history)
{
    // Nothing is updated when the top window is not a CMainFrame, for instance while there is no
    // top window.
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateRecentFileMenu(history);
}

void CQuillmarkApp::ShowAbout()
{
    CAboutDlg dlg(GetTopWindow());
    dlg.ShowModal();
}
