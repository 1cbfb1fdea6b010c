#include "ui/MessageDialog.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

wxWindow* MessageOwner()
{
    // A modal dialog opens from the window before it, so it is made after it: the last modal dialog
    // on screen is the one on top. One that has just ended (its message comes on its way out) is no
    // longer modal, and the message goes to the dialog below it.
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog && dialog->IsModal() && dialog->IsShown() && !dialog->IsBeingDeleted())
            return dialog;
    }
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return main && main->IsShown() && !main->IsBeingDeleted() ? main : nullptr;
}

void ShowMessageDialog(const std::string& caption, const std::string& text)
{
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK, MessageOwner());
}
