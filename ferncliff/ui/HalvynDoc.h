#pragma once

#include "ui/ProjectDocument.h"

class CHalvynView;
class CMainFrame;

// Ferncliff's project document. Its data are g_padData; a new project is described in the software
// description dialog. ("Halvyn": Ferncliff's name in its captions.)
class CHalvynDoc : public CProjectDocument {
    wxDECLARE_DYNAMIC_CLASS(CHalvynDoc);

public:
    // "Halvyn File (*.PAD)": "*.PAD" and "*.pad" both match; a name without the extension gets ".PAD".
    static const ProjectFileType kFileType;

    CHalvynDoc();

    std::span<char> RememberedFileField() override;

    CMainFrame* GetMainFrame() const;
    CHalvynView* GetSiteList() const;

protected:
    // The description dialog works on a draft: Cancel leaves the open project as it was (records,
    // rows, texts, path, title), OK replaces it.
    bool MakeNewProject() override;
    int ReadProjectFile(const std::string& path, const std::function<void()>& releaseHolders) override;
    int WriteProjectFile(const std::string& path) override;
    void ReleaseRecordHolders() override;
    // The site list is filled again for the project, whose title is the program's name from the
    // description.
    void ShowProject() override;
};
