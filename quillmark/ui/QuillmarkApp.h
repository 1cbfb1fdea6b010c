#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>

class CMainFrame;
class CQuillmarkDoc;
class wxFileConfig;

// The document manager of the one project document: New and Open replace the project inside the
// same document instead of making a new one, so that a cancelled New leaves the open project whole.
class CQuillmarkDocManager : public wxDocManager {
public:
    CQuillmarkDocManager();
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    wxFileHistory* OnCreateFileHistory() override;
    CQuillmarkDoc* GetProjectDoc() const;

protected:
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override;
};

// Quillmark's application object.
class CQuillmarkApp : public wxApp {
public:
    static constexpr int kRecentFileCount = 4;
    static const char* const kRecentFileName;

    CQuillmarkApp();

    bool OnInit() override;
    int OnExit() override;

    // The start-up: settings, the document template, the main window, then the remembered project, the
    // project named by the arguments or a new project. False when the program is to end.
    bool StartUp(const std::vector<std::string>& args);
    // What runs at exit: the recent-file list and the settings are saved.
    void ShutDown();

    CMainFrame* GetMainFrame() const;
    CQuillmarkDocManager* GetDocManager() const { return m_docManager; }
    // The file that holds the recent-file list, beside the settings.
    static std::string RecentFilePath();

private:
    void OnAppAbout(wxCommandEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void AbandonStartUp();

    CQuillmarkDocManager* m_docManager = nullptr;
    bool m_settingsLoaded = false;
};

// The application object as Quillmark's own class.
CQuillmarkApp* GetQuillmarkApp();
