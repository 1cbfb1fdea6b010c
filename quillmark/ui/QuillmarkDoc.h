#pragma once

#include <functional>
#include <string>

#include <wx/docview.h>

class CItemView;
class CMainFrame;

// The project document. Its data are g_appData; the document object lives as long as the main window
// and every New and Open replaces the project in it.
class CQuillmarkDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CQuillmarkDoc);

public:
    CQuillmarkDoc() = default;

    // The website-details dialog for a new project; nothing of the open project changes unless it is
    // confirmed.
    bool OnNewDocument() override;
    // False, with the open project whole (records, rows, path, title, modified flag), when the file
    // cannot be read, or cannot be deciphered and parsed ("Data error!").
    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    // The Save As dialog offers the file's name, or for a project never saved its title; a name given
    // without the project extension gets ".qmk".
    bool SaveAs() override;
    // Saves under the path the user chose (the extension added as above), then makes it the project's
    // file and the first of the recent files. False when nothing was saved.
    bool SaveAsPath(const wxString& chosen);
    // The path a chosen name is saved under: with ".qmk" unless it already ends so.
    static wxString WithProjectExtension(const wxString& chosen);

    // Asks where to save: the folder and file name offered, the chosen path back (empty: cancelled).
    // The Save As dialog by default; tests put their own answer in its place.
    using SavePathChooser = std::function<wxString(wxWindow* parent, const wxString& folder, const wxString& name)>;
    static void SetSavePathChooser(SavePathChooser chooser);
    void OnChangeFilename(bool notifyViews) override;
    // Asks whether to save a modified project: Yes saves, No goes on with the project still marked
    // modified (a New or Open that is then cancelled leaves it as it was), Cancel stops.
    bool OnSaveModified() override;

    CItemView* GetItemView() const;
    CMainFrame* GetMainFrame() const;
    // The document title is the website's host name; the main window shows it before "Kestry".
    void SetProjectTitle(const std::string& title);

private:
    // Everything that can reach the project's records lets go of them before they are released.
    void ReleaseRecordHolders();
};
