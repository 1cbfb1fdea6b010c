#include "ferncliff/ui/FerncliffApp.h"

#include "VersionStamp.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadSettings.h"
#include "ferncliff/ui/FernMainFrame.h"
#include "ferncliff/ui/HalvynDoc.h"
#include "ferncliff/ui/HalvynView.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

const SubmitterProgram kFerncliff = {
    "Ferncliff",      "Halvyn", "Halvyn", kPadSettingsKey, "ferncliff.ini", &CHalvynDoc::kFileType,
    wxCLASSINFO(CHalvynDoc), wxCLASSINFO(CHalvynDocView),
};

// "About Halvyn": the program's name and version.
class CFernAboutDlg : public wxDialog {
public:
    explicit CFernAboutDlg(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "About Halvyn")
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* name = new wxStaticText(this, wxID_ANY, "Ferncliff");
        name->SetFont(name->GetFont().Bold().Scaled(1.4f));
        top->Add(name, 0, wxLEFT | wxRIGHT | wxTOP, 16);
        top->Add(new wxStaticText(this, wxID_ANY, wxString("Version ") + SUITE_VERSION_TEXT), 0, wxLEFT | wxRIGHT | wxTOP, 16);
        top->Add(new wxStaticText(this, wxID_ANY, "Submits your software's description to download sites."), 0,
                 wxALL, 16);
        auto* ok = new wxButton(this, wxID_OK, "OK");
        ok->SetDefault();
        top->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 16);
        SetSizerAndFit(top);
        CentreOnParent();
    }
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

void CFerncliffApp::SaveProgramSettings()
{
    SavePadSettings(g_padData);
}

wxFrame* CFerncliffApp::CreateMainFrame(wxDocManager* manager)
{
    return new CMainFrame(manager);
}

void CFerncliffApp::ShowRecentFiles(const wxFileHistory& history)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateRecentFileMenu(history);
}

void CFerncliffApp::ShowAbout()
{
    CFernAboutDlg dlg(GetTopWindow());
    dlg.ShowModal();
}
