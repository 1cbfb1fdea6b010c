#pragma once

#include <string>
#include <string_view>

// File dialog filters ("description|pattern;pattern|description|pattern...") whose patterns match in
// any letter case. The toolkit's file chooser compares patterns case-sensitively, so "*.TXT" would hide
// "links.txt": each pattern with letters is followed, in its filter, by one that takes every ASCII
// letter in either case ("*.[tT][xX][tT]"). The descriptions the user sees and the order of the
// patterns stay as they were, so the first pattern of each filter is still the one written.
std::string CaseFreeFileFilter(const std::string& filter);

// Whether a file name holds a wildcard ('*' or '?'): a file dialog takes such a name for a pattern of
// files, so it is never proposed, nor written as one file's name ("*.TXT").
bool IsWildcardFileName(std::string_view name);
