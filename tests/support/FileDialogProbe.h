#pragma once

// What the file chooser of a wxFileDialog offers, read from the toolkit's own filters: their names as
// the user sees them, and whether a filter lists a file of a given name.

#include <string>
#include <vector>

class wxFileDialog;

std::vector<std::string> FilterNames(wxFileDialog& dialog);
bool FilterShows(wxFileDialog& dialog, int filterIndex, const std::string& fileName);
// For each filter of the dialog, in order, whether it lists each of the names.
std::vector<std::vector<bool>> FiltersShowing(wxFileDialog& dialog, const std::vector<std::string>& fileNames);
