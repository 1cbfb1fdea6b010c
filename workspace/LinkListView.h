#pragma once

#include "ListViewBase.h"

// The link list "Link To My Website": one row per back-link of the project, read-only. Adding,
// editing, finding, importing and exporting links come with the link tools.
class CLinkListView : public CListViewBase {
public:
    explicit CLinkListView(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Columns (a stored width of 0 or less hides its column) and rows from the project data.
    void OnInitialUpdate();
};
