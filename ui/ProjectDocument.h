#pragma once

#include <functional>
#include <span>
#include <string>

#include <wx/docview.h>

// A program's project file type: the texts of its document template and the filter of its Open and
// Save As dialogs.
struct ProjectFileType {
    const char* description;   // the template's file-type text
    const char* pattern;       // the template's filter
    const char* extension;     // without the dot; added to a name chosen without it (in any case)
    const char* dialogFilter;  // "description|patterns|All files (*)|*"
    const char* docTypeName;
    const char* viewTypeName;
};

// The one project document of a program. The document object lives as long as the main window and
// every New and Open replaces the project in it; the program supplies how its project is made, read,
// written and shown.
class CProjectDocument : public wxDocument {
    wxDECLARE_ABSTRACT_CLASS(CProjectDocument);

public:
    explicit CProjectDocument(const ProjectFileType& fileType);

    // The program's dialog for a new project; nothing of the open project changes unless it is
    // confirmed.
    bool OnNewDocument() override;
    // False, with the open project whole (records, rows, path, title, modified flag) and its path
    // still the remembered one, when the file cannot be read, or cannot be deciphered and parsed
    // ("Data error!").
    bool OnOpenDocument(const wxString& path) override;
    // The path becomes the project's file, and the one the next start opens, only once the project is
    // written there.
    bool OnSaveDocument(const wxString& path) override;
    // The Save As dialog offers the file's name, or for a project never saved its title; a name given
    // without the project extension gets it.
    bool SaveAs() override;
    // Saves under the path the user chose (the extension added as above), then makes it the project's
    // file and the first of the recent files. False when nothing was saved.
    bool SaveAsPath(const wxString& chosen);
    // The path a chosen name is saved under: with the extension unless it already ends so, in any case.
    wxString WithProjectExtension(const wxString& chosen) const;

    // Asks where to save: the folder and file name offered, the chosen path back (empty: cancelled).
    // The Save As dialog by default; tests put their own answer in its place (empty: the dialog again).
    using SavePathChooser = std::function<wxString(wxWindow* parent, const wxString& folder, const wxString& name)>;
    static void SetSavePathChooser(SavePathChooser chooser);

    // Asks whether to save a modified project: Yes saves, No goes on with the project still marked
    // modified (a New or Open that is then cancelled leaves it as it was), Cancel stops.
    bool OnSaveModified() override;
    // The question alone: wxYES, wxNO or wxCANCEL; wxNO, without a question, for a project with no
    // change. The exit asks it before anything stops, and saves only once the work has come to rest.
    int AskSaveModified();
    // The views are told of every change of the file's name, and they show the title in the main window.
    void OnChangeFilename(bool notifyViews) override;
    // The document title; the main window shows it.
    void SetProjectTitle(const std::string& title);

    const ProjectFileType& FileType() const { return m_fileType; }
    // The program's NUL-terminated field naming the project the next start opens (kept in its settings).
    virtual std::span<char> RememberedFileField() = 0;

protected:
    // Runs the new project's dialog; on OK lets the record holders go (ReleaseRecordHolders) and puts
    // the new project's data in place. False, with nothing changed, when the dialog is cancelled.
    virtual bool MakeNewProject() = 0;
    // Reads the project file beside the open project and swaps it in, calling releaseHolders just
    // before (OpenProjectFileAndSwap): PROJECT_OPENED, PROJECT_UNREADABLE or PROJECT_DATA_ERROR.
    virtual int ReadProjectFile(const std::string& path, const std::function<void()>& releaseHolders) = 0;
    // 0 once the project is written to the path.
    virtual int WriteProjectFile(const std::string& path) = 0;
    // Everything that can reach the project's records lets go of them before they are released.
    virtual void ReleaseRecordHolders() = 0;
    // The project that has just taken the old one's place is shown under its title, its keyword lists
    // built.
    virtual void ShowProject() = 0;

private:
    // The main window, the frame of the views: the parent of the document's questions.
    wxWindow* GetProjectWindow() const;
    void RememberFile(const std::string& path);

    const ProjectFileType& m_fileType;
};
