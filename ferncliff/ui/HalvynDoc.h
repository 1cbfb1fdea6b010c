#pragma once

#include <functional>
#include <string>

#include <wx/docview.h>

class CHalvynView;
class CMainFrame;

// Ferncliff's project document. Its data are g_padData; the document object lives as long as the main
// window and every New and Open replaces the project in it. ("Halvyn": Ferncliff's name in its captions.)
class CHalvynDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CHalvynDoc);

public:
    CHalvynDoc() = default;

    // The description dialog for a new project works on a draft: Cancel leaves the open project as it
    // was (records, rows, texts, path, title), OK replaces it.
    bool OnNewDocument() override;
    // False, with the open project whole and its path not remembered, when the file cannot be read,
    // or cannot be deciphered and parsed ("Data error!").
    bool OnOpenDocument(const wxString& path) override;
    // The path is remembered only once the project is saved under it.
    bool OnSaveDocument(const wxString& path) override;
    bool SaveAs() override;
    bool SaveAsPath(const wxString& chosen);
    // The path a chosen name is saved under: with ".PAD" unless it already ends in ".pad" of any case.
    static wxString WithProjectExtension(const wxString& chosen);

    // Asks where to save: the folder and file name offered, the chosen path back (empty: cancelled).
    using SavePathChooser = std::function<wxString(wxWindow* parent, const wxString& folder, const wxString& name)>;
    static void SetSavePathChooser(SavePathChooser chooser);
    bool OnSaveModified() override;
    void OnChangeFilename(bool notifyViews) override;

    CMainFrame* GetMainFrame() const;
    CHalvynView* GetSiteList() const;
    // The document title is the program's name from the description; the main window shows it.
    void SetProjectTitle(const std::string& title);

private:
    void ReleaseRecordHolders();
};
