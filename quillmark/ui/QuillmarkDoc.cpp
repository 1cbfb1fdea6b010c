/*
 * Ties the project document to g_appData. It provides the file type and the remembered-file field,
 * reads and writes through the project-file functions, and shows a project by rebuilding the item
 * view's tabs. A new project is first described in the website-details dialog.
 */
#include "quillmark/ui/QuillmarkDoc.h"

#include "core/UrlParts.h"
#include "quillmark/core/AppData.h"
#include "quillmark/core/ProjectFile.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/ui/ItemView.h"
#include "quillmark/ui/MainFrame.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQuillmarkDoc, CProjectDocument);

const ProjectFileType CQuillmarkDoc::kFileType = {
    "Kestry File", "*.qmk", "qmk", "Kestry File (*.qmk)|*.qmk|All files (*)|*", "Kestry.Document", "Quillmark.Document",
};

CQuillmarkDoc::CQuillmarkDoc()
    : CProjectDocument(kFileType)
{
}

std::span<char> CQuillmarkDoc::RememberedFileField()
{
    return g_appData.m_szUserFile;
}

CItemView* CQuillmarkDoc::GetItemView() const
{
    // The first attached view that is a CItemView, or null if there is none.
    for (wxView* view : GetViewsVector())
        if (auto* itemView = dynamic_cast<CItemView*>(view))
            return itemView;
    return nullptr;
}

CMainFrame* CQuillmarkDoc::GetMainFrame() const
{
    CItemView* view = GetItemView();
    return view ? view->GetMainFrame() : nullptr;
}

void CQuillmarkDoc::ReleaseRecordHolders()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->BringBackgroundWorkToRest();
    if (CItemView* view = GetItemView())
        view->DestroyTabs();
}

bool CQuillmarkDoc::MakeNewProject()
{
    CDomainDlg dlg(true, nullptr);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    // Background work and tabs that hold records are released before FreeDocumentData frees those
    // records. The dialog's details go into the newly initialised data, so cancelling the dialog
    // leaves the old project untouched.
    ReleaseRecordHolders();
    FreeDocumentData();
    InitDocumentData();
    dlg.StoreDetails();
    return true;
}

int CQuillmarkDoc::ReadProjectFile(const std::string& path, const std::function<void()>& releaseHolders)
{
    return LoadProjectFile(path, releaseHolders);
}

int CQuillmarkDoc::WriteProjectFile(const std::string& path)
{
    return SaveProjectFile(path);
}

void CQuillmarkDoc::ShowProject()
{
    if (CItemView* view = GetItemView())
        view->RecreateTabs();
    SetProjectTitle(HostOfUrl(g_appData.m_szurl));
    BuildKeywordLists();
}
