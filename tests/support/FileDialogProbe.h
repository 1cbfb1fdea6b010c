#pragma once

// What the file chooser of a wxFileDialog offers, read from the toolkit's own filters: their names as
// the user sees them, and whether a filter lists a file of a given name.

#include <string>
#include <vector>

#include <wx/filedlg.h>

#include <gtest/gtest.h>

std::vector<std::string> FilterNames(wxFileDialog& dialog);
bool FilterShows(wxFileDialog& dialog, int filterIndex, const std::string& fileName);
// For each filter of the dialog, in order, whether it lists each of the names.
std::vector<std::vector<bool>> FiltersShowing(wxFileDialog& dialog, const std::vector<std::string>& fileNames);

// A command that shows a file dialog, with the filter names it must offer and, for each filter, which
// of the probe names it must list.
struct FileDialogCase {
    int command;
    std::vector<std::string> names;
    std::vector<std::vector<bool>> shown;
};

// Sends each case's command through the program's harness (its dialog answerer and command sender),
// cancels the file dialog it shows and checks the filters that dialog offered.
template <typename Answerer, typename Send>
void ExpectFileDialogFilters(const std::vector<FileDialogCase>& cases, const std::vector<std::string>& probes,
                             Send send)
{
    for (const FileDialogCase& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> names;
        std::vector<std::vector<bool>> shown;
        Answerer answers([&](wxDialog* dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
                names = FilterNames(*files);
                shown = FiltersShowing(*files, probes);
            }
            return int(wxID_CANCEL);
        });
        send(c.command);
        EXPECT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(shown, c.shown);
    }
}
