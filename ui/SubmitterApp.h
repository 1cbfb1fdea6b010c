#pragma once

#include "ui/ProjectDocManager.h"

#include <string>
#include <vector>

#include <wx/app.h>

class wxClassInfo;
class wxDocManager;
class wxFileHistory;
class wxFrame;
struct ProjectFileType;

// What a program gives the shared start-up: its names, where its settings are kept, its project file
// type and the classes of its document and view.
struct SubmitterProgram {
    const char* appName;  // also the caption of its message boxes
    const char* displayName;
    const char* vendorName;
    const char* settingsKey;  // the recent-file list is kept in the key's folder
    const char* recentFileName;
    const ProjectFileType* fileType;
    wxClassInfo* docClass;  // a CProjectDocument
    wxClassInfo* viewClass;
};

// The application object of either submitting program: the start-up, the recent-file list, the one
// project document and what runs at exit. The program supplies its settings, main window and About box.
class CSubmitterApp : public wxApp {
public:
    explicit CSubmitterApp(const SubmitterProgram& program);

    bool OnInit() override;
    int OnExit() override;

    // The start-up: settings, the document template, the main window, then the remembered project, or
    // the project named by the arguments, or a new project whose dialog is the first window shown.
    // False when the program is to end.
    bool StartUp(const std::vector<std::string>& args);
    // What runs at exit: the stop event is set, then the recent-file list and the settings are saved.
    void ShutDown();

    CProjectDocManager* GetDocManager() const { return m_docManager; }
    // The file that holds the recent-file list, beside the settings.
    std::string RecentFilePath() const;

protected:
    // Makes the program's fixed texts, then loads its settings; 0, or the program does not start.
    virtual int LoadProgramSettings() = 0;
    // 0, or -1 when the settings could not be stored and the settings' message has said so.
    virtual int SaveProgramSettings() = 0;
    virtual wxFrame* CreateMainFrame(wxDocManager* manager) = 0;
    // The recent-file list changed: the main window's menu shows it.
    virtual void ShowRecentFiles(const wxFileHistory& history) = 0;
    virtual void ShowAbout() = 0;

private:
    void AbandonStartUp(wxFrame* frame);
    // Writes the recent-file list into its file (the file's other groups kept) as every save is
    // written; false, with nothing written, when it cannot be.
    bool SaveRecentFiles() const;

    const SubmitterProgram m_program;
    CProjectDocManager* m_docManager = nullptr;
    bool m_settingsLoaded = false;
};
