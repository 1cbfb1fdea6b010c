#pragma once

#include <string>
#include <vector>

// The lists' Copy: each text followed by CR LF, as one plain text on the clipboard. Failures are told
// with "Cannot open the Clipboard" or "Unable to set Clipboard data". Returns true when the text is there.
bool CopyLinesToClipboard(const std::vector<std::string>& lines);
