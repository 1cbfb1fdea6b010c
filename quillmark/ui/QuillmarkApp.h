#pragma once

#include "ui/SubmitterApp.h"

class CMainFrame;

// Quillmark's application object: the shared start-up with Quillmark's settings, main window and
// About box.
class CQuillmarkApp : public CSubmitterApp {
public:
    CQuillmarkApp();

    CMainFrame* GetMainFrame() const;

protected:
    int LoadProgramSettings() override;
    int SaveProgramSettings() override;
    wxFrame* CreateMainFrame(wxDocManager* manager) override;
    void ShowRecentFiles(const wxFileHistory& history) override;
    void ShowAbout() override;
};

// The application object as Quillmark's own class.
CQuillmarkApp* GetQuillmarkApp();
