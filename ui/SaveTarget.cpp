/*
 * Keeps save dialogs from ending on a wildcard name, and asks before a save writes over a file
 * that only an added extension names. ShowFileDialog wraps every ShowModal. ChosenDialogPath reads
 * the confirmed path. SavePathFromDialog joins ChosenDialogPath with the extension rule and
 * ConfirmReplacingAddedName.
 */
#include "ui/SaveTarget.h"

#include "core/MessageBox.h"
#include "platform/FileFilter.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

bool ConfirmReplacingAddedName(wxWindow* parent, const wxString& chosen, const wxString& path)
{
    // When the path is the chosen name, the dialog has already asked; when no file exists, there
    // is nothing to replace. Example: "notes" chosen, "notes.txt" existing, gives the question.
    if (path == chosen || !wxFileName::Exists(path))
        return true;
    const int answer = wxMessageBox(wxString::Format("%s already exists.\nDo you want to replace it?", path),
                                    wxString::FromUTF8(GetMessageCaption()), wxYES_NO | wxICON_WARNING,
                                    parent && parent->IsShown() ? parent : nullptr);
    return answer == wxYES;
}

wxString ProposableFileName(const wxString& name)
{
    return IsWildcardFileName(name.utf8_string()) ? wxString() : name;
}

int ShowFileDialog(wxFileDialog& dialog)
{
    // A confirmed save dialog whose name has a wildcard is shown again, its name cleared on the
    // next pass. Open dialogs and cancels return at once.
    for (;;) {
        if (IsWildcardFileName(dialog.GetFilename().utf8_string()))
            dialog.SetFilename(wxString());
        const int result = dialog.ShowModal();
        if (result != wxID_OK || !dialog.HasFdFlag(wxFD_SAVE))
            return result;
        const wxString chosen = wxString::FromUTF8(ChosenDialogPath(dialog));
        if (!IsWildcardFileName(wxFileName(chosen).GetFullName().utf8_string()))
            return result;
    }
}

std::string ChosenDialogPath(const wxFileDialog& dialog)
{
    wxString path = dialog.GetPath();
    if (path.empty() && !dialog.GetFilename().empty())
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    return path.utf8_string();
}

std::string SavePathFromDialog(const wxFileDialog& dialog, const wxString& extension)
{
    const wxString chosen = wxString::FromUTF8(ChosenDialogPath(dialog));
    if (chosen.empty())
        return {};
    wxFileName path(chosen);
    // The extension is added only to a name without one: with "htm", "report" becomes "report.htm"
    // and "report.txt" stays as it is.
    if (!path.HasExt())
        path.SetExt(extension);
    if (!ConfirmReplacingAddedName(dialog.GetParent(), chosen, path.GetFullPath()))
        return {};
    return path.GetFullPath().utf8_string();
}
