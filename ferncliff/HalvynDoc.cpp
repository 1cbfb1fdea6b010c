#include "HalvynDoc.h"

#include "DlgPad.h"
#include "FernMainFrame.h"
#include "HalvynView.h"
#include "PadData.h"
#include "PadProjectFile.h"
#include "core/MessageBox.h"
#include "core/ProjectOpen.h"
#include "core/TextUtil.h"
#include "platform/FileFilter.h"
#include "workspace/SaveTarget.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <array>

wxIMPLEMENT_DYNAMIC_CLASS(CHalvynDoc, wxDocument);

namespace {

const char kFileFilter[] = "Halvyn File (*.PAD)|*.PAD;*.pad|All files (*)|*";

// The description texts of a project, kept aside while the description dialog of New runs.
class CDescriptionDraft {
public:
    explicit CDescriptionDraft(CPadData& data)
        : m_data(data)
    {
        for (const PadTextField& field : PadTextFields(data))
            m_texts.emplace_back(field.text, field.text + strnlen(field.text, field.width));
    }
    void Restore()
    {
        size_t i = 0;
        for (const PadTextField& field : PadTextFields(m_data))
            CopyField(field.text, field.width, m_texts[i++]);
    }

private:
    CPadData& m_data;
    std::vector<std::string> m_texts;
};

wxString AskWithSaveAsDialog(wxWindow* parent, const wxString& folder, const wxString& name)
{
    wxFileDialog dialog(parent, "Save As", folder, name, wxString::FromUTF8(CaseFreeFileFilter(kFileFilter)),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

CHalvynDoc::SavePathChooser& SavePathChooserInUse()
{
    static CHalvynDoc::SavePathChooser chooser = AskWithSaveAsDialog;
    return chooser;
}

}  // namespace

CMainFrame* CHalvynDoc::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

CHalvynView* CHalvynDoc::GetSiteList() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetSiteList() : nullptr;
}

void CHalvynDoc::SetProjectTitle(const std::string& title)
{
    SetTitle(wxString::FromUTF8(title));
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateTitle();
}

void CHalvynDoc::OnChangeFilename(bool notifyViews)
{
    wxDocument::OnChangeFilename(notifyViews);
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateTitle();
}

bool CHalvynDoc::OnSaveModified()
{
    if (!IsModified())
        return true;
    CMainFrame* frame = GetMainFrame();
    const int answer = wxMessageBox(wxString::Format("Do you want to save changes to %s?", GetUserReadableName()),
                                    "Ferncliff", wxYES_NO | wxCANCEL | wxICON_QUESTION,
                                    frame && frame->IsShown() ? frame : nullptr);
    if (answer == wxYES)
        return Save();
    return answer == wxNO;
}

void CHalvynDoc::ReleaseRecordHolders()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->BringBackgroundWorkToRest();
    if (CHalvynView* list = GetSiteList())
        list->ResetList();
}

bool CHalvynDoc::OnNewDocument()
{
    // The dialog starts from an empty description, as a new project does, but the open project's texts
    // are kept aside: Cancel puts them back, and its site records were never touched.
    CDescriptionDraft draft(g_padData);
    for (const PadTextField& field : PadTextFields(g_padData))
        field.text[0] = '\0';
    CDLGPAD dlg(nullptr);
    if (dlg.ShowModal() != wxID_OK) {
        draft.Restore();
        return false;
    }

    // OK stored the dialog's fields into g_padData; the new project's records take the old ones' place.
    ReleaseRecordHolders();
    CDescriptionDraft confirmed(g_padData);
    ClearProjectData(g_padData);
    InitDocumentData(g_padData);
    confirmed.Restore();
    BuildPadKeywordLists(g_padData);

    SetFilename(wxEmptyString, false);
    SetDocumentSaved(false);
    if (CHalvynView* list = GetSiteList()) {
        list->ResetList();
        list->OnInitialUpdate();
    }
    SetProjectTitle(g_padData.m_title);
    Modify(true);
    return true;
}

bool CHalvynDoc::OnOpenDocument(const wxString& path)
{
    const std::string file = path.utf8_string();
    if (!wxFileName::IsFileReadable(path)) {
        ShowOpenFailed(file);
        return false;
    }
    // Read, deciphered and built beside the open project first; the list and the background work let
    // go of the open project's records only when the new one is ready to take its place.
    const int result = LoadPadProjectFile(g_padData, file, [this] { ReleaseRecordHolders(); });
    if (result == PROJECT_UNREADABLE) {
        ShowOpenFailed(file);
        return false;
    }
    if (result != PROJECT_OPENED)
        return false;  // "Data error!" was shown; the open project, its file and its title stay
    SetFilename(path, false);
    SetDocumentSaved(true);
    Modify(false);
    if (CHalvynView* list = GetSiteList()) {
        list->ResetList();
        list->OnInitialUpdate();
    }
    SetProjectTitle(g_padData.m_title);
    CopyField(g_padData.m_szUserFile, file);
    BuildPadKeywordLists(g_padData);
    return true;
}

bool CHalvynDoc::OnSaveDocument(const wxString& path)
{
    const std::string file = path.utf8_string();
    if (SavePadProjectFile(g_padData, file) != 0) {
        ShowMessage("Failed to save document.");
        return false;
    }
    // Remembered only now: a save that failed must not make the next start open that path.
    CopyField(g_padData.m_szUserFile, file);
    Modify(false);
    SetFilename(path, false);
    SetDocumentSaved(true);
    return true;
}

void CHalvynDoc::SetSavePathChooser(SavePathChooser chooser)
{
    SavePathChooserInUse() = chooser ? std::move(chooser) : SavePathChooser(AskWithSaveAsDialog);
}

wxString CHalvynDoc::WithProjectExtension(const wxString& chosen)
{
    if (chosen.Lower().EndsWith(".pad"))
        return chosen;
    return chosen + ".PAD";
}

bool CHalvynDoc::SaveAs()
{
    wxString folder = wxPathOnly(GetFilename());
    if (folder.empty() && GetDocumentManager())
        folder = GetDocumentManager()->GetLastDirectory();
    wxString name = wxFileNameFromPath(GetFilename());
    if (name.empty()) {
        // The title is the program's name: no folder separator or control character may come of it.
        for (wxUniChar c : GetTitle())
            name += (c == '/' || c < 0x20 || c == 0x7f) ? wxUniChar('_') : c;
        if (!name.empty())
            name = WithProjectExtension(name);
    }
    const wxString chosen = SavePathChooserInUse()(GetMainFrame(), folder, name);
    if (chosen.empty())
        return false;
    return SaveAsPath(chosen);
}

bool CHalvynDoc::SaveAsPath(const wxString& chosen)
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
