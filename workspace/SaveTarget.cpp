/*
 * Turns the path chosen in a save dialog into the path to write: a missing extension is added, and
 * the user is asked before a file named only by that added extension is replaced. The dialog's own
 * overwrite prompt saw the name as typed.
 */
#include "SaveTarget.h"

#include "core/MessageBox.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

bool ConfirmReplacingAddedName(wxWindow* parent, const wxString& chosen, const wxString& path)
{
    // No question is asked when nothing was added or when the target does not exist.
    if (path == chosen || !wxFileName::Exists(path))
        return true;
    const int answer = wxMessageBox(wxString::Format("%s already exists.\nDo you want to replace it?", path),
                                    wxString::FromUTF8(GetMessageCaption()), wxYES_NO | wxICON_WARNING,
                                    parent && parent->IsShown() ? parent : nullptr);
    return answer == wxYES;
}

std::string SavePathFromDialog(const wxFileDialog& dialog, const wxString& extension)
{
    // GTK's chooser names no file until it has shown its folder; the folder and name the dialog was
    // given stand in then.
    wxString chosen = dialog.GetPath();
    if (chosen.empty() && !dialog.GetFilename().empty())
        chosen = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    if (chosen.empty())
        return {};
    wxFileName path(chosen);
    // With extension "HTML", "notes" becomes "notes.HTML", while "notes.htm" keeps its own
    // extension.
    if (!path.HasExt())
        path.SetExt(extension);
    // A refused replacement returns an empty string, the same result as a cancelled dialog.
    if (!ConfirmReplacingAddedName(dialog.GetParent(), chosen, path.GetFullPath()))
        return {};
    return path.GetFullPath().utf8_string();
}
