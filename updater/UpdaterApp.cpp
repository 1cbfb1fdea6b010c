#include "updater/UpdaterApp.h"

// The suite's version stamp: Tideturn carries it like the other programs.
#include "cmake/VersionStamp.h"

#include "updater/UiThreadCall.h"
#include "updater/UpdateDlg.h"
#include "core/MessageBox.h"
#include "ui/MessageDialog.h"

wxIMPLEMENT_APP(CUpdaterApp);

CUpdaterApp::~CUpdaterApp()
{
    SetMessageSink(nullptr);
}

bool CUpdaterApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;
    SetAppName("tideturn");
    SetAppDisplayName("Tideturn");
    SetMessageCaption("Tideturn");
    // Message boxes of the worker are shown on the UI thread, over the window the user is in (the
    // dialog), as the other programs show theirs.
    SetMessageSink([this](const std::string& caption, const std::string& text) {
        CallOnUiThread(this, [&caption, &text] {
            ShowMessageDialog(caption, text);
            return 0;
        });
    });
    return true;
}

int CUpdaterApp::OnRun()
{
    // The program is the dialog: when it has closed, the program ends.
    {
        CUpdateDlg dialog(nullptr);
        SetTopWindow(&dialog);
        dialog.ShowModal();
        SetTopWindow(nullptr);
    }
    return 0;
}
