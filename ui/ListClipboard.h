#pragma once

#include <string>
#include <vector>

// The clipboard that the lists copy to, in the four steps of a copy: open, empty, put the text,
// close. The system's clipboard (wxTheClipboard) stands behind it unless a test installs another.
class IListClipboard {
public:
    virtual ~IListClipboard() = default;
    virtual bool Open() = 0;
    virtual bool Empty() = 0;
    // Plain text; the lists' texts are UTF-8.
    virtual bool SetText(const std::string& text) = 0;
    virtual void Close() = 0;
};

// Installs the clipboard the lists use (null: the system's) and returns the one installed before.
IListClipboard* SetListClipboard(IListClipboard* clipboard);
IListClipboard& ListClipboard();

// Puts the text on the list clipboard. A failed step shows its message ("Cannot open the Clipboard",
// "Cannot empty the Clipboard", "Unable to set Clipboard data"); a clipboard once opened is always
// closed again. False when the text did not get there.
bool CopyTextToClipboard(const std::string& text);

// The lists' Copy of several rows: each text followed by CR LF, as one plain text.
bool CopyLinesToClipboard(const std::vector<std::string>& lines);
