#include "QuillmarkDoc.h"

#include "DomainDlg.h"
#include "ItemView.h"
#include "MainFrame.h"
#include "SaveTarget.h"
#include "core/quillmark/AppData.h"
#include "core/KeywordLists.h"
#include "core/MessageBox.h"
#include "core/quillmark/ProjectFile.h"
#include "core/ProjectOpen.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "platform/FileFilter.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

wxIMPLEMENT_DYNAMIC_CLASS(CQuillmarkDoc, wxDocument);

CItemView* CQuillmarkDoc::GetItemView() const
{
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

void CQuillmarkDoc::SetProjectTitle(const std::string& title)
{
    SetTitle(wxString::FromUTF8(title));
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateTitle();
}

void CQuillmarkDoc::OnChangeFilename(bool notifyViews)
{
    wxDocument::OnChangeFilename(notifyViews);
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateTitle();
}

bool CQuillmarkDoc::OnSaveModified()
{
    if (!IsModified())
        return true;
    const int answer = wxMessageBox(wxString::Format("Do you want to save changes to %s?", GetUserReadableName()),
                                    "Quillmark", wxYES_NO | wxCANCEL | wxICON_QUESTION,
                                    GetMainFrame() && GetMainFrame()->IsShown() ? GetMainFrame() : nullptr);
    if (answer == wxYES)
        return Save();
    return answer == wxNO;
}

void CQuillmarkDoc::ReleaseRecordHolders()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->BringBackgroundWorkToRest();
    if (CItemView* view = GetItemView())
        view->DestroyTabs();
}

bool CQuillmarkDoc::OnNewDocument()
{
    // The dialog runs before anything is reset, so that Cancel leaves the open project as it was.
    CDomainDlg dlg(true, nullptr);
    if (dlg.ShowModal() != wxID_OK)
        return false;

    ReleaseRecordHolders();
    FreeDocumentData();
    InitDocumentData();
    dlg.StoreDetails();

    SetFilename(wxEmptyString, false);
    SetDocumentSaved(false);
    if (CItemView* view = GetItemView())
        view->RecreateTabs();
    SetProjectTitle(HostOfUrl(g_appData.m_szurl));
    Modify(true);
    return true;
}

bool CQuillmarkDoc::OnOpenDocument(const wxString& path)
{
    const std::string file = path.utf8_string();
    if (!wxFileName::IsFileReadable(path)) {
        ShowOpenFailed(file);
        return false;
    }
    // The file is read, deciphered and built beside the open project first; the views and jobs let go
    // of the open project's records only when the new one is ready to take its place.
    const int result = LoadProjectFile(file, [this] { ReleaseRecordHolders(); });
    if (result == PROJECT_UNREADABLE) {
        // The file went away between the check and the read.
        ShowOpenFailed(file);
        return false;
    }
    if (result != PROJECT_OPENED)
        return false;  // "Data error!" was shown; the open project, its file and its title stay
    SetFilename(path, false);
    SetDocumentSaved(true);
    Modify(false);
    if (CItemView* view = GetItemView())
        view->RecreateTabs();
    SetProjectTitle(HostOfUrl(g_appData.m_szurl));
    BuildKeywordLists();
    CopyField(g_appData.m_szUserFile, file);
    return true;
}

bool CQuillmarkDoc::OnSaveDocument(const wxString& path)
{
    const std::string file = path.utf8_string();
    CopyField(g_appData.m_szUserFile, file);
    if (SaveProjectFile(file) != 0) {
        ShowMessage("Failed to save document.");
        return false;
    }
    Modify(false);
    SetFilename(path, false);
    SetDocumentSaved(true);
    return true;
}

namespace {

wxString AskWithSaveAsDialog(wxWindow* parent, const wxString& folder, const wxString& name)
{
    wxFileDialog dialog(parent, "Save As", folder, name,
                        wxString::FromUTF8(CaseFreeFileFilter("Kestry File (*.qmk)|*.qmk|All files (*)|*")),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

CQuillmarkDoc::SavePathChooser& SavePathChooserInUse()
{
    static CQuillmarkDoc::SavePathChooser chooser = AskWithSaveAsDialog;
    return chooser;
}

}  // namespace

void CQuillmarkDoc::SetSavePathChooser(SavePathChooser chooser)
{
    SavePathChooserInUse() = chooser ? std::move(chooser) : SavePathChooser(AskWithSaveAsDialog);
}

wxString CQuillmarkDoc::WithProjectExtension(const wxString& chosen)
{
    static const wxString kExtension = ".qmk";
    if (chosen.Lower().EndsWith(kExtension))
        return chosen;
    return chosen + kExtension;
}

bool CQuillmarkDoc::SaveAs()
{
    wxString folder = wxPathOnly(GetFilename());
    if (folder.empty() && GetDocumentManager())
        folder = GetDocumentManager()->GetLastDirectory();
    wxString name = wxFileNameFromPath(GetFilename());
    if (name.empty()) {
        // The title is the website's host name; a slash cannot be part of a file name.
        name = GetTitle();
        name.Replace("/", "_");
        if (!name.empty())
            name = WithProjectExtension(name);
    }
    const wxString chosen = SavePathChooserInUse()(GetMainFrame(), folder, name);
    if (chosen.empty())
        return false;
    return SaveAsPath(chosen);
}

bool CQuillmarkDoc::SaveAsPath(const wxString& chosen)
{
    const wxString path = WithProjectExtension(chosen);
    // The dialog asked about the name as typed; a file that only the added extension names is asked
    // about here.
    if (!ConfirmReplacingAddedName(GetMainFrame(), chosen, path))
        return false;
    if (!OnSaveDocument(path))
        return false;
    if (wxDocManager* manager = GetDocumentManager()) {
        manager->AddFileToHistory(path);
        manager->SetLastDirectory(wxPathOnly(path));
    }
    return true;
}
