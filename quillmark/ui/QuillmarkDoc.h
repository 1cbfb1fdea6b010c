#pragma once

#include "ui/ProjectDocument.h"

class CItemView;
class CMainFrame;

// Quillmark's project document. Its data are g_appData; a new project is described in the
// website-details dialog.
class CQuillmarkDoc : public CProjectDocument {
    wxDECLARE_DYNAMIC_CLASS(CQuillmarkDoc);

public:
    // "Kestry File (*.qmk)".
    static const ProjectFileType kFileType;

    CQuillmarkDoc();

    std::span<char> RememberedFileField() override;

    CItemView* GetItemView() const;
    CMainFrame* GetMainFrame() const;

protected:
    bool MakeNewProject() override;
    int ReadProjectFile(const std::string& path, const std::function<void()>& releaseHolders) override;
    int WriteProjectFile(const std::string& path) override;
    void ReleaseRecordHolders() override;
    // The lists are made again for the project, whose title is the website's host name.
    void ShowProject() override;
};
