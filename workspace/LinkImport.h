#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reading a text file of links: every line that holds the letters "HTTP" (in any case) gives one link
// address, the whole line with white space removed at both ends. Lines are read whole; text that is
// not valid UTF-8 is read as Windows-1252. What an address may open is decided where it is opened.

// A line is read up to this many bytes; the rest of a longer line is passed over.
constexpr size_t kImportLineCap = 8192;

// The addresses of the file's lines, in file order. False when the file cannot be opened for reading
// or is no regular file (a folder, a named pipe, a device); opening it never waits.
bool ReadLinkImportFile(const std::string& path, std::vector<std::string>& addresses);

// The address a line gives, or the empty text when the line gives none. lineWasCut: the line was
// longer than kImportLineCap and this is its start.
std::string LinkAddressFromLine(std::string_view line, bool lineWasCut = false);
