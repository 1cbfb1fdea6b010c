#pragma once

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>

class CMainFrame;
class CHalvynDoc;

// The document manager of the one project document: New and Open replace the project inside the same
// document, so that a cancelled New or a broken file leaves the open project whole.
class CFerncliffDocManager : public wxDocManager {
public:
    CFerncliffDocManager();
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    wxFileHistory* OnCreateFileHistory() override;
    CHalvynDoc* GetProjectDoc() const;

protected:
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override;
};

// Ferncliff's application object.
class CFerncliffApp : public wxApp {
public:
    static constexpr int kRecentFileCount = 4;
    static const char* const kRecentFileName;
    // The open and save filter: "*.PAD" and "*.pad" both match.
    static const char* const kFileFilter;

    CFerncliffApp();

    bool OnInit() override;
    int OnExit() override;

    // The start-up: the state texts and settings, the document template, the main window, then the
    // remembered project, or the project named by the arguments, or a new project whose description
    // dialog is the first window. False when the program is to end.
    bool StartUp(const std::vector<std::string>& args);
    // What runs at exit: the stop event is set, then the recent-file list and the settings are saved.
    void ShutDown();

    CMainFrame* GetMainFrame() const;
    CFerncliffDocManager* GetDocManager() const { return m_docManager; }
    static std::string RecentFilePath();

private:
    void OnAppAbout(wxCommandEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void AbandonStartUp();

    CFerncliffDocManager* m_docManager = nullptr;
    bool m_settingsLoaded = false;
};

CFerncliffApp* GetFerncliffApp();
