#pragma once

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
    // False (nothing changed) when the file cannot be read. A file that cannot be deciphered shows
    // "Data error!" and opens as a project without sites and links.
    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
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
