/*
 * Sends the lists' copies through a replaceable clipboard: each copy opens it, empties it, puts
 * the text and closes it, and the system's clipboard stands in whenever none is installed.
 */
#include "ui/ListClipboard.h"

#include "core/MessageBox.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {

class CSystemClipboard : public IListClipboard {
public:
    bool Open() override { return wxTheClipboard->Open(); }
    bool Empty() override
    {
        // GTK gives up the selection without a way to fail.
        wxTheClipboard->Clear();
        return true;
    }
    bool SetText(const std::string& text) override
    {
        return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    }
    void Close() override { wxTheClipboard->Close(); }
};

IListClipboard* g_installed = nullptr;

}  // namespace

IListClipboard* SetListClipboard(IListClipboard* clipboard)
{
    IListClipboard* previous = g_installed;
    g_installed = clipboard;
    return previous;
}

IListClipboard& ListClipboard()
{
    // Used whenever nothing is installed, including after SetListClipboard(nullptr).
    static CSystemClipboard system;
    return g_installed ? *g_installed : system;
}

bool CopyTextToClipboard(const std::string& text)
{
    IListClipboard& clipboard = ListClipboard();
    if (!clipboard.Open()) {
        ShowMessage("Cannot open the Clipboard");
        return false;
    }
    bool copied = false;
    if (!clipboard.Empty())
        ShowMessage("Cannot empty the Clipboard");
    else if (!clipboard.SetText(text))
        ShowMessage("Unable to set Clipboard data");
    else
        copied = true;
    // Reached on every outcome after a successful Open, so the clipboard is never left open.
    clipboard.Close();
    return copied;
}

bool CopyLinesToClipboard(const std::vector<std::string>& lines)
{
    std::string text;
    // Lines "a" and "b" give "a\r\nb\r\n": the last line ends with CR LF too.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return CopyTextToClipboard(text);
}
