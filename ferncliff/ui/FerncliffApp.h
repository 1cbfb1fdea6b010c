#pragma once

#include "ui/SubmitterApp.h"

class CMainFrame;

// Ferncliff's application object: the shared start-up with the state texts and Ferncliff's settings,
// main window and About box.
class CFerncliffApp : public CSubmitterApp {
public:
    CFerncliffApp();

    CMainFrame* GetMainFrame() const;

protected:
    int LoadProgramSettings() override;
    int SaveProgramSettings() override;
    wxFrame* CreateMainFrame(wxDocManager* manager) override;
    void ShowRecentFiles(const wxFileHistory& history) override;
    void ShowAbout() override;
};

CFerncliffApp* GetFerncliffApp();
