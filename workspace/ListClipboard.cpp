/*
 * Joins the lines into one text, each line ended by CR LF, and sets it on the clipboard converted
 * from UTF-8.
 */
#include "ListClipboard.h"

#include "core/MessageBox.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

bool CopyLinesToClipboard(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    // The locker keeps the clipboard open until the function returns.
    wxClipboardLocker locker;
    if (!locker) {
        ShowMessage("Cannot open the Clipboard");
        return false;
    }
    wxTheClipboard->Clear();
    if (!wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())))) {
        ShowMessage("Unable to set Clipboard data");
        return false;
    }
    return true;
}
