#include "ui/ProjectDocument.h"

#include "core/MessageBox.h"
#include "core/ProjectOpen.h"
#include "core/TextUtil.h"
#include "platform/FileFilter.h"
#include "ui/SaveTarget.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

wxIMPLEMENT_ABSTRACT_CLASS(CProjectDocument, wxDocument);

namespace {

CProjectDocument::SavePathChooser& SavePathChooserInUse()
{
    static CProjectDocument::SavePathChooser chooser;
    return chooser;
}

}  // namespace

CProjectDocument::CProjectDocument(const ProjectFileType& fileType)
    : m_fileType(fileType)
{
}

wxWindow* CProjectDocument::GetProjectWindow() const
{
    wxView* view = GetFirstView();
    return view ? view->GetFrame() : nullptr;
}

void CProjectDocument::SetProjectTitle(const std::string& title)
{
    SetTitle(wxString::FromUTF8(title));
    OnChangeFilename(true);
}

void CProjectDocument::OnChangeFilename(bool)
{
    wxDocument::OnChangeFilename(true);
}

void CProjectDocument::RememberFile(const std::string& path)
{
    const std::span<char> field = RememberedFileField();
    CopyField(field.data(), field.size(), path);
}

int CProjectDocument::AskSaveModified()
{
    if (!IsModified())
        return wxNO;
    wxWindow* window = GetProjectWindow();
    return wxMessageBox(wxString::Format("Do you want to save changes to %s?", GetUserReadableName()),
                        wxString::FromUTF8(GetMessageCaption()), wxYES_NO | wxCANCEL | wxICON_QUESTION,
                        window && window->IsShown() ? window : nullptr);
}

bool CProjectDocument::OnSaveModified()
{
    const int answer = AskSaveModified();
    if (answer == wxYES)
        return Save();
    return answer == wxNO;
}

bool CProjectDocument::OnNewDocument()
{
    // The dialog runs before anything is reset, so that Cancel leaves the open project as it was.
    if (!MakeNewProject())
        return false;
    SetFilename(wxEmptyString, false);
    SetDocumentSaved(false);
    ShowProject();
    Modify(true);
    return true;
}

bool CProjectDocument::OnOpenDocument(const wxString& path)
{
    const std::string file = path.utf8_string();
    if (!wxFileName::IsFileReadable(path)) {
        ShowOpenFailed(file);
        return false;
    }
    // The file is read, deciphered and built beside the open project first; the views and jobs let go
    // of the open project's records only when the new one is ready to take its place.
    const int result = ReadProjectFile(file, [this] { ReleaseRecordHolders(); });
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
    ShowProject();
    RememberFile(file);
    return true;
}

bool CProjectDocument::OnSaveDocument(const wxString& path)
{
    const std::string file = path.utf8_string();
    if (WriteProjectFile(file) != 0) {
        ShowMessage("Failed to save document.");
        return false;
    }
    // Remembered only now: a save that failed must not make the next start open that path.
    RememberFile(file);
    Modify(false);
    SetFilename(path, false);
    SetDocumentSaved(true);
    return true;
}

void CProjectDocument::SetSavePathChooser(SavePathChooser chooser)
{
    SavePathChooserInUse() = std::move(chooser);
}

wxString CProjectDocument::WithProjectExtension(const wxString& chosen) const
{
    const wxString extension = wxString(".") + m_fileType.extension;
    if (chosen.Lower().EndsWith(extension.Lower()))
        return chosen;
    return chosen + extension;
}

bool CProjectDocument::SaveAs()
{
    wxString folder = wxPathOnly(GetFilename());
    if (folder.empty() && GetDocumentManager())
        folder = GetDocumentManager()->GetLastDirectory();
    wxString name = wxFileNameFromPath(GetFilename());
    if (name.empty()) {
        // The title (a program's or a website's name): no folder separator or control character may
        // come of it.
        for (wxUniChar c : GetTitle())
            name += (c == '/' || c < 0x20 || c == 0x7f) ? wxUniChar('_') : c;
        if (!name.empty())
            name = WithProjectExtension(name);
    }
    name = ProposableFileName(name);
    wxString chosen;
    if (const SavePathChooser& chooser = SavePathChooserInUse()) {
        chosen = chooser(GetProjectWindow(), folder, name);
    } else {
        wxFileDialog dialog(GetProjectWindow(), "Save As", folder, name,
                            wxString::FromUTF8(CaseFreeFileFilter(m_fileType.dialogFilter)),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (ShowFileDialog(dialog) == wxID_OK)
            chosen = dialog.GetPath();
    }
    if (chosen.empty())
        return false;
    return SaveAsPath(chosen);
}

bool CProjectDocument::SaveAsPath(const wxString& chosen)
{
    const wxString path = WithProjectExtension(chosen);
    // The dialog asked about the name as typed; a file that only the added extension names is asked
    // about here.
    if (!ConfirmReplacingAddedName(GetProjectWindow(), chosen, path))
        return false;
    if (!OnSaveDocument(path))
        return false;
    if (wxDocManager* manager = GetDocumentManager()) {
        manager->AddFileToHistory(path);
        manager->SetLastDirectory(wxPathOnly(path));
    }
    return true;
}
