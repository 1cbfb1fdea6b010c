/*
 * Reads the filters of a wxFileDialog from its GTK file chooser. FilterAt walks GTK's filter list
 * once, collecting the names and picking one filter by index, and FilterShows asks GTK whether
 * that filter accepts a given display name. FiltersShowing builds a grid from these, with one row
 * per filter and one column per probe name.
 */
#include "FileDialogProbe.h"

#include <wx/filedlg.h>

#include <gtk/gtk.h>

namespace {

// An index of -1 matches no filter, so that call only collects names.
GtkFileFilter* FilterAt(wxFileDialog& dialog, int index, std::vector<std::string>* names = nullptr)
{
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog.GetHandle()));
    GtkFileFilter* found = nullptr;
    int i = 0;
    for (GSList* item = filters; item; item = item->next, ++i) {
        auto* filter = GTK_FILE_FILTER(item->data);
        if (names)
            names->push_back(gtk_file_filter_get_name(filter) ? gtk_file_filter_get_name(filter) : "");
        if (i == index)
            found = filter;
    }
    // Only the list is freed; the filters stay owned by the chooser.
    g_slist_free(filters);
    return found;
}

}  // namespace

std::vector<std::string> FilterNames(wxFileDialog& dialog)
{
    std::vector<std::string> names;
    FilterAt(dialog, -1, &names);
    return names;
}

bool FilterShows(wxFileDialog& dialog, int filterIndex, const std::string& fileName)
{
    GtkFileFilter* filter = FilterAt(dialog, filterIndex);
    if (!filter)
        return false;
    // Only the display name is filled in, and contains marks it as the one field present.
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = fileName.c_str();
    return gtk_file_filter_filter(filter, &info);
}

std::vector<std::vector<bool>> FiltersShowing(wxFileDialog& dialog, const std::vector<std::string>& fileNames)
{
    std::vector<std::vector<bool>> shown;
    // Row filter of the result holds, for each probe name in order, whether that filter lists it.
    for (size_t filter = 0; filter < FilterNames(dialog).size(); ++filter) {
        shown.emplace_back();
        for (const std::string& name : fileNames)
            shown.back().push_back(FilterShows(dialog, static_cast<int>(filter), name));
    }
    return shown;
}
